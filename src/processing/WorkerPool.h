#pragma once
// A fixed set of worker threads for the files of a processing run. Jobs
// are taken in the order given; the run waits for each job in that order
// too, so whatever a job produced joins the run as a sequential run would
// have produced it.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace trimora {

class WorkerPool {
 public:
  class Job {
   public:
    virtual ~Job() = default;
    virtual void work() = 0;

   private:
    friend class WorkerPool;
    bool done_ = false;
  };

  explicit WorkerPool(unsigned threads);
  // Jobs not yet started are dropped; running ones are waited for.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::shared_ptr<Job> job);
  // Returns once job has run (it must have been submitted).
  void waitFor(const Job& job);

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable queued_, finished_;
  std::deque<std::shared_ptr<Job>> queue_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

// The workers of a run whose setting asks for `setting` of them: 0 or
// less means one per hardware thread.
unsigned workerCount(long long setting);

}  // namespace trimora
