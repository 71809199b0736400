#pragma once
// A fixed set of worker threads for the files of a processing run. Jobs
// are taken in the order given, except that a job marked long is taken
// first while fewer than half the workers are at long jobs: a long file
// met late in the walk would otherwise run alone at the end. The run waits
// for each job in the order given, so whatever a job produced joins the
// run as a sequential run would have produced it.
//
// A job may spread its own work over the pool (a large image its trials):
// its own thread works at the tasks, and so does every worker before it
// starts another job, one task at a time, the tasks of the oldest job's
// spread first (and, while the last of its tasks end elsewhere, the job's
// thread takes other jobs' tasks). A large picture's rounds of trials so
// end soon after it began, while the files around it fill the gaps, and
// no picture ends the run alone on a thread or two; the threads at work
// never outnumber the workers.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/TaskSpreader.h"

namespace trimora {

class WorkerPool : public platform::TaskSpreader {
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
  ~WorkerPool() override;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::shared_ptr<Job> job);
  // Returns once job has run (it must have been submitted). One thread
  // waits at a time (the run's).
  void waitFor(const Job& job);

  // For a job that waits for other jobs to begin (a file ahead of its
  // turn): runs on the calling thread, as a worker would have, a task of
  // the oldest spread, or else the next job not marked long, and returns
  // true; false when neither waits, or the calling thread is at such a job
  // already and no task waits.
  bool runWaitingJob();
  bool helpAnother() override;
  bool workWaits() override;

  // The workers.
  unsigned threads() const override { return count_; }
  // For a job's work: the calling worker and at most most - 1 idle ones.
  void spread(std::size_t count, unsigned most, const Task& task) override;

 private:
  struct Spread;
  void loop();
  std::shared_ptr<Job> takeNext();
  // Runs the job taken; the lock is held on entry and on return.
  void runJob(std::shared_ptr<Job> job, std::unique_lock<std::mutex>& lock);
  // The oldest spread that has tasks left and room for one more thread.
  Spread* openSpread() const;
  // Runs the spread's tasks on this thread until none is left (oneTask:
  // one at most); the lock is held on entry and on return.
  static void share(Spread& s, unsigned slot, std::unique_lock<std::mutex>& lock, bool oneTask);
  // One task of another job's spread, on a slot of its own.
  void helpOnce(Spread& s, std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable queued_, finished_, helped_;
  std::deque<std::shared_ptr<Job>> queue_, long_;  // each in the order given
  std::deque<Spread*> spreads_;  // spreads under way, oldest first
  std::size_t submitted_ = 0;
  const Job* awaited_ = nullptr;  // the job waitFor() waits for: only its end wakes the waiter
  std::size_t atLong_ = 0;    // workers at a long job
  std::size_t longLimit_ = 1;  // at most this many take a long job out of turn
  std::vector<std::thread::id> runningWaiting_;  // threads at a job run by runWaitingJob()
  bool closing_ = false;
  unsigned count_ = 1;
  std::vector<std::thread> threads_;
};

// The workers of a run whose setting asks for `setting` of them: 0 or
// less means one per hardware thread.
unsigned workerCount(long long setting);

}  // namespace trimora
