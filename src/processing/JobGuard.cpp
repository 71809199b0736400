/*
 * Keeps one busy flag under a mutex: tryAcquire sets it and hands out a ticket, whose release
 * clears it and wakes the threads blocked in waitIdle.
 */
#include "processing/JobGuard.h"

namespace trimora {

JobGuard::Ticket& JobGuard::Ticket::operator=(Ticket&& other) noexcept {
  if (this != &other) {
    // The ticket held so far is given back first; overwriting guard_ alone would leave its busy_
    // set for good.
    release();
    guard_ = other.guard_;
    other.guard_ = nullptr;
  }
  return *this;
}

void JobGuard::Ticket::release() {
  if (guard_) {
    guard_->releaseTicket();
    guard_ = nullptr;
  }
}

JobGuard::Ticket JobGuard::tryAcquire() {
  std::lock_guard lock(mutex_);
  if (busy_) return Ticket();
  busy_ = true;
  return Ticket(this);
}

bool JobGuard::busy() const {
  std::lock_guard lock(mutex_);
  return busy_;
}

void JobGuard::waitIdle() const {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !busy_; });
}

void JobGuard::releaseTicket() {
  {
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
  idle_.notify_all();
}

}  // namespace trimora
