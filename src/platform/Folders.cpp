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

std::string preferencesFolder() {
  // Relative values of the variable are to be ignored.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    return joinPath(withSlash(xdg), "Trimora/");
  std::string home = homeFolder();
  if (home.empty()) home = "/";
  return joinPath(withSlash(home), ".config/Trimora/");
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

}  // namespace trimora::platform
