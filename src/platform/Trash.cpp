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

FileResult moveToTrash(const std::string& path) {
  const std::string from = withoutSlash(path);
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return fail(errno);
  const std::string trash = homeTrashFolder();
  const std::string files = trash + "files/";
  const std::string info = trash + "info/";
  for (const std::string& f : {files, info})
    if (FileResult r = makeDirectories(f, 0700); !r) return r;

  const std::string name = baseName(from);
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  const std::string note =
      "[Trash Info]\nPath=" + percentEncodedPath(from) + "\nDeletionDate=" + date + "\n";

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

}  // namespace trimora::platform
