#include "processing/WorkerPool.h"

#include <algorithm>

namespace trimora {

WorkerPool::WorkerPool(unsigned threads) {
  if (threads == 0) threads = 1;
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

void WorkerPool::loop() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return closing_ || !queue_.empty() || !long_.empty(); });
      if (closing_) return;
      job = takeNext();
      if (job->isLong) ++atLong_;
    }
    job->work();
    bool awaited = false;
    {
      std::lock_guard lock(mutex_);
      job->done_ = true;
      if (job->isLong) --atLong_;
      awaited = job.get() == awaited_;
    }
    if (awaited) finished_.notify_all();
  }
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
