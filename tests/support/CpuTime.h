#pragma once
// Processor time of the calling thread, so that other work on the machine
// (parallel tests, builds) does not count in a timing check.

#include <ctime>
#include <functional>

namespace trimora::testing {

inline double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The processor time f takes on this thread.
inline double cpuSecondsOf(const std::function<void()>& f) {
  const double t0 = threadCpuSeconds();
  f();
  return threadCpuSeconds() - t0;
}

}  // namespace trimora::testing
