#pragma once
// A stop requested from a thread of its own after a delay, and when it
// was: a test of a wait that a stop must end at once measures from then.

#include <chrono>
#include <stop_token>
#include <thread>

namespace trimora::testing {

class StopLater {
 public:
  explicit StopLater(std::chrono::milliseconds delay)
      : thread_([this, delay] {
          std::this_thread::sleep_for(delay);
          at_ = std::chrono::steady_clock::now();
          source_.request_stop();
        }) {}
  ~StopLater() { thread_.join(); }
  StopLater(const StopLater&) = delete;
  StopLater& operator=(const StopLater&) = delete;

  std::stop_token token() const { return source_.get_token(); }
  // How long ago the stop was requested, once it has been.
  std::chrono::steady_clock::duration since() const { return std::chrono::steady_clock::now() - at_; }

 private:
  std::stop_source source_;
  std::chrono::steady_clock::time_point at_;
  std::thread thread_;
};

}  // namespace trimora::testing
