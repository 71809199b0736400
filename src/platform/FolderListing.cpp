/*
 * Reads a folder through one descriptor and returns its items sorted by name, with failures kept
 * as errno values in the result. A failure to open the folder ends the listing with no entries,
 * while a failure on one item is noted and the rest still come back, so callers must look at both
 * codes. A process-wide test hook can stand in for either failure; an atomic flag spares ordinary
 * listings its mutex.
 */
#include "platform/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace trimora::platform {

namespace {

bool isDotOrDotDot(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

void fill(FolderEntry& e, const struct stat& st) {
  e.kind = S_ISLNK(st.st_mode)   ? EntryKind::Link
           : S_ISDIR(st.st_mode) ? EntryKind::Folder
           : S_ISREG(st.st_mode) ? EntryKind::File
                                 : EntryKind::Other;
  e.size = static_cast<std::uint64_t>(st.st_size);
  e.modified = st.st_mtime;
  e.accessed = st.st_atime;
  e.device = static_cast<std::uint64_t>(st.st_dev);
  e.inode = static_cast<std::uint64_t>(st.st_ino);
}

std::atomic<bool> faultSet{false};
std::mutex faultMutex;
ListingFault fault;

// The failure the test seam makes of reading path, 0 for none.
int faultAt(const std::string& path) {
  // Acquire pairs with the release store in setListingFault. The function runs with faultMutex
  // held, so it must not set the hook or list a folder itself.
  if (!faultSet.load(std::memory_order_acquire)) return 0;
  std::lock_guard lock(faultMutex);
  return fault ? fault(path) : 0;
}

std::string withoutSlash(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

void setListingFault(ListingFault f) {
  std::lock_guard lock(faultMutex);
  fault = std::move(f);
  faultSet.store(static_cast<bool>(fault), std::memory_order_release);
}

std::string FolderListing::errorText() const {
  const int e = error ? error : itemError;
  return e ? std::strerror(e) : std::string();
}

FolderListing listFolder(const std::string& folder, ListDetail detail) {
  FolderListing out;
  const bool seam = faultSet.load(std::memory_order_acquire);
  // One slash at the end whatever the caller passed: "/a//" gives "/a/", and "/" is cut to "" and
  // gives "/" again.
  const std::string base = seam ? withoutSlash(folder) + "/" : std::string();
  if (seam) {
    if (const int err = faultAt(base)) {
      out.error = err;
      return out;
    }
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    out.error = errno;
    return out;
  }
  // From here dir owns fd, and closedir closes both; only when this fails must fd be closed by
  // hand, after errno is saved.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    out.error = errno;
    ::close(fd);
    return out;
  }
  for (;;) {
    // readdir returns null both at the end and on failure, and only an errno cleared beforehand
    // tells them apart.
    errno = 0;
    dirent* d = ::readdir(dir);
    if (!d) {
      // The end, or a read that failed part way: then what was read is not
      // all the folder holds.
      if (errno != 0 && out.itemError == 0) out.itemError = errno;
      break;
    }
    if (isDotOrDotDot(d->d_name)) continue;
    FolderEntry e;
    e.name = d->d_name;
    // A file system that reports DT_UNKNOWN falls through to fstatat, so the kind is still right.
    // Size, times and device stay 0 on this short way.
    if (detail == ListDetail::Kinds && (d->d_type == DT_REG || d->d_type == DT_LNK)) {
      e.kind = d->d_type == DT_REG ? EntryKind::File : EntryKind::Link;
      e.inode = static_cast<std::uint64_t>(d->d_ino);
      out.entries.push_back(std::move(e));
      continue;
    }
    struct stat st {};
    int err = seam ? faultAt(base + e.name) : 0;
    if (err == 0 && ::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) err = errno;
    if (err != 0) {
      if (err != ENOENT && out.itemError == 0) out.itemError = err;  // ENOENT: it vanished
      continue;
    }
    fill(e, st);
    out.entries.push_back(std::move(e));
  }
  ::closedir(dir);
  // Compares bytes, so "B" comes before "a" in any locale.
  std::sort(out.entries.begin(), out.entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return out;
}

bool statEntry(const std::string& path, FolderEntry& out) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t slash = p.rfind('/');
  // "/a/b/" gives "b"; "/" keeps its slash above and gives an empty name.
  out.name = slash == std::string::npos ? p : p.substr(slash + 1);
  fill(out, st);
  return true;
}

bool folderHasItems(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  // A folder that cannot be opened gives the same answer as an empty one.
  if (!dir) return false;
  bool any = false;
  while (dirent* d = ::readdir(dir)) {
    if (isDotOrDotDot(d->d_name)) continue;
    any = true;
    break;
  }
  ::closedir(dir);
  return any;
}

}  // namespace trimora::platform
