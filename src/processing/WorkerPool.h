#pragma once
// A fixed set of worker threads for the files of a processing run. Jobs
// are taken in the order given, except that a job marked long is taken
// first while fewer than half the workers are at long jobs: a long file
// met late in the walk would otherwise run alone at the end. The run waits
// for each job in the order given, so whatever a job produced joins the
// run as a sequential run would have produced it.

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
    // Set before the job is submitted.
    bool isLong = false;

   private:
    friend class WorkerPool;
    bool done_ = false;
    std::size_t order_ = 0;
  };

  explicit WorkerPool(unsigned threads);
  // Jobs not yet started are dropped; running ones are waited for.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::shared_ptr<Job> job);
  // Returns once job has run (it must have been submitted). One thread
  // waits at a time (the run's).
  void waitFor(const Job& job);

 private:
  void loop();
  std::shared_ptr<Job> takeNext();

  std::mutex mutex_;
  std::condition_variable queued_, finished_;
  std::deque<std::shared_ptr<Job>> queue_, long_;  // each in the order given
  std::size_t submitted_ = 0;
  const Job* awaited_ = nullptr;  // the job waitFor() waits for: only its end wakes the waiter
  std::size_t atLong_ = 0;    // workers at a long job
  std::size_t longLimit_ = 1;  // at most this many take a long job out of turn
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

// The workers of a run whose setting asks for `setting` of them: 0 or
// less means one per hardware thread.
unsigned workerCount(long long setting);

}  // namespace trimora
