#include "processing/WorkerPool.h"

#include <algorithm>
#include <exception>

namespace trimora {

namespace {
// The order of the job the calling thread is at.
thread_local std::size_t jobOrder = 0;

// The calling thread is at the job of that order while it lives.
struct AtJob {
  const std::size_t outer = jobOrder;
  explicit AtJob(std::size_t order) { jobOrder = order; }
  ~AtJob() { jobOrder = outer; }
  AtJob(const AtJob&) = delete;
  AtJob& operator=(const AtJob&) = delete;
};
}  // namespace

// One spread() under way; its caller's stack holds it.
struct WorkerPool::Spread {
  Spread(const Task& t, std::size_t c, unsigned m, std::size_t o) : task(t), count(c), most(m), order(o) {}
  const Task& task;
  const std::size_t count;
  const unsigned most;
  const std::size_t order;  // of the job whose work it is
  std::size_t next = 0;  // the next task to hand out
  unsigned slots = 1;    // slots handed out, the caller's included
  std::vector<unsigned> freeSlots;  // of threads that left while tasks remained
  unsigned helping = 0;  // workers other than the caller at it now
  std::exception_ptr failure;

  bool open() const { return next < count && (slots < most || !freeSlots.empty()); }
  unsigned join() {
    ++helping;
    if (freeSlots.empty()) return slots++;
    const unsigned slot = freeSlots.back();
    freeSlots.pop_back();
    return slot;
  }
  // True when no other worker is at it any more.
  bool leave(unsigned slot) {
    freeSlots.push_back(slot);
    return --helping == 0;
  }
};

WorkerPool::WorkerPool(unsigned threads) {
  if (threads == 0) threads = 1;
  count_ = threads;
  longLimit_ = std::max(1u, threads / 2);
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { loop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    queue_.clear();
    long_.clear();
  }
  queued_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::submit(std::shared_ptr<Job> job) {
  {
    std::lock_guard lock(mutex_);
    job->order_ = submitted_++;
    (job->isLong ? long_ : queue_).push_back(std::move(job));
  }
  queued_.notify_one();
}

void WorkerPool::waitFor(const Job& job) {
  std::unique_lock lock(mutex_);
  awaited_ = &job;
  finished_.wait(lock, [&] { return job.done_; });
  awaited_ = nullptr;
}

void WorkerPool::spread(std::size_t count, unsigned most, const Task& task) {
  Spread s(task, count, std::clamp(most, 1u, count_), jobOrder);
  std::unique_lock lock(mutex_);
  if (s.open()) {
    spreads_.push_back(&s);
    queued_.notify_all();
    helped_.notify_all();  // a spreading worker that waits may help it
  }
  share(s, 0, lock, false);
  // Nothing is handed out any more. While the tasks others took end on
  // their threads, this one takes tasks of other jobs' spreads rather than
  // wait idle.
  std::erase(spreads_, &s);
  while (s.helping > 0) {
    if (Spread* other = openSpread())
      helpOnce(*other, lock);
    else
      helped_.wait(lock);
  }
  if (s.failure) std::rethrow_exception(s.failure);
}

void WorkerPool::helpOnce(Spread& s, std::unique_lock<std::mutex>& lock) {
  const unsigned slot = s.join();
  // A spread the task makes is of the same job.
  {
    const AtJob at(s.order);
    share(s, slot, lock, true);
  }
  const bool last = s.leave(slot);
  // Its slot is free again for whoever waits, or its last helper left.
  if (s.open()) queued_.notify_one();
  if (last || s.open()) helped_.notify_all();
}

void WorkerPool::share(Spread& s, unsigned slot, std::unique_lock<std::mutex>& lock, bool oneTask) {
  for (bool first = true; s.next < s.count && (first || !oneTask); first = false) {
    const std::size_t i = s.next++;
    lock.unlock();
    try {
      s.task(i, slot);
      lock.lock();
    } catch (...) {
      lock.lock();
      if (!s.failure) s.failure = std::current_exception();
      s.next = s.count;
    }
  }
}

WorkerPool::Spread* WorkerPool::openSpread() const {
  Spread* oldest = nullptr;
  for (Spread* s : spreads_)
    if (s->open() && (!oldest || s->order < oldest->order)) oldest = s;
  return oldest;
}

void WorkerPool::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return closing_ || !queue_.empty() || !long_.empty() || openSpread(); });
    if (closing_) return;
    // The oldest picture's trials first: a large picture met when the
    // files are running out would otherwise end the run on a thread or
    // two, one round of its trials after another.
    if (Spread* s = openSpread()) {
      helpOnce(*s, lock);
      continue;
    }
    runJob(takeNext(), lock);
  }
}

void WorkerPool::runJob(std::shared_ptr<Job> job, std::unique_lock<std::mutex>& lock) {
  if (job->isLong) ++atLong_;
  lock.unlock();
  {
    const AtJob at(job->order_);
    job->work();
  }
  lock.lock();
  job->done_ = true;
  if (job->isLong) --atLong_;
  if (job.get() == awaited_) finished_.notify_all();
  // The job's last reference may go here: not under the lock.
  lock.unlock();
  job.reset();
  lock.lock();
}

bool WorkerPool::helpAnother() {
  std::unique_lock lock(mutex_);
  Spread* open = closing_ ? nullptr : openSpread();
  if (!open) return false;
  helpOnce(*open, lock);
  return true;
}

bool WorkerPool::workWaits() {
  std::lock_guard lock(mutex_);
  return !queue_.empty() || !long_.empty() || openSpread();
}

bool WorkerPool::runWaitingJob() {
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock lock(mutex_);
  if (Spread* s = closing_ ? nullptr : openSpread()) {
    helpOnce(*s, lock);
    return true;
  }
  if (closing_ || queue_.empty() || std::find(runningWaiting_.begin(), runningWaiting_.end(), self) != runningWaiting_.end())
    return false;
  std::shared_ptr<Job> job = std::move(queue_.front());
  queue_.pop_front();
  runningWaiting_.push_back(self);
  runJob(std::move(job), lock);
  std::erase(runningWaiting_, self);
  return true;
}

std::shared_ptr<WorkerPool::Job> WorkerPool::takeNext() {
  const bool longFirst =
      !long_.empty() &&
      (queue_.empty() || atLong_ < longLimit_ || long_.front()->order_ < queue_.front()->order_);
  std::deque<std::shared_ptr<Job>>& from = longFirst ? long_ : queue_;
  std::shared_ptr<Job> job = std::move(from.front());
  from.pop_front();
  return job;
}

unsigned workerCount(long long setting) {
  if (setting > 0) return static_cast<unsigned>(setting > 256 ? 256 : setting);
  const unsigned hw = std::thread::hardware_concurrency();
  return hw == 0 ? 1 : hw;
}

}  // namespace trimora
