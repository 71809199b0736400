#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace trimora::platform {

namespace {
FileResult fail(int err) { return FileResult{false, std::strerror(err)}; }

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

TempFolder::TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp && tmp[0] == '/') ? tmp : "/tmp";
  std::string tmpl = joinPath(base, "trimora-XXXXXX");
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
