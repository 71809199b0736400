#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/Paths.h"
#include "text/Text.h"

namespace trimora::platform {

namespace {
FileResult fail(int err) { return FileResult{false, std::strerror(err), err}; }
FileResult success() { return FileResult{true, {}}; }
}  // namespace

bool FileResult::diskFull() const { return !ok && (code == ENOSPC || code == EDQUOT); }

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// Nothing for a plain file; else why it is not read.
std::optional<FileResult> notPlainFile(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return std::nullopt;
  if (S_ISDIR(st.st_mode)) return fail(EISDIR);
  const char* kind = S_ISFIFO(st.st_mode)                         ? "a named pipe"
                     : S_ISSOCK(st.st_mode)                       ? "a socket"
                     : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                     : S_ISLNK(st.st_mode)                        ? "a link"
                                                                  : "something";
  return FileResult{false, std::string(kind) + ", not a plain file", 0, true};
}

}  // namespace

FileResult plainFileAt(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return fail(errno);
  if (std::optional<FileResult> why = notPlainFile(st)) return *why;
  return success();
}

FileResult openForReading(const std::string& path, int& fd, struct stat& st, bool followLinks) {
  fd = -1;
  // Looked at before it is opened: a pipe would wait for a writer, and
  // opening a device may already do something.
  if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
    return fail(errno);
  if (std::optional<FileResult> why = notPlainFile(st)) return *why;
  fd = ::open(path.c_str(),
              O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) return fail(errno);
  std::optional<FileResult> why;
  if (::fstat(fd, &st) != 0) why = fail(errno);
  else why = notPlainFile(st);
  if (why) {
    ::close(fd);
    fd = -1;
    return *why;
  }
  return success();
}

