#include "processing/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "processing/RunTestSupport.h"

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


// Calls spread on a job of the pool, as a file handled by a worker does.
void spreadFromAJob(WorkerPool& pool, std::size_t count, unsigned most, const platform::TaskSpreader::Task& task) {
  struct Spreading : WorkerPool::Job {
    WorkerPool& pool;
    std::size_t count;
    unsigned most;
    const platform::TaskSpreader::Task& task;
    std::exception_ptr failure;
    Spreading(WorkerPool& p, std::size_t c, unsigned m, const platform::TaskSpreader::Task& t)
        : pool(p), count(c), most(m), task(t) {}
    void work() override {
      try {
        pool.spread(count, most, task);
      } catch (...) {
        failure = std::current_exception();
      }
    }
  };
  auto job = std::make_shared<Spreading>(pool, count, most, task);
  pool.submit(job);
  pool.waitFor(*job);
  // Taken out of the job, whose last hold may be the worker's: the
  // exception is then let go of on this thread only.
  if (std::exception_ptr failure = std::move(job->failure)) std::rethrow_exception(failure);
}

// What both spreaders promise: each task once, a slot never used by two
// tasks at the same time, and a task's exception thrown to the caller once
// the tasks at work have ended, with the tasks not yet begun left out.
// A long job that waits for the jobs behind it to begin runs them on its
// own thread meanwhile: on one worker it would otherwise wait for ever. A
// job run so does not run another one itself.
TEST(WorkerPool, AJobWaitingForOthersToBeginRunsThemMeanwhile) {
  struct Call : WorkerPool::Job {
    std::function<void()> body;
    void work() override { body(); }
  };
  WorkerPool pool(1);
  std::atomic<int> ran{0};
  std::atomic<bool> nestedRanOne{true};
  auto waiter = std::make_shared<Call>();
  waiter->isLong = true;
  waiter->body = [&] {
    while (ran < 2)
      if (!pool.runWaitingJob()) std::this_thread::yield();
  };
  std::vector<std::shared_ptr<Call>> behind;
  for (int i = 0; i < 2; ++i) {
    behind.push_back(std::make_shared<Call>());
    behind.back()->body = [&] {
      nestedRanOne = pool.runWaitingJob() && nestedRanOne;
      ++ran;
    };
  }
  // The worker is held until every job is given, then takes the long one first.
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
  auto gate = std::make_shared<Call>();
  gate->body = [&] { opened.wait(); };
  pool.submit(gate);
  pool.submit(behind[0]);
  pool.submit(behind[1]);
  pool.submit(waiter);
  open.set_value();
  pool.waitFor(*waiter);
  EXPECT_EQ(ran, 2);
  EXPECT_FALSE(nestedRanOne);
  EXPECT_FALSE(pool.runWaitingJob()) << "none is left";
}

TEST(TaskSpreader, EachTaskOnceNoSlotSharedAndAFailureReachesTheCaller) {
  platform::OwnThreads own(4);
  WorkerPool pool(4);
  using Spread = std::function<void(std::size_t, unsigned, const platform::TaskSpreader::Task&)>;
  const std::pair<const char*, Spread> spreaders[] = {
      {"own threads", [&](std::size_t n, unsigned most, const auto& task) { own.spread(n, most, task); }},
      {"worker pool", [&](std::size_t n, unsigned most, const auto& task) { spreadFromAJob(pool, n, most, task); }},
  };
  for (const auto& [name, spread] : spreaders) {
    SCOPED_TRACE(name);
    std::vector<std::atomic<int>> runs(40);
    std::atomic<bool> inSlot[3] = {false, false, false};
    std::atomic<bool> shared{false}, slotTooHigh{false};
    spread(runs.size(), 3, [&](std::size_t i, unsigned slot) {
      if (slot >= 3) {
        slotTooHigh = true;
        return;
      }
      if (inSlot[slot].exchange(true)) shared = true;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      ++runs[i];
      inSlot[slot] = false;
    });
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], 1) << i;
    EXPECT_FALSE(shared);
    EXPECT_FALSE(slotTooHigh);

    std::atomic<int> atWork{0}, after{0};
    std::atomic<bool> ended{false};
    try {
      spread(200, 3, [&](std::size_t i, unsigned) {
        ++atWork;
        if (i == 5) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          --atWork;
          throw std::runtime_error("task 5");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (i > 150) ++after;
        --atWork;
      });
      ADD_FAILURE() << "the exception did not reach the caller";
    } catch (const std::runtime_error& e) {
      ended = atWork == 0;
      EXPECT_STREQ(e.what(), "task 5");
    }
    EXPECT_TRUE(ended) << "a task was still at work when spread returned";
    EXPECT_EQ(after, 0) << "tasks went on after the failure";
  }
}

