#pragma once
// Named pipes for code that must never wait on one: made in the test's
// folder, and let go when the code waits on them after all, so that a
// test fails rather than hangs.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace trimora::testing {

inline bool makeNamedPipe(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

// Runs work on the calling thread (a window's work must stay on it). True
// when it ends within limit; otherwise the pipes are opened for writing and
// closed again until it ends (what waits on one then reads an empty file),
// and false.
template <class Work>
bool endsWithoutWaitingOn(const std::vector<std::string>& pipes, Work&& work,
                          std::chrono::seconds limit = std::chrono::seconds(30)) {
  std::mutex m;
  std::condition_variable ended;
  bool done = false, letGo = false;
  std::thread watch([&] {
    std::unique_lock lock(m);
    if (ended.wait_for(lock, limit, [&] { return done; })) return;
    letGo = true;
    while (!ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; })) {
      for (const std::string& p : pipes) {
        const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
      }
    }
  });
  work();
  {
    std::lock_guard lock(m);
    done = true;
  }
  ended.notify_one();
  watch.join();
  return !letGo;
}

}  // namespace trimora::testing
