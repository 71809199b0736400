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
#include <sys/stat.h>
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

// Opens a new file named tmpl with its last six characters replaced by
// random letters, with mode less the umask (as open(2) applies it).
int openNewTemporary(std::string& tmpl, mode_t mode) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t bits = random();
    for (std::size_t i = tmpl.size() - 6; i < tmpl.size(); ++i) {
      tmpl[i] = kLetters[bits % 62];
      bits /= 62;
    }
    const int fd = ::open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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

// Writes `data` into an unnamed file of `folder` and links it in as `path`.
// Nothing when the system cannot (no unnamed files on this file system, no
// /proc) or when `path` came to exist meanwhile: the caller then writes by
// temporary name and rename, as before. A failure of the data itself (a
// full disk) is the result.
std::optional<FileResult> writeUnnamedThenLink(const std::string& folder, const std::string& path,
                                               std::string_view data, Durability durability,
                                               std::mutex* folderLock) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return std::nullopt;
  if (const int err = writeAll(fd, data); err != 0) {
    ::close(fd);
    return fail(err);
  }
  if (durability == Durability::Synced && ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(err);
  }
  if (durability == Durability::Unsynced) startWriteBack(fd);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const bool linked = whileHolding(folderLock, [&] {
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
  });
  const int linkErr = errno;
  if (::close(fd) != 0 && linked) {
    const int err = errno;
    ::unlink(path.c_str());  // never leave a file whose last bytes may be missing
    return fail(err);
  }
  if (linked) return success();
  if (linkErr == ENOSPC || linkErr == EDQUOT || linkErr == EROFS) return fail(linkErr);
  return std::nullopt;
}

constexpr std::string_view kTemporaryPrefix = ".trimora-copy-";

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
  tmpPath = joinPath(folder.empty() ? "." : folder,
                     std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-XXXXXX");
  return openNewTemporary(tmpPath, static_cast<mode_t>(mode));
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

FileResult writeFileAtomic(const std::string& path, std::string_view data,
                           Durability durability, FolderChanges* oneAtATime) {
  std::string folder = parentPath(path);
  std::mutex* folderLock = oneAtATime ? &oneAtATime->of(folder) : nullptr;
  // An existing file keeps its mode; a new one gets 0644 less the umask,
  // which the system applies as the file is made.
  struct stat st;
  const bool replacing = ::stat(path.c_str(), &st) == 0;
  if (!replacing) {
    // A new file is written unnamed and linked in complete, which changes
    // its folder once instead of twice (make, rename): workers writing into
    // one folder wait for each other on every change of it.
    if (const std::optional<FileResult> r =
            writeUnnamedThenLink(folder, path, data, durability, folderLock))
      return *r;
  }
  std::string tmpl;
  int fd = whileHolding(folderLock, [&] { return openTemporaryBeside(path, tmpl, replacing ? 0600 : 0644); });
  if (fd < 0) return fail(errno);
  if (const int err = writeAll(fd, data); err != 0) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return fail(err);
  }
  if ((replacing && !keepsMode(fd, st.st_mode)) ||
      (durability == Durability::Synced && ::fsync(fd) != 0)) {
    int err = errno;
    ::close(fd);
    ::unlink(tmpl.c_str());
    return fail(err);
  }
  if (durability == Durability::Unsynced) startWriteBack(fd);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    return fail(err);
  }
  // The replaced file is held open across the rename, so that the rename
  // only takes its name: giving its room back to the disk (which on a disk
  // told of every freed block waits for the disk) then happens as it is let
  // go, outside its folder, where other workers need not wait for it.
  const int replaced = replacing ? ::open(path.c_str(), O_PATH | O_CLOEXEC) : -1;
  if (whileHolding(folderLock, [&] { return ::rename(tmpl.c_str(), path.c_str()); }) != 0) {
    int err = errno;
    if (replaced >= 0) ::close(replaced);
    ::unlink(tmpl.c_str());
    return fail(err);
  }
  if (replaced >= 0) letGo(replaced, oneAtATime);
  return success();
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
  FileResult r = replacing ? replaceKeepingOwner(target, data, st)
                           : writeFileAtomic(target, data, Durability::Synced);
  if (r)
    for (const auto& [name, value] : attributes)
      ::setxattr(target.c_str(), name.c_str(), value.data(), value.size(), 0);
  return r;
}

