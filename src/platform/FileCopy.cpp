#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Files.h"
#include "platform/ResourceFork.h"

namespace trimora::platform {

namespace {

int copyData(int in, int out) {
  for (;;) {
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n == 0) return 0;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) return errno;
    break;  // fall back to plain reads and writes
  }
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += w;
    }
  }
}

// User attributes only: the others belong to the system or need privileges.
void copyUserAttributes(int in, int out) {
  ssize_t len = ::flistxattr(in, nullptr, 0);
  if (len <= 0) return;
  std::string names(static_cast<size_t>(len), '\0');
  len = ::flistxattr(in, names.data(), names.size());
  if (len <= 0) return;
  std::string value;
  for (size_t pos = 0; pos < static_cast<size_t>(len);) {
    const char* name = names.data() + pos;
    pos += std::strlen(name) + 1;
    if (std::strncmp(name, "user.", 5) != 0) continue;
    ssize_t vlen = ::fgetxattr(in, name, nullptr, 0);
    if (vlen < 0) continue;
    value.resize(static_cast<size_t>(vlen));
    vlen = ::fgetxattr(in, name, value.data(), value.size());
    if (vlen < 0) continue;
    (void)::fsetxattr(out, name, value.data(), static_cast<size_t>(vlen), 0);
  }
}

// Copies one regular file into dst as name through a temporary file of
// the program's own there.
int copyOne(const std::string& src, const HeldFolder& dst, const std::string& name,
            std::time_t modified, WhenThere whenThere) {
  int in = -1;
  struct stat st;
  if (const FileResult opened = openForReading(src, in, st, false); !opened)
    return opened.code ? opened.code : EINVAL;
  std::string tmp;
  int out = openTemporaryIn(dst, tmp);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return err;
  }
  int err = copyData(in, out);
  if (err == 0) {
    copyUserAttributes(in, out);
    (void)::fchmod(out, st.st_mode & 07777);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (modified != 0) times[1] = {modified, 0};
    if (::futimens(out, times) != 0) err = errno;
  }
  if (::close(out) != 0 && err == 0) err = errno;
  ::close(in);
  if (err == 0) {
    if (whenThere == WhenThere::Replace) {
      if (const FileResult r = replaceIn(dst, tmp, name); !r) err = r.code ? r.code : EIO;
    } else if (const FileResult r = renameIn(dst, tmp, name); !r && r.code != EEXIST) {
      err = r.code ? r.code : EIO;
    } else if (!r) {
      (void)removeIn(dst, tmp);  // something took the place meanwhile: it stays
    }
  }
  if (err != 0) {
    (void)removeIn(dst, tmp);
  } else {
    // A file system that dates a file anew as it takes its name (one in
    // user space may) is given the copy's dates once more, both of them:
    // such a one may take a time left out for now.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (modified != 0) times[1] = {modified, 0};
    (void)::utimensat(dst.fd(), name.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  return err;
}

}  // namespace

int copyFile(const std::string& src, const HeldFolder& dst, const std::string& name,
             bool withCompanion, std::time_t modified, WhenThere whenThere) {
  if (!dst.ok()) return EBADF;
  int err = copyOne(src, dst, name, modified, whenThere);
  if (err != 0 || !withCompanion) return err;
  const std::string companion = appleDoublePath(src);
  if (isAppleDoubleFile(companion)) (void)copyOne(companion, dst, "._" + name, 0, whenThere);
  return 0;
}

int copyFile(const std::string& src, const std::string& dstFolder, const std::string& name,
             bool withCompanion, std::time_t modified, WhenThere whenThere) {
  HeldFolder dst;
  if (const FileResult held = holdFolder(dstFolder, dst); !held) return held.code ? held.code : EIO;
  return copyFile(src, dst, name, withCompanion, modified, whenThere);
}

}  // namespace trimora::platform
