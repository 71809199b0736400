#pragma once
// Work made of independent tasks, spread over threads: over the processing
// run's workers that have nothing else to do (WorkerPool), or over threads
// made for the one piece of work (OwnThreads). A task computes the same
// whichever thread runs it, so what the work gives never depends on how
// many threads there were.

#include <cstddef>
#include <functional>

namespace trimora::platform {

class TaskSpreader {
 public:
  // task(index, slot). slot, below the most given to spread(), stays the
  // same for the tasks one thread runs one after another and differs
  // between tasks that run at the same time: a task may use scratch state
  // kept per slot.
  using Task = std::function<void(std::size_t index, unsigned slot)>;

  virtual ~TaskSpreader() = default;
  // The threads one spread may have at work at once, the caller's included.
  virtual unsigned threads() const = 0;
  // Calls task(i, slot) once for every i below count, on the calling
  // thread and on at most most - 1 others, and returns once every call has
  // returned. When a task throws, the tasks not yet begun are left out and
  // the first exception is thrown here once the others have ended.
  virtual void spread(std::size_t count, unsigned most, const Task& task) = 0;
  // For a caller that waits for what other work brings about: runs one
  // task of a spread under way, and returns true; false when none takes
  // another thread now.
  virtual bool helpAnother() { return false; }
  // Whether other work waits for these threads now (files not yet begun,
  // tasks of another spread): work that only fills threads which would
  // otherwise wait is then better left out.
  virtual bool workWaits() { return false; }
};

// Threads made for each spread, up to `threads` at once with the caller
// (0: one per hardware thread).
class OwnThreads : public TaskSpreader {
 public:
  explicit OwnThreads(unsigned threads = 0);
  unsigned threads() const override { return threads_; }
  void spread(std::size_t count, unsigned most, const Task& task) override;

 private:
  unsigned threads_;
};

}  // namespace trimora::platform