FileResult readFile(const std::string& path, std::string& out) {
  int fd = -1;
  struct stat st;
  if (FileResult opened = openForReading(path, fd, st); !opened) return opened;
  auto failed = [&](int err) {
    ::close(fd);
    return fail(err);
  };
  // The size the file has now is read straight into the string; what it
  // has beyond that (a file that grows, or one that tells no size) is read
  // in pieces after it.
  std::string data;
  std::size_t got = 0;
  if (st.st_size > 0) {
    data.resize(static_cast<std::size_t>(st.st_size));
    while (got < data.size()) {
      const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        return failed(errno);
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    data.resize(got);
  }
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(errno);
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  out = std::move(data);
  return success();
}

namespace {

// Opens a new file named tmpl (relative to the folder dir, or AT_FDCWD)
// with its last six characters replaced by random letters, with mode less
// the umask (as open(2) applies it).
int openNewTemporary(int dir, std::string& tmpl, mode_t mode) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t bits = random();
    for (std::size_t i = tmpl.size() - 6; i < tmpl.size(); ++i) {
      tmpl[i] = kLetters[bits % 62];
      bits /= 62;
    }
    const int fd = ::openat(dir, tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes all of `data` to `fd`: 0, or the error that stopped it.
int writeAll(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Starts writing a new file's data to the disk, without waiting for it, so
// that the name never reaches the disk before the data. A file that
// replaces another by rename would have its data sent on its way by the
// rename itself (the file system does that for a replaced file), but there
// under the folder's lock, where the other workers writing into the folder
// wait for the disk too: it is sent here, before. Flushing the whole disk
// once a run is done instead waits for everything every program wrote.
void startWriteBack(int fd) { ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

// f() while holding lock, where there is one; errno stays as f() left it.
template <class F>
auto whileHolding(std::mutex* lock, F f) {
  if (!lock) return f();
  std::unique_lock held(*lock);
  auto result = f();
  const int err = errno;
  held.unlock();
  errno = err;
  return result;
}

// The path by which the system reaches what the descriptor fd holds.
std::string selfPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The access and modification time when, given to the file open at fd.
bool dateFile(int fd, std::time_t when) {
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  return ::futimens(fd, times) == 0;
}

// Writes `data` into an unnamed file of the folder `dir` and links it in
// as `name`. Nothing when the system cannot (no unnamed files on this file
// system, no /proc) or when `name` came to exist meanwhile: the caller then
// writes by temporary name and rename. A failure of the data itself (a
// full disk) is the result.
std::optional<FileResult> writeUnnamedThenLink(int dir, const std::string& name,
                                               std::string_view data, const WriteIn& how,
                                               std::mutex* folderLock) {
  const int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return std::nullopt;
  if (const int err = writeAll(fd, data); err != 0) {
    ::close(fd);
    return fail(err);
  }
  if ((how.durability == Durability::Synced && ::fsync(fd) != 0) ||
      (how.modified != 0 && !dateFile(fd, how.modified))) {
    const int err = errno;
    ::close(fd);
    return fail(err);
  }
  if (how.durability == Durability::Unsynced) startWriteBack(fd);
  const std::string self = selfPath(fd);
  const bool linked = whileHolding(folderLock, [&] {
    return ::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  });
  const int linkErr = errno;
  if (::close(fd) != 0 && linked) {
    const int err = errno;
    ::unlinkat(dir, name.c_str(), 0);  // never leave a file whose last bytes may be missing
    return fail(err);
  }
  if (linked) return success();
  if (linkErr == ENOSPC || linkErr == EDQUOT || linkErr == EROFS) return fail(linkErr);
  return std::nullopt;
}

constexpr std::string_view kTemporaryPrefix = ".trimora-copy-";

// The name of a temporary file of this process's own, its last six
// characters for openNewTemporary to replace.
std::string temporaryName() {
  return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-XXXXXX";
}

}  // namespace

std::mutex& FolderChanges::of(std::string_view folder) {
  return locks_[std::hash<std::string_view>{}(folder) % locks_.size()];
}

struct FolderChanges::Closer {
  // A few threads, as the disk takes several freed files at once: one
  // alone lets go of fewer files than eight workers write. More than
  // kMostWaiting a thread waiting, and the thread writing closes its own:
  // what is left at the end stays a few closes.
  static constexpr std::size_t kThreads = 4;
  static constexpr std::size_t kMostWaiting = 8;

  std::mutex lock;
  std::condition_variable wake;
  std::vector<int> waiting;
  std::size_t idle = 0;  // threads waiting for a file to close
  bool ending = false;
  std::vector<std::thread> threads;

  ~Closer() {
    {
      std::lock_guard held(lock);
      ending = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
  }

  void run() {
    std::unique_lock held(lock);
    for (;;) {
      ++idle;
      wake.wait(held, [&] { return ending || !waiting.empty(); });
      --idle;
      if (waiting.empty()) return;
      const int fd = waiting.back();
      waiting.pop_back();
      held.unlock();
      ::close(fd);
      held.lock();
    }
  }

  // Takes fd to close (the lock held); false when too many wait already.
  bool take(int fd) {
    if (waiting.size() >= kMostWaiting * std::max<std::size_t>(1, threads.size())) return false;
    if (idle <= waiting.size() && threads.size() < kThreads) {
      try {
        threads.emplace_back([this] { run(); });
      } catch (const std::system_error&) {
        if (threads.empty()) return false;  // no thread to be had: closed by the caller
      }
    }
    waiting.push_back(fd);
    return true;
  }
};

FolderChanges::FolderChanges() = default;

FolderChanges::~FolderChanges() = default;

void FolderChanges::closeLater(int fd) {
  Closer* closer = nullptr;
  {
    std::lock_guard held(closerMade_);
    if (!closer_) closer_ = std::make_unique<Closer>();
    closer = closer_.get();
  }
  {
    std::unique_lock held(closer->lock);
    if (closer->take(fd)) {
      held.unlock();
      closer->wake.notify_one();
      return;
    }
  }
  ::close(fd);
}

namespace {

// Lets go of a replaced file, on changes' own thread where there is one.
void letGo(int fd, FolderChanges* changes) {
  if (changes) {
    changes->closeLater(fd);
  } else {
    ::close(fd);
  }
}

}  // namespace

int openTemporaryBeside(const std::string& path, std::string& tmpPath, unsigned mode) {
  const std::string folder = parentPath(path);
  tmpPath = joinPath(folder.empty() ? "." : folder, temporaryName());
  return openNewTemporary(AT_FDCWD, tmpPath, static_cast<mode_t>(mode));
}

bool isOwnTemporary(std::string_view name) {
  return name.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix;
}

namespace {

// Gives the file open at fd the mode's permission bits. A file system that
// keeps no modes of its own (FAT, as on a USB stick) refuses the change, and
// its files all bear the mode it gives them: that is no failure.
bool keepsMode(int fd, mode_t mode) {
  if (::fchmod(fd, mode & 07777) == 0) return true;
  return errno == ENOSYS || errno == EPERM || errno == EOPNOTSUPP;
}

}  // namespace

// ---------------------------------------------------------------- held folders

namespace {

std::function<void(const std::string&)>& heldWriteSeam() {
  static std::function<void(const std::string&)> seam;
  return seam;
}
void atHeldWrite(const HeldFolder& folder) {
  if (const auto& seam = heldWriteSeam()) seam(folder.path());
}

bool singleName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string asFolderPath(std::string_view path) {
  std::string out(path);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  if (out != "/") out.push_back('/');
  return out;
}

// Whether the file open at fd holds exactly data (and is a plain file of
// this user's, of no other name).
bool fdHoldsExactly(int fd, std::string_view data) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
      st.st_uid != ::geteuid() || static_cast<std::uint64_t>(st.st_size) != data.size())
    return false;
  char buf[1 << 16];
  std::size_t at = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 && at == data.size();
    const std::size_t got = static_cast<std::size_t>(n);
    if (got > data.size() - at || std::memcmp(buf, data.data() + at, got) != 0) return false;
    at += got;
  }
}

}  // namespace

HeldFolder::HeldFolder(int fd, std::string path) : fd_(fd), path_(asFolderPath(path)) {}

HeldFolder::~HeldFolder() {
  if (fd_ >= 0) ::close(fd_);
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

std::string HeldFolder::through(std::string_view name) const {
  static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
  if (!proc || fd_ < 0) return path_ + std::string(name);
  return selfPath(fd_) + "/" + std::string(name);
}

FileResult holdFolder(const std::string& path, HeldFolder& out) {
  const int fd = ::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  out = HeldFolder(fd, path.empty() ? "./" : path);
  return success();
}

namespace {

// One step down from the folder dir to its folder name, never through a
// link: a descriptor, or -1 with errno set. Missing folders (and, with
// MadeReal, links) are dealt with as onTheWay says.
int stepDown(int dir, const std::string& name, OnTheWay onTheWay) {
  constexpr int kFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(dir, name.c_str(), kFlags);
  if (fd >= 0 || onTheWay == OnTheWay::Found) return fd;
  if (errno == ENOENT) {
    if (::mkdirat(dir, name.c_str(), 0755) != 0 && errno != EEXIST) return -1;
    return ::openat(dir, name.c_str(), kFlags);
  }
  if (errno != ENOTDIR && errno != ELOOP) return -1;
  struct stat st;
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (!S_ISLNK(st.st_mode) || onTheWay != OnTheWay::MadeReal) {
    errno = S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
    return -1;
  }
  // A link where a folder of the program's own belongs gives way to one.
  if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) return -1;
  if (::mkdirat(dir, name.c_str(), 0755) != 0 && errno != EEXIST) return -1;
  fd = ::openat(dir, name.c_str(), kFlags);
  return fd;
}

// The folder rel (names joined by "/") below the folder top, never through
// a link: one look for the whole path where the kernel can (openat2), else
// a step at a time.
int beneath(int top, const std::string& rel, OnTheWay onTheWay) {
  if (rel.empty()) return ::openat(top, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
#ifdef SYS_openat2
  struct open_how how {};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, top, rel.c_str(), &how, sizeof how);
  if (fd >= 0) return static_cast<int>(fd);
  const int err = errno;
  const bool unknown = err == ENOSYS || err == EPERM || err == E2BIG || err == EINVAL;
  if (!unknown && onTheWay == OnTheWay::Found) return -1;
#endif
  int at = ::openat(top, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t start = 0; at >= 0 && start < rel.size();) {
    std::size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    const std::string name = rel.substr(start, end - start);
    start = end + 1;
    const int next = stepDown(at, name, onTheWay);
    const int err = errno;
    ::close(at);
    at = next;
    errno = err;
  }
  return at;
}

// The part of folder below root as written ("" for root itself), names
// joined by single "/"; false when folder does not lie there or names "."
// or "..".
bool partBelow(std::string_view root, std::string_view folder, std::string& rel) {
  const std::string top = asFolderPath(root);
  std::string path = asFolderPath(folder);
  if (path == top) {
    rel.clear();
    return true;
  }
  if (path.size() <= top.size() || path.compare(0, top.size(), top) != 0) return false;
  rel.clear();
  for (std::size_t start = top.size(); start < path.size();) {
    std::size_t end = path.find('/', start);
    const std::string_view name = std::string_view(path).substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    if (name == "." || name == "..") return false;
    if (!rel.empty()) rel.push_back('/');
    rel.append(name);
  }
  return true;
}

FileResult outsideOf(const std::string& root) {
  return FileResult{false, "the folder lies outside " + root + ", or a link stands on its way", ELOOP};
}

}  // namespace

FoldersWithin::~FoldersWithin() {
  for (auto& [root, top] : tops_)
    if (top.fd >= 0) ::close(top.fd);
}

namespace {

// The top of a tree, made when missing unless onTheWay is Found.
int openTop(const std::string& root, OnTheWay onTheWay) {
  int fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && onTheWay != OnTheWay::Found && makeDirectories(root))
    fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

}  // namespace

FoldersWithin::Top FoldersWithin::top(const std::string& root, OnTheWay onTheWay) {
  std::lock_guard lock(mutex_);
  auto [it, added] = tops_.try_emplace(root);
  if (added) it->second.canonical = asFolderPath(canonicalPath(root));
  if (it->second.fd < 0) it->second.fd = openTop(root, onTheWay);
  return it->second;
}

FileResult holdFolderWithin(const std::string& root, std::string_view folder, OnTheWay onTheWay,
                            HeldFolder& out, FoldersWithin* found) {
  out = HeldFolder();
  if (root.empty()) return outsideOf(root);
  std::string rel;
  FoldersWithin::Top top;
  if (found) top = found->top(root, onTheWay);
  bool below = partBelow(root, folder, rel);
  if (!below) {
    // Written below the root's canonical form (the run names the
    // duplicate so).
    if (!found) top.canonical = asFolderPath(canonicalPath(root));
    below = partBelow(top.canonical, folder, rel);
  }
  if (!below) return outsideOf(root);
  int fd = -1;
  if (found) {
    if (top.fd < 0) return fail(ENOENT);
    fd = beneath(top.fd, rel, onTheWay);
  } else {
    const int at = openTop(root, onTheWay);
    if (at < 0) return fail(errno);
    fd = beneath(at, rel, onTheWay);
    const int err = errno;
    ::close(at);
    errno = err;
  }
  if (fd < 0) return errno == ELOOP || errno == EXDEV ? outsideOf(root) : fail(errno);
  out = HeldFolder(fd, std::string(folder));
  return success();
}

FileResult holdChild(const HeldFolder& parent, std::string_view name, OnTheWay onTheWay,
                     HeldFolder& out) {
  out = HeldFolder();
  if (!parent.ok() || !singleName(name)) return fail(EINVAL);
  const int fd = stepDown(parent.fd(), std::string(name), onTheWay);
  if (fd < 0) return fail(errno);
  out = HeldFolder(fd, parent.path() + std::string(name));
  return success();
}

bool entryIn(const HeldFolder& folder, std::string_view name, struct stat& st) {
  return folder.ok() && singleName(name) &&
         ::fstatat(folder.fd(), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

int openTemporaryIn(const HeldFolder& folder, std::string& tmpName, unsigned mode) {
  tmpName = temporaryName();
  if (!folder.ok()) {
    errno = EBADF;
    return -1;
  }
  atHeldWrite(folder);
  return openNewTemporary(folder.fd(), tmpName, static_cast<mode_t>(mode));
}

FileResult replaceIn(const HeldFolder& folder, std::string_view from, std::string_view to) {
  if (!folder.ok() || !singleName(from) || !singleName(to)) return fail(EINVAL);
  if (::renameat(folder.fd(), std::string(from).c_str(), folder.fd(), std::string(to).c_str()) != 0)
    return fail(errno);
  return success();
}

int removeIn(const HeldFolder& folder, std::string_view name, bool isFolder) {
  if (!folder.ok() || !singleName(name)) return EINVAL;
  return ::unlinkat(folder.fd(), std::string(name).c_str(), isFolder ? AT_REMOVEDIR : 0) == 0
             ? 0
             : errno;
}

int setTimesIn(const HeldFolder& folder, std::string_view name, std::time_t when, bool accessToo) {
  struct stat st;
  if (!entryIn(folder, name, st)) return errno ? errno : EINVAL;
  // The access time is given rather than left out: a file system in user
  // space may take a time left out for now.
  struct timespec times[2] = {accessToo ? timespec{when, 0} : st.st_atim, {when, 0}};
  return ::utimensat(folder.fd(), std::string(name).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0
             ? 0
             : errno;
}

void setHeldWriteSeam(std::function<void(const std::string& folder)> seam) {
  heldWriteSeam() = std::move(seam);
}

bool holdsExactlyIn(const HeldFolder& folder, std::string_view name, std::string_view data) {
  if (!folder.ok() || !singleName(name)) return false;
  const int fd = ::openat(folder.fd(), std::string(name).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool same = fdHoldsExactly(fd, data);
  ::close(fd);
  return same;
}

FileResult writeFileIn(const HeldFolder& folder, std::string_view name, std::string_view data,
                       const WriteIn& how) {
  if (!folder.ok() || !singleName(name)) return fail(EINVAL);
  const int dir = folder.fd();
  const std::string file(name);
  std::mutex* folderLock = how.oneAtATime ? &how.oneAtATime->of(folder.path()) : nullptr;
  // An existing file keeps its mode; a new one gets 0644 less the umask,
  // which the system applies as the file is made. Whatever else stands
  // there (a link) is replaced, never written through.
  struct stat st;
  const bool there = ::fstatat(dir, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (there && S_ISDIR(st.st_mode)) return fail(EISDIR);
  const bool replacing = there && S_ISREG(st.st_mode);
  if (how.keepIfSame && replacing && holdsExactlyIn(folder, file, data)) {
    if (how.modified != 0) (void)setTimesIn(folder, file, how.modified, true);
    return success();
  }
  if (!there) {
    // A new file is written unnamed and linked in complete, which changes
    // its folder once instead of twice (make, rename): workers writing into
    // one folder wait for each other on every change of it.
    atHeldWrite(folder);
    if (const std::optional<FileResult> r = writeUnnamedThenLink(dir, file, data, how, folderLock))
      return *r;
  }
  std::string tmp;
  const int fd = whileHolding(folderLock, [&] { return openTemporaryIn(folder, tmp, replacing ? 0600 : 0644); });
  if (fd < 0) return fail(errno);
  auto dropped = [&](int err) {
    ::close(fd);
    ::unlinkat(dir, tmp.c_str(), 0);
    return fail(err);
  };
  if (const int err = writeAll(fd, data); err != 0) return dropped(err);
  if ((replacing && !keepsMode(fd, st.st_mode)) ||
      (how.durability == Durability::Synced && ::fsync(fd) != 0) ||
      (how.modified != 0 && !dateFile(fd, how.modified)))
    return dropped(errno);
  if (how.durability == Durability::Unsynced) startWriteBack(fd);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlinkat(dir, tmp.c_str(), 0);
    return fail(err);
  }
  // The replaced file is held open across the rename, so that the rename
  // only takes its name: giving its room back to the disk (which on a disk
  // told of every freed block waits for the disk) then happens as it is let
  // go, outside its folder, where other workers need not wait for it.
  const int replaced = replacing ? ::openat(dir, file.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
  if (whileHolding(folderLock, [&] { return ::renameat(dir, tmp.c_str(), dir, file.c_str()); }) != 0) {
    const int err = errno;
    if (replaced >= 0) ::close(replaced);
    ::unlinkat(dir, tmp.c_str(), 0);
    return fail(err);
  }
  if (replaced >= 0) letGo(replaced, how.oneAtATime);
  // A file system that dates a file anew as it takes its name (one in user
  // space may) is given the date once more.
  if (how.modified != 0) (void)setTimesIn(folder, file, how.modified, true);
  return success();
}

FileResult writeFileAtomic(const std::string& path, std::string_view data,
                           Durability durability, FolderChanges* oneAtATime) {
  HeldFolder folder;
  if (FileResult held = holdFolder(parentPath(path), folder); !held) return held;
  WriteIn how;
  how.durability = durability;
  how.oneAtATime = oneAtATime;
  return writeFileIn(folder, baseName(path), data, how);
}

bool isLocked(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & S_IWUSR) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

namespace {

FileResult refused(std::string why) { return FileResult{false, std::move(why)}; }

// The user attributes of a file (its label among them), to give them back
// to the file that replaces it.
using Attributes = std::vector<std::pair<std::string, std::string>>;

Attributes userAttributes(const std::string& path) {
  Attributes out;
  const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
  if (size <= 0) return out;
  std::string names(static_cast<std::size_t>(size), '\0');
  const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
  if (got <= 0) return out;
  names.resize(static_cast<std::size_t>(got));
  for (std::size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    if (name.rfind("user.", 0) != 0) continue;
    const ssize_t len = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (len < 0) continue;
    std::string value(static_cast<std::size_t>(len), '\0');
    const ssize_t read = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (read < 0) continue;
    value.resize(static_cast<std::size_t>(read));
    out.emplace_back(name, std::move(value));
  }
  return out;
}

// Writes data over the file at path itself: its owner, group, mode, links
// and attributes all stay, as it stays the same file. Room for the data is
// asked for first, so that a full disk stops the write before a byte of
// the file changes; a failure after that is said to leave the file
// incomplete.
FileResult writeInPlace(const std::string& path, std::string_view data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return fail(errno);
  if (!data.empty() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(data.size())) != 0 &&
      (errno == ENOSPC || errno == EDQUOT)) {
    const int err = errno;
    ::close(fd);
    return fail(err);
  }
  int err = 0;
  for (std::size_t done = 0; err == 0 && done < data.size();) {
    const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno != EINTR) err = errno;
    if (n == 0) err = EIO;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (err == 0 && ::ftruncate(fd, static_cast<off_t>(data.size())) != 0) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0) return success();
  return FileResult{false, std::string(std::strerror(err)) + "; the file may now be incomplete", err};
}

// Replaces the file at path (a file, links resolved) like writeFileAtomic,
// the new file given the old one's owner, group and mode. Where this user
// may not give it them (another user's file that this user may write) or
// the folder takes no new file, the file is written in place instead.
FileResult replaceKeepingOwner(const std::string& path, std::string_view data, const struct stat& old) {
  std::string tmpl;
  const int fd = openTemporaryBeside(path, tmpl, 0600);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) return writeInPlace(path, data);
    return fail(errno);
  }
  const auto dropped = [&](int err) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return fail(err);
  };
  // The owner before the mode: a change of owner clears the set-id bits.
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return writeInPlace(path, data);
  }
  if (const int err = writeAll(fd, data); err != 0) return dropped(err);
  if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fsync(fd) != 0) return dropped(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmpl.c_str());
    return fail(err);
  }
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmpl.c_str());
    return fail(err);
  }
  return success();
}

