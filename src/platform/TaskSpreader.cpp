/*
 * Threads draw task indexes from one shared counter until it reaches count, so a slow task holds
 * up only the thread that runs it; the caller takes part as slot 0.
 */
#include "platform/TaskSpreader.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace trimora::platform {

OwnThreads::OwnThreads(unsigned threads)
    : threads_(threads ? threads : std::max(1u, std::thread::hardware_concurrency())) {}

void OwnThreads::spread(std::size_t count, unsigned most, const Task& task) {
  std::atomic<std::size_t> next{0};
  std::mutex failureMutex;
  std::exception_ptr failure;
  auto share = [&](unsigned slot) {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        task(i, slot);
      } catch (...) {
        std::lock_guard lock(failureMutex);
        if (!failure) failure = std::current_exception();
        // Moves the counter to the end, so no thread draws a further task.
        next = count;
      }
    }
  };
  const std::size_t n = std::min<std::size_t>({count, std::max(1u, most), threads_});
  {
    // Leaving this block joins the threads, so failure can be read below without the lock.
    std::vector<std::jthread> others;
    others.reserve(n);
    try {
      for (unsigned slot = 1; slot < n; ++slot) others.emplace_back(share, slot);
    } catch (const std::system_error&) {
      // No thread to be had: those made and this one do the work.
    }
    share(0);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace trimora::platform
