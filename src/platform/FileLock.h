#pragma once
// A lock that one process holds on a file for as long as it keeps the
// object (flock): the kernel lets it go when the process ends however it
// ends, so a lock is never left behind. The file is made with mode 0600
// when missing and never followed when it is a symbolic link; programs
// this process starts do not inherit the lock. The holder may leave a note
// in the file for those who find the lock held (where it can be reached);
// taking the lock clears the note a holder before it left.

#include <string>
#include <string_view>

namespace trimora::platform {

class FileLock {
 public:
  explicit FileLock(std::string path) : path_(std::move(path)) {}
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  enum class Attempt {
    Taken,          // this process holds it now (or held it already)
    HeldElsewhere,  // another process holds it
    Failed,         // the file cannot be made or opened (error())
  };
  // Takes the lock if no other process holds it; never waits.
  Attempt tryLock();
  // The holder's note, in place of any before it; false when it could not
  // be written.
  bool setNote(std::string_view note);
  // What the holder wrote, as far as it has been written; "" when the file
  // is not open.
  std::string note() const;
  bool held() const { return held_; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string error_;
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace trimora::platform