namespace {

bool sameEntry(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// One rename that refuses to replace; errno on failure, 0 on success.
int renameOnce(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS) return err;
  // A file system without the flag: the best that can be done is to look
  // first.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Two names in one folder that differ only in letter case.
bool caseVariants(const std::string& a, const std::string& b) {
  return parentPath(a) == parentPath(b) && text::equalsCI(baseName(a), baseName(b));
}

}  // namespace

FileResult renameNoReplace(const std::string& from, const std::string& to) {
  if (from == to) return success();
  int err = renameOnce(from, to);
  if (err == EEXIST && (sameEntry(from, to) || caseVariants(from, to))) {
    // Only the letter case changes, on a volume that ignores it (where a
    // file system in user space may even give the two names two inodes):
    // by way of a name of its own. Where the other name is a file of its
    // own after all, the second step refuses and the first is undone.
    std::string tmpl;
    if (int fd = openTemporaryBeside(to, tmpl); fd >= 0) {
      ::close(fd);
      ::unlink(tmpl.c_str());
      err = renameOnce(from, tmpl);
      if (err == 0) {
        err = renameOnce(tmpl, to);
        if (err != 0) (void)renameOnce(tmpl, from);
      }
    } else {
      err = errno;
    }
  }
  return err == 0 ? success() : fail(err);
}

namespace {

std::string foundKey(const std::string& root, const std::string& folder) {
  std::string key = root;
  key.push_back('\0');
  key += folder;
  return key;
}

}  // namespace

bool FoldersWithin::known(const std::string& root, const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  std::lock_guard lock(mutex_);
  const auto it = found_.find(foundKey(root, folder));
  return it != found_.end() && it->second.device == static_cast<std::uint64_t>(st.st_dev) &&
         it->second.inode == static_cast<std::uint64_t>(st.st_ino);
}

void FoldersWithin::add(const std::string& root, const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  std::lock_guard lock(mutex_);
  found_[foundKey(root, folder)] = {static_cast<std::uint64_t>(st.st_dev),
                                    static_cast<std::uint64_t>(st.st_ino)};
}

FileResult makeFolderWithin(const std::string& root, const std::string& path,
                            FoldersWithin* found) {
  // The folders that exist on the way are taken with their links resolved;
  // the rest is made here, as written.
  const std::string parent = parentPath(path);
  if (found && found->known(root, parent)) return success();
  if (!isSameOrInside(parent, root)) return FileResult{false, "the folder lies outside " + root};
  if (!isDirectory(parent)) return makeDirectories(parent);
  if (found) found->add(root, parent);
  return success();
}

bool holdsExactly(const std::string& path, std::string_view data) {
  int fd = -1;
  struct stat st;
  if (!openForReading(path, fd, st, false)) return false;
  if (st.st_nlink != 1 || st.st_uid != ::geteuid() ||
      static_cast<std::uint64_t>(st.st_size) != data.size()) {
    ::close(fd);
    return false;
  }
  char buf[1 << 16];
  std::size_t at = 0;
  bool same = true;
  while (same) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      same = n == 0 && at == data.size();
      break;
    }
    const std::size_t got = static_cast<std::size_t>(n);
    same = got <= data.size() - at && std::memcmp(buf, data.data() + at, got) == 0;
    at += got;
  }
  ::close(fd);
  return same;
}

FileResult writeFileWithin(const std::string& root, const std::string& path,
                           std::string_view data, FoldersWithin* found) {
  FileResult r = makeFolderWithin(root, path, found);
  if (!r) return r;
  if (holdsExactly(path, data)) return r;
  FolderChanges* oneAtATime = found ? &found->changes() : nullptr;
  r = writeFileAtomic(path, data, Durability::Unsynced, oneAtATime);
  if (r || r.diskFull()) return r;  // a full disk has no more room a moment later
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  return writeFileAtomic(path, data, Durability::Unsynced, oneAtATime);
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

FileResult makeRealFolder(const std::string& path, unsigned mode) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return success();
    if (!S_ISLNK(st.st_mode)) return fail(ENOTDIR);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(errno);
  }
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) return success();
  const int err = errno;
  // Made meanwhile by another writer of the same tree.
  if (err == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return success();
  return fail(err);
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
