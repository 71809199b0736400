#include "duplicate/DupFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "platform/Files.h"
#include "platform/ResourceFork.h"

namespace trimora::dup {

namespace {

bool startsWithAppleDoubleMagic(int fd) {
  unsigned char magic[4] = {};
  ssize_t n = ::pread(fd, magic, sizeof magic, 0);
  return n == 4 && magic[0] == 0x00 && magic[1] == 0x05 && magic[2] == 0x16 && magic[3] == 0x07;
}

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

constexpr std::string_view kTemporaryPrefix = ".trimora-copy-";

// Copies one regular file to dstPath through a temporary sibling.
int copyOne(const std::string& src, const std::string& dstPath, bool withAttributes,
            std::time_t modified = 0) {
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (in < 0) return errno;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(in);
    return err;
  }
  std::string tmp = platform::parentPath(dstPath);
  tmp = platform::joinPath(tmp.empty() ? std::string(".") : tmp,
                           std::string(kTemporaryPrefix) + std::to_string(::getpid()) +
                               "-XXXXXX");
  int out = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return err;
  }
  int err = copyData(in, out);
  if (err == 0) {
    if (withAttributes) copyUserAttributes(in, out);
    (void)::fchmod(out, st.st_mode & 07777);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (modified != 0) times[1] = {modified, 0};
    if (::futimens(out, times) != 0) err = errno;
  }
  if (::close(out) != 0 && err == 0) err = errno;
  ::close(in);
  if (err == 0 && ::rename(tmp.c_str(), dstPath.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(tmp.c_str());
  return err;
}

}  // namespace

bool isAppleDoubleFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool yes = startsWithAppleDoubleMagic(fd);
  ::close(fd);
  return yes;
}

namespace {

bool forkName(const platform::FolderEntry& e) {
  return e.isFile() && e.name.size() > 2 && e.name.compare(0, 2, "._") == 0;
}

const platform::FolderEntry* sibling(const std::vector<platform::FolderEntry>& siblings,
                                     std::string_view name) {
  auto it = std::lower_bound(siblings.begin(), siblings.end(), name,
                             [](const platform::FolderEntry& e, std::string_view n) { return e.name < n; });
  return it != siblings.end() && it->name == name ? &*it : nullptr;
}

}  // namespace

bool isCompanion(const std::string& folder, const platform::FolderEntry& item,
                 const std::vector<platform::FolderEntry>& siblings) {
  if (!forkName(item)) return false;
  const platform::FolderEntry* owner = sibling(siblings, std::string_view(item.name).substr(2));
  return owner && owner->isFile() && !forkName(*owner) &&
         isAppleDoubleFile(platform::joinPath(folder, item.name));
}

bool hasCompanion(const std::string& folder, const platform::FolderEntry& item,
                  const std::vector<platform::FolderEntry>& siblings) {
  if (!item.isFile() || forkName(item)) return false;
  const platform::FolderEntry* fork = sibling(siblings, "._" + item.name);
  return fork && isCompanion(folder, *fork, siblings);
}

int listFolder(const std::string& folder, std::vector<Entry>& out, bool withTimes,
               std::vector<Entry>* companions) {
  out.clear();
  if (companions) companions->clear();
  platform::FolderListing listing = platform::listFolder(
      folder, withTimes ? platform::ListDetail::Full : platform::ListDetail::Kinds);
  if (!listing.ok()) return listing.error;
  const auto& items = listing.entries;
  std::vector<bool> fork(items.size(), false);
  std::unordered_set<std::string_view> owners;
  if (std::any_of(items.begin(), items.end(), forkName))
    for (std::size_t i = 0; i < items.size(); ++i)
      if (isCompanion(folder, items[i], items)) {
        fork[i] = true;
        owners.insert(std::string_view(items[i].name).substr(2));
      }
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    Entry e;
    static_cast<platform::FolderEntry&>(e) = items[i];
    if (fork[i]) {
      if (companions) companions->push_back(std::move(e));
      continue;
    }
    e.companion = e.isFile() && owners.count(e.name) != 0;
    out.push_back(std::move(e));
  }
  return 0;
}

bool statEntry(const std::string& path, Entry& out) { return platform::statEntry(path, out); }

int copyFile(const std::string& src, const std::string& dstFolder, const std::string& name,
             bool withCompanion, std::time_t modified) {
  const std::string dst = platform::joinPath(dstFolder, name);
  int err = copyOne(src, dst, true, modified);
  if (err != 0 || !withCompanion) return err;
  const std::string companion = platform::appleDoublePath(src);
  if (isAppleDoubleFile(companion)) (void)copyOne(companion, platform::appleDoublePath(dst), true);
  return 0;
}

int setModificationTime(const std::string& path, std::time_t when) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int createFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0) return 0;
  int err = errno;
  struct stat st;
  if (err == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return err;
}

int removeFile(const std::string& path, bool withCompanion) {
  if (::unlink(path.c_str()) != 0) return errno;
  if (!withCompanion) return 0;
  const std::string companion = platform::appleDoublePath(path);
  if (isAppleDoubleFile(companion)) ::unlink(companion.c_str());
  return 0;
}

int removeEmptyFolder(const std::string& path) {
  return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

void unlock(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
  mode_t want = S_IWUSR | (S_ISDIR(st.st_mode) ? (S_IRUSR | S_IXUSR) : 0);
  if ((st.st_mode & want) != want && st.st_uid == ::geteuid())
    (void)::chmod(path.c_str(), (st.st_mode & 07777) | want);
}

int renameEntry(const std::string& folder, const std::string& from, const std::string& to) {
  const platform::FileResult r =
      platform::renameNoReplace(platform::joinPath(folder, from), platform::joinPath(folder, to));
  return r.ok ? 0 : r.code;
}

bool isOwnTemporary(std::string_view name) {
  return name.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix;
}

bool isSingleName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string errorText(int error) { return std::strerror(error); }

}  // namespace trimora::dup