// Writes data over a file with more than one name (a hard link), which a
// rename would split in two: the new text is first written whole, synced,
// to a copy beside it, so that a full disk or a failed write stops before
// a byte of the file changes; then the file itself is written in place,
// every name keeping it, and the copy goes. Should the write in place fail
// after all, the copy stays and the reason names it. A folder that takes
// no new file gets the write in place alone, as replaceKeepingOwner does.
FileResult writeThroughLinks(const std::string& path, std::string_view data) {
  std::string copy;
  const int fd = openTemporaryBeside(path, copy, 0600);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) return writeInPlace(path, data);
    return fail(errno);
  }
  int err = writeAll(fd, data);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(copy.c_str());
    return fail(err);
  }
  FileResult r = writeInPlace(path, data);
  if (r) {
    ::unlink(copy.c_str());
    return r;
  }
  r.error += "; the new text is kept in " + copy;
  return r;
}

}  // namespace

FileResult appendFile(const std::string& path, std::string_view data) {
  // Not blocking on a pipe while it is looked at.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                        0600);
  if (fd < 0) return fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    FileResult r = refused(path + " is not a file.");
    r.notPlain = true;
    return r;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int err = 0;
  for (std::size_t done = 0; done < data.size() && !err;) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR) err = errno;
    else if (n == 0) err = EIO;
  }
  if (!err && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
  // A part of the data is no use to a reader: the file goes back to its old length.
  if (err) {
    const int cut = ::ftruncate(fd, st.st_size);
    (void)cut;
  }
  ::close(fd);
  return err ? fail(err) : success();
}

