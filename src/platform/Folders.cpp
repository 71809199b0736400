#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "platform/FileCopy.h"
#include "platform/Paths.h"

namespace trimora::platform {

namespace {
FileResult fail(int err) { return FileResult{false, std::strerror(err), err}; }

std::string withSlash(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}
}  // namespace

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buf(16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return {};
}

namespace {
// The program's folder under the desktop's folder of that variable, else
// under its default below the home folder; a relative value of the
// variable is to be ignored.
std::string desktopFolder(const char* variable, const char* underHome) {
  if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/')
    return joinPath(withSlash(xdg), "Trimora/");
  std::string home = homeFolder();
  if (home.empty()) home = "/";
  return joinPath(joinPath(withSlash(home), underHome), "Trimora/");
}
}  // namespace

std::string preferencesFolder() { return desktopFolder("XDG_CONFIG_HOME", ".config/"); }

std::string dataFolder() { return desktopFolder("XDG_DATA_HOME", ".local/share/"); }

std::string cacheFolder() { return desktopFolder("XDG_CACHE_HOME", ".cache/"); }

namespace {
// Whether folder is a folder of this user's that nobody else can reach;
// with close, one that is this user's but open to others is closed first.
FileResult privateToUs(const std::string& folder, bool close) {
  // The folder itself, not where a link of that name leads.
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return fail(errno);
  if (!S_ISDIR(st.st_mode)) return fail(ENOTDIR);
  if (st.st_uid != ::geteuid()) return FileResult{false, "it belongs to another user", 0};
  if ((st.st_mode & 077) != 0) {
    if (!close || ::chmod(path.c_str(), 0700) != 0)
      return FileResult{false, "others can reach it", 0};
  }
  return FileResult{true, {}};
}
}  // namespace

std::string ownPrivateFolder(std::string& why) {
  why.clear();
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    const std::string folder = withSlash(runtime);
    const FileResult r = privateToUs(folder, false);
    if (r) return folder;
    why = "$XDG_RUNTIME_DIR (" + folder + "): " + r.error + "; ";
  }
  const std::string cache = cacheFolder();
  FileResult r = ensurePrivateFolder(cache);
  if (r) r = privateToUs(cache, true);
  if (r) return cache;
  why += cache + ": " + r.error;
  return {};
}

std::string backupRoot(const std::string& dataFolder) {
  return dataFolder.empty() ? std::string() : joinPath(dataFolder, kBackupFolderName) + "/";
}

FileResult ensurePrivateFolder(const std::string& folder) {
  if (isDirectory(folder)) return FileResult{true, {}};
  if (exists(folder)) return fail(ENOTDIR);
  return makeDirectories(folder, 0700);
}

namespace {

constexpr std::string_view kTempPrefix = "trimora-";

std::string tempBase() {
  const char* tmp = std::getenv("TMPDIR");
  return (tmp && tmp[0] == '/') ? tmp : "/tmp";
}

// The process id in a TempFolder's name ("trimora-<id>-XXXXXX"); 0 when
// the name is not one.
long tempFolderOwner(std::string_view name) {
  if (name.substr(0, kTempPrefix.size()) != kTempPrefix) return 0;
  name.remove_prefix(kTempPrefix.size());
  long pid = 0;
  std::size_t i = 0;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 100000000)
    pid = pid * 10 + (name[i++] - '0');
  if (i == 0 || i >= name.size() || name[i] != '-' || name.size() - i - 1 != 6) return 0;
  return pid;
}

}  // namespace

TempFolder::TempFolder() {
  std::string tmpl =
      joinPath(tempBase(), std::string(kTempPrefix) + std::to_string(::getpid()) + "-XXXXXX");
  if (::mkdtemp(tmpl.data()) == nullptr) {
    error_ = std::strerror(errno);
    return;
  }
  path_ = withSlash(tmpl);
}

TempFolder::~TempFolder() {
  if (!path_.empty()) removeTree(path_);
}

FileResult TempFolder::clear() {
  if (path_.empty()) return FileResult{false, error_};
  std::vector<std::string> names;
  if (auto r = listDirectory(path_, names); !r) return r;
  FileResult result{true, {}};
  for (const auto& name : names)
    if (auto r = removeTree(path_ + name); !r && result) result = r;
  return result;
}

