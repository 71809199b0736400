#pragma once
// A small FAT file system, which ignores letter case as the disks of
// cameras and USB sticks do, made in an image file and mounted on a folder:
// by the kernel where it can (a loop device), else in user space (fusefat).
// Empty why() when mounted; otherwise why() says what the machine lacks and
// the test skips. Unmounted when the object goes.

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace trimora::testing {

class CaseFreeDisk {
 public:
  // image: a file path to make; folder: an existing empty folder.
  CaseFreeDisk(const std::string& image, const std::string& folder) : folder_(folder) {
    if (!run({"truncate", "-s", "16M", image})) {
      why_ = "could not make a disk image";
      return;
    }
    if (!run({"mkfs.vfat", image})) {
      why_ = "mkfs.vfat (dosfstools) is missing";
      return;
    }
    if (run({"mount", "-t", "vfat", "-o", "loop", image, folder}) ||
        run({"fusefat", "-o", "rw+", image, folder})) {
      mounted_ = true;
      return;
    }
    why_ = "this machine can mount no FAT file system (no vfat in the kernel, no fusefat)";
  }
  ~CaseFreeDisk() {
    if (!mounted_) return;
    if (::umount2(folder_.c_str(), 0) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  CaseFreeDisk(const CaseFreeDisk&) = delete;
  CaseFreeDisk& operator=(const CaseFreeDisk&) = delete;

  const std::string& why() const { return why_; }

 private:
  // Runs a program found on PATH, silently; true when it exits with 0.
  static bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (err != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string folder_;
  std::string why_;
  bool mounted_ = false;
};

}  // namespace trimora::testing
