#pragma once
// A small file system of its own (tmpfs) mounted on a folder, in a mount
// namespace that only the calling test process sees: it fills up like a
// full disk, and it goes when the process ends. False when the system lets
// the process mount nothing (the test then skips).

#include <sched.h>
#include <sys/mount.h>

#include <cstddef>
#include <string>

namespace trimora::testing {

inline bool mountSmallDisk(const std::string& folder, std::size_t bytes) {
  if (::unshare(CLONE_NEWNS) != 0) return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string options = "size=" + std::to_string(bytes);
  return ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

}  // namespace trimora::testing