FileResult overwriteFile(const std::string& path, std::string_view data, const OverwriteRules& rules) {
  if (path.empty()) return refused("No file is open.");
  // Where the links lead: that file is the one written.
  const std::string target = canonicalPath(path);
  if (!rules.within.empty() && !isSameOrInside(target, rules.within))
    return refused("The file " + path + " lies outside " + rules.within + ".");
  struct stat st;
  bool replacing = true;
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(errno);
    if (!rules.missingOk || !isDirectory(parentPath(target)))
      return refused("The file " + path + " does not exist.");
    replacing = false;
  } else if (S_ISLNK(st.st_mode)) {
    return refused("The link " + path + " leads to no file.");
  } else if (S_ISDIR(st.st_mode)) {
    return refused(path + " is a folder.");
  } else if (!S_ISREG(st.st_mode)) {
    return refused(path + " is not a file.");
  } else if (isLocked(target)) {
    return refused("The file " + path + " is locked (it has no write permission).");
  }
  const Attributes attributes = replacing ? userAttributes(target) : Attributes{};
  FileResult r = !replacing        ? writeFileAtomic(target, data, Durability::Synced)
                 : st.st_nlink > 1 ? writeThroughLinks(target, data)
                                   : replaceKeepingOwner(target, data, st);
  if (r)
    for (const auto& [name, value] : attributes)
      ::setxattr(target.c_str(), name.c_str(), value.data(), value.size(), 0);
  return r;
}

