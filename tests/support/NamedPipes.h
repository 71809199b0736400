#pragma once
// Named pipes for code that must never wait on one: made in the test's
// folder, and let go when the code waits on them after all, so that a
// test fails rather than hangs.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace trimora::testing {

inline bool makeNamedPipe(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

// Runs work on a thread of its own. True when it ended within limit by
// itself; otherwise the pipes are opened for writing and closed again until
// it ends (what waits on one then reads an empty file), and false.
template <class Work>
bool endsWithoutWaitingOn(const std::vector<std::string>& pipes, Work&& work,
                          std::chrono::seconds limit = std::chrono::seconds(30)) {
  std::future<void> done = std::async(std::launch::async, std::forward<Work>(work));
  if (done.wait_for(limit) == std::future_status::ready) {
    done.get();
    return true;
  }
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    for (const std::string& p : pipes) {
      const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    }
  }
  done.get();
  return false;
}

}  // namespace trimora::testing
