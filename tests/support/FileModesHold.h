#pragma once
// While an object of this class lives, the calling thread reads and
// writes files the way a user who is not root does: the capabilities that
// let root pass over file modes are lowered from its effective set, and
// raised again at the end. For a user who is not root it changes nothing.
// So a test can make a file or folder unreadable with chmod whoever runs it.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace trimora::testing {

class FileModesHold {
 public:
  FileModesHold() {
    if (capget(saved_)) {
      __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
      lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
      changed_ = capset(lowered);
    }
  }
  ~FileModesHold() {
    if (changed_) capset(saved_);
  }
  FileModesHold(const FileModesHold&) = delete;
  FileModesHold& operator=(const FileModesHold&) = delete;

 private:
  static bool capget(__user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
  }
  static bool capset(__user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
  }

  __user_cap_data_struct saved_[2] = {};
  bool changed_ = false;
};

}  // namespace trimora::testing