FileResult saveChosenFile(const std::string& path, std::string_view data) {
  return overwriteFile(path, data, {.missingOk = true, .within = {}});
}

namespace {

bool sameEntry(int fromDir, const std::string& a, int toDir, const std::string& b) {
  struct stat sa, sb;
  return ::fstatat(fromDir, a.c_str(), &sa, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstatat(toDir, b.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// One rename that refuses to replace; errno on failure, 0 on success.
int renameOnce(int fromDir, const std::string& from, int toDir, const std::string& to) {
  if (::renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS) return err;
  // A file system without the flag: the best that can be done is to look
  // first.
  struct stat st;
  if (::fstatat(toDir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0 ? 0 : errno;
}

// A rename that never replaces; a rename that changes only the letter case
// goes through a temporary name, for a file system that ignores letter
// case (both names are then one entry). tmpDir/tmpName: where to.
int renameNoReplaceAt(int fromDir, const std::string& from, int toDir, const std::string& to,
                      bool caseVariants, const std::function<int(std::string&)>& temporary) {
  int err = renameOnce(fromDir, from, toDir, to);
  if (err == EEXIST && (sameEntry(fromDir, from, toDir, to) || caseVariants)) {
    // Only the letter case changes, on a volume that ignores it (where a
    // file system in user space may even give the two names two inodes):
    // by way of a name of its own. Where the other name is a file of its
    // own after all, the second step refuses and the first is undone.
    std::string tmp;
    if (int fd = temporary(tmp); fd >= 0) {
      ::close(fd);
      ::unlinkat(toDir, tmp.c_str(), 0);
      err = renameOnce(fromDir, from, toDir, tmp);
      if (err == 0) {
        err = renameOnce(toDir, tmp, toDir, to);
        if (err != 0) (void)renameOnce(toDir, tmp, fromDir, from);
      }
    } else {
      err = errno;
    }
  }
  return err;
}

}  // namespace

FileResult renameNoReplace(const std::string& from, const std::string& to) {
  if (from == to) return success();
  const bool variants = parentPath(from) == parentPath(to) && text::equalsCI(baseName(from), baseName(to));
  const int err = renameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to, variants, [&](std::string& tmp) {
    return openTemporaryBeside(to, tmp);
  });
  return err == 0 ? success() : fail(err);
}

FileResult renameIn(const HeldFolder& folder, std::string_view from, std::string_view to) {
  if (!folder.ok() || !singleName(from) || !singleName(to)) return fail(EINVAL);
  if (from == to) return success();
  const int err = renameNoReplaceAt(folder.fd(), std::string(from), folder.fd(), std::string(to),
                                    text::equalsCI(from, to),
                                    [&](std::string& tmp) { return openTemporaryIn(folder, tmp); });
  return err == 0 ? success() : fail(err);
}

FileResult makeFolderWithin(const std::string& root, const std::string& path,
                            FoldersWithin* found) {
  HeldFolder folder;
  return holdFolderWithin(root, parentPath(path), OnTheWay::MadeMissing, folder, found);
}

bool holdsExactly(const std::string& path, std::string_view data) {
  int fd = -1;
  struct stat st;
  if (!openForReading(path, fd, st, false)) return false;
  const bool same = fdHoldsExactly(fd, data);
  ::close(fd);
  return same;
}

FileResult writeFileWithin(const std::string& root, const std::string& path,
                           std::string_view data, FoldersWithin* found, std::time_t modified) {
  WriteIn how;
  how.oneAtATime = found ? &found->changes() : nullptr;
  how.modified = modified;
  how.keepIfSame = true;
  auto once = [&] {
    HeldFolder folder;
    FileResult r = holdFolderWithin(root, parentPath(path), OnTheWay::MadeMissing, folder, found);
    return r ? writeFileIn(folder, baseName(path), data, how) : r;
  };
  FileResult r = once();
  // A full disk has no more room a moment later, nor a link another way.
  if (r || r.diskFull() || r.code == ELOOP) return r;
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  return once();
}

FileResult listDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return fail(errno);
  while (struct dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  return success();
}

FileResult makeDirectories(const std::string& path, unsigned mode) {
  if (path.empty()) return fail(ENOENT);
  std::string partial;
  std::size_t i = 0;
  if (path[0] == '/') {
    partial = "/";
    i = 1;
  }
  while (i <= path.size()) {
    std::size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    if (slash > i) {
      partial.append(path, i, slash - i);
      if (::mkdir(partial.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
        return fail(errno);
      if (!isDirectory(partial)) return fail(ENOTDIR);
      partial.push_back('/');
    }
    i = slash + 1;
  }
  return success();
}

FileResult makeRealFolder(const std::string& path) {
  HeldFolder parent, made;
  if (FileResult held = holdFolder(parentPath(path), parent); !held) return held;
  return holdChild(parent, baseName(path), OnTheWay::MadeReal, made);
}

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::string baseName(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string parentPath(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace trimora::platform
