#pragma once
// "Only one job at a time": the application owns one JobGuard; a job takes
// its ticket before it starts and gives it back when it has really ended.
// Start is refused while a ticket is out; Stop only asks the job to stop.

#include <condition_variable>
#include <mutex>

namespace trimora {

class JobGuard {
 public:
  // Move-only proof that the holder is the one job alive. An empty ticket
  // (default or moved from) holds nothing.
  class Ticket {
   public:
    Ticket() = default;
    Ticket(Ticket&& other) noexcept : guard_(other.guard_) { other.guard_ = nullptr; }
    Ticket& operator=(Ticket&& other) noexcept;
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket() { release(); }

    explicit operator bool() const { return guard_ != nullptr; }
    void release();

   private:
    friend class JobGuard;
    explicit Ticket(JobGuard* guard) : guard_(guard) {}
    JobGuard* guard_ = nullptr;
  };

  JobGuard() = default;
  JobGuard(const JobGuard&) = delete;
  JobGuard& operator=(const JobGuard&) = delete;

  // A ticket when no job is alive, an empty one otherwise.
  Ticket tryAcquire();
  bool busy() const;
  // Blocks until no job is alive (quit stops the job, then waits here).
  void waitIdle() const;

 private:
  void releaseTicket();

  mutable std::mutex mutex_;
  mutable std::condition_variable idle_;
  bool busy_ = false;
};

}  // namespace trimora
