#include "processing/WorkerPool.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace trimora {
namespace {

struct Named : WorkerPool::Job {
  Named(std::string n, std::vector<std::string>& order, std::mutex& m, bool longJob)
      : name(std::move(n)), order(order), m(m) {
    isLong = longJob;
  }
  void work() override {
    if (started) started->set_value();
    if (hold) hold->wait();
    std::lock_guard lock(m);
    order.push_back(name);
  }
  std::string name;
  std::vector<std::string>& order;
  std::mutex& m;
  std::shared_future<void>* hold = nullptr;
  std::promise<void>* started = nullptr;
};

TEST(WorkerPool, LongJobsAreTakenBeforeTheJobsAheadOfThem) {
  struct Case {
    std::vector<std::pair<const char*, bool>> queued;  // name, long; after a job holding every worker
    std::vector<std::string> expected;                 // the order they are taken in
  };
  const std::vector<Case> cases = {
      {{{"a", false}, {"b", false}, {"L", true}, {"c", false}}, {"L", "a", "b", "c"}},
      {{{"a", false}, {"L1", true}, {"L2", true}}, {"L1", "L2", "a"}},
      {{{"a", false}, {"b", false}}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.front());
    std::vector<std::string> order;
    std::mutex m;
    std::promise<void> release, started;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::shared_ptr<Named>> jobs;
    {
      WorkerPool pool(1);
      auto first = std::make_shared<Named>("first", order, m, false);
      first->hold = &released;
      first->started = &started;
      pool.submit(first);
      jobs.push_back(first);
      started.get_future().wait();  // the worker is held: the rest queue up
      for (const auto& [name, isLong] : c.queued) {
        jobs.push_back(std::make_shared<Named>(name, order, m, isLong));
        pool.submit(jobs.back());
      }
      release.set_value();
      for (const auto& job : jobs) pool.waitFor(*job);
    }
    std::vector<std::string> expected{"first"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(order, expected);
  }
}

}  // namespace
}  // namespace trimora