// A job's tasks go to the workers that have nothing to do, never to one at
// a job of its own; and however many jobs spread at once, no more tasks
// run at the same time than there are workers.
TEST(WorkerPool, IdleWorkersTakeAJobsTasksButNeverMoreThreadsWorkThanWorkers) {
  WorkerPool pool(4);
  // One job spreading while the other workers are idle.
  testing::WaitForASecondThread tasks;
  spreadFromAJob(pool, 12, 4, std::ref(tasks));
  EXPECT_GE(tasks.used.size(), 2u) << "no idle worker took a task";
  std::mutex m;

  // A worker held at a job of its own takes none of another job's tasks.
  {
    WorkerPool two(2);
    std::promise<void> release, held;
    std::shared_future<void> released = release.get_future().share();
    struct Holding : WorkerPool::Job {
      std::promise<void>& held;
      std::shared_future<void> released;
      Holding(std::promise<void>& h, std::shared_future<void> r) : held(h), released(std::move(r)) {}
      void work() override {
        held.set_value();
        released.wait();
      }
    };
    auto holding = std::make_shared<Holding>(held, released);
    two.submit(holding);
    held.get_future().wait();
    std::set<std::thread::id> used;
    spreadFromAJob(two, 20, 2, [&](std::size_t, unsigned) {
      std::lock_guard lock(m);
      used.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(used.size(), 1u);
    release.set_value();
    two.waitFor(*holding);
  }

  // Six jobs spreading at once on four workers.
  std::atomic<int> atWork{0}, most{0};
  std::atomic<int> ran{0};
  struct Spreader : WorkerPool::Job {
    WorkerPool& pool;
    std::function<void()> body;
    Spreader(WorkerPool& p, std::function<void()> b) : pool(p), body(std::move(b)) {}
    void work() override { body(); }
  };
  std::vector<std::shared_ptr<Spreader>> jobs;
  for (int j = 0; j < 6; ++j) {
    jobs.push_back(std::make_shared<Spreader>(pool, [&] {
      pool.spread(16, 4, [&](std::size_t, unsigned) {
        const int now = ++atWork;
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        --atWork;
        ++ran;
      });
    }));
    pool.submit(jobs.back());
  }
  for (const auto& job : jobs) pool.waitFor(*job);
  EXPECT_EQ(ran, 6 * 16);
  EXPECT_LE(most, 4);
}

// A job whose last task runs on another worker does not wait idle: it
// takes the tasks another job spreads meanwhile.
TEST(WorkerPool, AJobWaitingForItsLastTaskTakesAnothersMeanwhile) {
  WorkerPool pool(3);
  std::mutex m;
  std::condition_variable changed;
  std::thread::id aCaller;
  bool longTaskBegun = false, release = false, tookB = false;
  struct Body : WorkerPool::Job {
    std::function<void()> body;
    explicit Body(std::function<void()> b) : body(std::move(b)) {}
    void work() override { body(); }
  };
  // A: its first task on its own thread, until its second is held on a
  // helper.
  auto a = std::make_shared<Body>([&] {
    pool.spread(2, 2, [&](std::size_t i, unsigned) {
      std::unique_lock lock(m);
      if (i == 0) {
        aCaller = std::this_thread::get_id();
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return longTaskBegun; });
        return;
      }
      longTaskBegun = true;
      changed.notify_all();
      changed.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
    });
  });
  pool.submit(a);
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return longTaskBegun; }));
  }
  // B, on the third worker: the only thread left to help it is A's.
  auto b = std::make_shared<Body>([&] {
    pool.spread(4, 3, [&](std::size_t i, unsigned) {
      std::unique_lock lock(m);
      if (std::this_thread::get_id() == aCaller) tookB = true;
      changed.notify_all();
      if (i == 0) changed.wait_for(lock, std::chrono::seconds(20), [&] { return tookB; });
    });
  });
  pool.submit(b);
  pool.waitFor(*b);
  {
    std::lock_guard lock(m);
    release = true;
  }
  changed.notify_all();
  pool.waitFor(*a);
  EXPECT_TRUE(tookB);
}

