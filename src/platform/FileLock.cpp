#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace trimora::platform {

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

FileLock::Attempt FileLock::tryLock() {
  if (held_) return Attempt::Taken;
  if (fd_ < 0) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
      error_ = std::strerror(errno);
      return Attempt::Failed;
    }
  }
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Attempt::HeldElsewhere;
    error_ = std::strerror(errno);
    return Attempt::Failed;
  }
  held_ = true;
  return Attempt::Taken;
}

}  // namespace trimora::platform
