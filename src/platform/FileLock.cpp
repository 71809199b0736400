/*
 * Holds an exclusive lock on a file whose content is the holder's note. The first tryLock opens
 * the file and later attempts reuse the descriptor; note() needs that descriptor but not the lock,
 * while setNote needs the lock. Closing the descriptor in the destructor releases it.
 */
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
    // O_CLOEXEC keeps a program started by this one from inheriting the descriptor and prolonging
    // the lock.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
      error_ = std::strerror(errno);
      return Attempt::Failed;
    }
  }
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // The descriptor stays open, so note() can read the holder's text.
    if (errno == EWOULDBLOCK) return Attempt::HeldElsewhere;
    error_ = std::strerror(errno);
    return Attempt::Failed;
  }
  held_ = true;
  // What a holder before this one said is no longer true.
  (void)setNote({});
  return Attempt::Taken;
}

bool FileLock::setNote(std::string_view note) {
  if (!held_) return false;
  // Emptied first, so a shorter note leaves no old tail; a reader may meet a partial note.
  if (::ftruncate(fd_, 0) != 0) return false;
  std::size_t done = 0;
  while (done < note.size()) {
    const ssize_t n = ::pwrite(fd_, note.data() + done, note.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string FileLock::note() const {
  std::string text;
  if (fd_ < 0) return text;
  char buf[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd_, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    // Tested before appending, so the text can reach 65536 + 4096 bytes.
    if (n <= 0 || text.size() > 65536) break;
    text.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

}  // namespace trimora::platform