// A freed worker helps a spread before it starts the next job: a large
// picture's rounds of trials end soon after it began, rather than on one
// thread at the end of the run.
TEST(WorkerPool, AFreedWorkerHelpsASpreadBeforeItStartsAJob) {
  WorkerPool pool(2);
  std::mutex m;
  std::condition_variable changed;
  bool held = false, release = false, aBegan = false, helped = false, bBegan = false;
  bool helpedWhenBBegan = false;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  struct Body : WorkerPool::Job {
    std::function<void()> body;
    explicit Body(std::function<void()> b) : body(std::move(b)) {}
    void work() override { body(); }
  };
  // One worker held, so that A spreads alone and B waits in the queue.
  auto h = std::make_shared<Body>([&] {
    std::unique_lock lock(m);
    held = true;
    changed.notify_all();
    changed.wait_until(lock, giveUp, [&] { return release; });
  });
  pool.submit(h);
  {
    std::unique_lock lock(m);
    changed.wait_until(lock, giveUp, [&] { return held; });
  }
  // A's own thread stays at its first task until a helper took another
  // one or B began.
  auto a = std::make_shared<Body>([&] {
    pool.spread(3, 2, [&](std::size_t i, unsigned) {
      std::unique_lock lock(m);
      if (i == 0) {
        aBegan = true;
        changed.notify_all();
        changed.wait_until(lock, giveUp, [&] { return helped || bBegan; });
        return;
      }
      helped = true;
      changed.notify_all();
    });
  });
  pool.submit(a);
  {
    std::unique_lock lock(m);
    changed.wait_until(lock, giveUp, [&] { return aBegan; });
  }
  auto b = std::make_shared<Body>([&] {
    std::lock_guard lock(m);
    bBegan = true;
    helpedWhenBBegan = helped;
    changed.notify_all();
  });
  pool.submit(b);
  {
    std::lock_guard lock(m);
    release = true;
  }
  changed.notify_all();
  for (const auto& job : {h, a, b}) pool.waitFor(*job);
  EXPECT_TRUE(helpedWhenBBegan) << "the freed worker began B before it helped A";
}

TEST(WorkerPool, WorkWaitsWhileFilesWaitForAWorkerAndNotOnceNoneDoes) {
  WorkerPool pool(1);
  struct Asks : WorkerPool::Job {
    WorkerPool& pool;
    bool said = false;
    explicit Asks(WorkerPool& p) : pool(p) {}
    void work() override { said = pool.workWaits(); }
  };
  std::promise<void> go;
  std::shared_future<void> hold = go.get_future().share();
  std::vector<std::string> order;
  std::mutex m;
  // The one worker is held until every job is queued behind it.
  auto held = std::make_shared<Named>("held", order, m, false);
  held->hold = &hold;
  auto first = std::make_shared<Asks>(pool), last = std::make_shared<Asks>(pool);
  pool.submit(held);
  pool.submit(first);
  pool.submit(last);
  go.set_value();
  for (const WorkerPool::Job* job : {static_cast<WorkerPool::Job*>(held.get()), static_cast<WorkerPool::Job*>(first.get()),
                                     static_cast<WorkerPool::Job*>(last.get())})
    pool.waitFor(*job);
  EXPECT_TRUE(first->said) << "a file still waited for the worker";
  EXPECT_FALSE(last->said) << "nothing waited any more";
}

}  // namespace
}  // namespace trimora
