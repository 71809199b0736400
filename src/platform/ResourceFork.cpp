/*
 * Measures and removes the two places where a resource fork can live: a companion file beside the
 * main one and an extended attribute on it. A companion counts only after its first four bytes
 * have been checked, and measuring and stripping share that check. The shorter overloads forward
 * to the longer ones with the flag set to true.
 */
#include "platform/ResourceFork.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace trimora::platform {

namespace {
// An AppleDouble companion starts with the magic number 0x00051607.
bool isAppleDouble(const std::string& path, std::uint64_t& size) {
  struct stat st;
  int fd = -1;
  if (!openForReading(path, fd, st, false)) return false;
  unsigned char magic[4] = {};
  ssize_t n = ::read(fd, magic, sizeof magic);
  ::close(fd);
  // A file shorter than four bytes fails here too, and size is then left untouched.
  if (n != 4 || magic[0] != 0x00 || magic[1] != 0x05 || magic[2] != 0x16 || magic[3] != 0x07)
    return false;
  size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

std::uint64_t attributeSize(const std::string& path) {
  ssize_t n = ::lgetxattr(path.c_str(), kResourceForkAttribute, nullptr, 0);
  // An absent attribute and a failed query both count as 0 bytes.
  return n > 0 ? static_cast<std::uint64_t>(n) : 0;
}
}  // namespace

std::string appleDoublePath(const std::string& path) {
  std::string folder = parentPath(path);
  std::string name = "._" + baseName(path);
  return folder.empty() ? name : joinPath(folder, name);
}

bool isAppleDoubleFile(const std::string& path) {
  std::uint64_t size = 0;
  return isAppleDouble(path, size);
}

std::uint64_t resourceForkSize(const std::string& path) { return resourceForkSize(path, true); }

std::uint64_t resourceForkSize(const std::string& path, bool companionListed) {
  std::uint64_t companion = 0;
  // When no companion is listed, the check is skipped and no file is opened.
  if (!companionListed || !isAppleDouble(appleDoublePath(path), companion)) companion = 0;
  return companion + attributeSize(path);
}

FileResult stripResourceFork(const std::string& path, std::uint64_t* bytesRemoved) {
  return stripResourceFork(path, bytesRemoved, true);
}

FileResult stripResourceFork(const std::string& path, std::uint64_t* bytesRemoved,
                             bool pathExists) {
  std::uint64_t removed = 0;
  FileResult result{true, {}};
  const std::string companion = appleDoublePath(path);
  std::uint64_t size = 0;
  // A failure here does not stop the attribute from being tried, and the first error is the one
  // returned.
  if (isAppleDouble(companion, size)) {
    if (::unlink(companion.c_str()) == 0)
      removed += size;
    else
      result = FileResult{false, std::strerror(errno)};
  }
  if (std::uint64_t attr = pathExists ? attributeSize(path) : 0; attr > 0) {
    if (::lremovexattr(path.c_str(), kResourceForkAttribute) == 0)
      removed += attr;
    else if (result)
      result = FileResult{false, std::strerror(errno)};
  }
  // Written on failure too: if a 4096-byte companion cannot be deleted but a 100-byte attribute
  // goes, this is 100.
  if (bytesRemoved) *bytesRemoved = removed;
  return result;
}

}  // namespace trimora::platform