std::size_t removeStaleTempFolders() {
  const std::string base = withSlash(tempBase());
  std::vector<std::string> names;
  if (!listDirectory(base, names)) return 0;
  std::size_t removed = 0;
  for (const std::string& name : names) {
    const long pid = tempFolderOwner(name);
    if (pid <= 0) continue;
    struct stat st {};
    if (::lstat((base + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
      continue;
    // Alive, or someone else's process: left alone.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    if (removeTree(base + name)) ++removed;
  }
  return removed;
}

FileResult removeTree(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return errno == ENOENT ? FileResult{true, {}} : fail(errno);
  if (!S_ISDIR(st.st_mode)) return ::unlink(p.c_str()) == 0 ? FileResult{true, {}} : fail(errno);
  std::vector<std::string> names;
  if (auto r = listDirectory(p, names); !r) return r;
  FileResult result{true, {}};
  for (const auto& name : names)
    if (auto r = removeTree(p + "/" + name); !r && result) result = r;
  if (::rmdir(p.c_str()) != 0 && result) result = fail(errno);
  return result;
}

namespace {

FileResult done() { return FileResult{true, {}}; }

bool sameBytes(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 || sa.st_size != sb.st_size)
    return false;
  std::string da, db;
  return readFile(a, da) && readFile(b, db) && da == db;
}

// Moves the entry from to the place to (see moveFolderContents).
FileResult moveEntry(const std::string& from, const std::string& to) {
  struct stat src {};
  if (::lstat(from.c_str(), &src) != 0) return errno == ENOENT ? done() : fail(errno);
  struct stat dst {};
  const bool there = ::lstat(to.c_str(), &dst) == 0;

  if (S_ISLNK(src.st_mode)) {
    if (there) return done();  // a link of that name is there already: ours stays
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
    if (n < 0) return fail(errno);
    target.resize(static_cast<std::size_t>(n));
    // A relative link would lead elsewhere from its new folder (and
    // through the old one, which goes).
    if (!target.empty() && target.front() != '/')
      target = exists(from) ? canonicalPath(from) : absolutePath(target, parentPath(from));
    if (::symlink(target.c_str(), to.c_str()) != 0) return fail(errno);
    return ::unlink(from.c_str()) == 0 ? done() : fail(errno);
  }

  if (!there) {
    if (::rename(from.c_str(), to.c_str()) == 0) return done();
    if (errno != EXDEV) return fail(errno);
    if (S_ISDIR(src.st_mode)) {
      if (::mkdir(to.c_str(), src.st_mode & 07777) != 0) return fail(errno);
      // and merged below, entry by entry
    } else if (S_ISREG(src.st_mode)) {
      if (const int err = copyFile(from, parentPath(to), baseName(to), false)) return fail(err);
      return ::unlink(from.c_str()) == 0 ? done() : fail(errno);
    } else {
      return done();  // a device or pipe is no file of ours: left alone
    }
  } else if (S_ISREG(src.st_mode) && S_ISREG(dst.st_mode)) {
    // Moved before, the program stopped before the old one went; or two
    // different files, and then the old one stays.
    if (sameBytes(from, to)) return ::unlink(from.c_str()) == 0 ? done() : fail(errno);
    return done();
  } else if (!S_ISDIR(src.st_mode) || !S_ISDIR(dst.st_mode)) {
    return done();
  }

  std::vector<std::string> names;
  if (FileResult r = listDirectory(from, names); !r) return r;
  FileResult result = done();
  for (const std::string& name : names)
    if (FileResult r = moveEntry(joinPath(from, name), joinPath(to, name)); !r && result) result = r;
  // What stayed keeps the folder.
  if (::rmdir(from.c_str()) != 0 && errno != ENOTEMPTY && errno != EEXIST && result)
    result = fail(errno);
  return result;
}

}  // namespace

FileResult moveFolderContents(const std::string& from, const std::string& to) {
  if (!isDirectory(from) || isSameOrInside(from, to) || isSameOrInside(to, from)) return done();
  if (FileResult r = ensurePrivateFolder(to); !r) return r;
  return moveEntry(from, to);
}

}  // namespace trimora::platform
