#include "platform/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/Folders.h"
#include "platform/Paths.h"

namespace trimora::platform {

namespace {
FileResult fail(int err) { return FileResult{false, std::strerror(err), err}; }

std::string withoutSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

std::string homeTrashFolder() {
  std::string data;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') data = x;
  else data = joinPath(homeFolder(), ".local/share");
  return joinPath(withoutSlash(data), "Trash/");
}

namespace {

// The device of path or, where it does not exist yet, of the nearest folder
// above it that does (where it would be made).
bool deviceOf(std::string path, dev_t& dev) {
  path = withoutSlash(path);
  for (;;) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
      dev = st.st_dev;
      return true;
    }
    if (errno != ENOENT || path.empty() || path == "/") return false;
    path = parentPath(path);
    if (path.empty()) path = "/";
  }
}

std::string parentOrRoot(const std::string& path) {
  std::string up = parentPath(path);
  return up.empty() ? "/" : up;
}

// The top of the file system that holds folder (a real path): the highest
// folder above it on the same device, its mount point.
std::string topOf(std::string folder, dev_t dev) {
  while (folder != "/") {
    const std::string up = parentOrRoot(folder);
    struct stat st;
    if (::stat(up.c_str(), &st) != 0 || st.st_dev != dev) break;
    folder = up;
  }
  return folder;
}

// A folder of the user's own, made (0700) when missing: a real folder, not
// a link, owned by the user, so that nobody else can read or divert what
// goes into it.
FileResult ownFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return fail(errno);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return fail(errno);
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return FileResult{false, "\"" + path + "\" is not a folder of your own", EPERM};
  return FileResult{true, {}};
}

// The trash of the file system whose top is top, ending with "/": the
// administrator's "$top/.Trash" (a real folder with the sticky bit, so that
// nobody can take another user's folder in it) with a folder "$uid" of the
// user's own, else "$top/.Trash-$uid".
FileResult topTrash(const std::string& top, std::string& trash) {
  const std::string uid = std::to_string(::getuid());
  const std::string shared = joinPath(top, ".Trash");
  struct stat st;
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    const std::string mine = joinPath(shared, uid);
    if (ownFolder(mine)) {
      trash = mine + "/";
      return FileResult{true, {}};
    }
  }
  const std::string own = joinPath(top, ".Trash-" + uid);
  FileResult r = ownFolder(own);
  if (r) trash = own + "/";
  return r;
}

// Moves from into trash (files/ and info/ in it, made as needed) with a
// note whose Path is notedPath. In the trash of a disk that others share,
// both must be real folders of the user's own.
FileResult moveInto(const std::string& trash, const std::string& from, const std::string& notedPath,
                    bool shared) {
  const std::string files = trash + "files/";
  const std::string info = trash + "info/";
  for (const std::string& f : {files, info})
    if (FileResult r = shared ? ownFolder(f) : makeDirectories(f, 0700); !r) return r;

  const std::string name = baseName(from);
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  const std::string note =
      "[Trash Info]\nPath=" + percentEncodedPath(notedPath) + "\nDeletionDate=" + date + "\n";

  for (int n = 1; n < 10000; ++n) {
    const std::string entry = n == 1 ? name : name + "." + std::to_string(n);
    const std::string notePath = info + entry + ".trashinfo";
    // The note claims the name; a taken name tries the next one.
    const int fd = ::open(notePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return fail(errno);
    }
    const bool written = writeAll(fd, note);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
      const int err = errno ? errno : EIO;
      ::unlink(notePath.c_str());
      return fail(err);
    }
    if (::access((files + entry).c_str(), F_OK) == 0) {
      ::unlink(notePath.c_str());  // a leftover without a note: keep it, take another name
      continue;
    }
    if (::rename(from.c_str(), (files + entry).c_str()) != 0) {
      const int err = errno;
      ::unlink(notePath.c_str());
      return fail(err);
    }
    return FileResult{true, {}};
  }
  return fail(EEXIST);
}

}  // namespace

FileResult moveToTrash(const std::string& path) {
  const std::string given = withoutSlash(path);
  struct stat st;
  if (::lstat(given.c_str(), &st) != 0) return fail(errno);
  // The item where it really lies (a link is thrown away as the link).
  const std::string folder = canonicalPath(parentOrRoot(given));
  const std::string from = folder == "/" ? "/" + baseName(given) : folder + "/" + baseName(given);

  const std::string home = homeTrashFolder();
  dev_t homeDevice = 0;
  if (deviceOf(home, homeDevice) && homeDevice == st.st_dev) {
    return moveInto(home, from, from, false);
  }

  // Another file system: its own trash, at its top.
  struct stat in;
  if (::stat(folder.c_str(), &in) != 0) return fail(errno);
  if (in.st_dev != st.st_dev)  // the item is the top of a file system itself
    return FileResult{false, "\"" + from + "\" is a disk of its own and has no trash to go to",
                      EXDEV};
  const std::string top = topOf(folder, st.st_dev);
  std::string trash;
  FileResult r = topTrash(top, trash);
  if (r) {
    const std::string relative = top == "/" ? from.substr(1) : from.substr(top.size() + 1);
    r = moveInto(trash, from, relative, true);
  }
  if (!r)
    r.error = "It lies on another disk than your home, and the trash of that disk (in \"" + top +
              "\") cannot be used: " + r.error;
  return r;
}

}  // namespace trimora::platform
