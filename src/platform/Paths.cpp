/*
 * Turns paths into comparable text and answers questions about sameness and nesting on it. The
 * comparisons that resolve links first bring both sides into canonical form and then compare
 * strings, while the as-written variant skips that step and touches no file system. Trailing
 * slashes are cut before comparing, except for the root.
 */
#include "platform/Paths.h"

#include "text/Text.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace trimora::platform {
namespace fs = std::filesystem;

std::string canonicalPath(std::string_view path) {
  if (path.empty()) return {};
  std::error_code ec;
  fs::path p{std::string(path)};
  if (p.is_relative()) {
    fs::path base = fs::current_path(ec);
    if (!ec) p = base / p;
    // Without a working folder the path stays relative, and the error must not pass for one of the
    // resolving step.
    ec.clear();
  }
  fs::path resolved = fs::weakly_canonical(p, ec);
  // A folder that cannot be examined (no permission) still compares by its
  // written form rather than failing.
  if (ec) resolved = p.lexically_normal();
  std::string out = resolved.string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string absolutePath(std::string_view path, std::string_view base) {
  fs::path p{std::string(path)};
  if (p.is_relative()) p = fs::path{std::string(base)} / p;
  // Folding "/a/b/.." leaves "/a/", so the slash is cut afterwards.
  std::string out = p.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string workingFolder() {
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  return ec || here.empty() ? std::string("/") : here.string();
}

bool isSamePath(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  return canonicalPath(a) == canonicalPath(b);
}

bool isSameOrInside(std::string_view path, std::string_view folder) {
  if (path.empty() || folder.empty()) return false;
  return isSameOrInsideAsWritten(canonicalPath(path), canonicalPath(folder));
}

bool isSameOrInsideAsWritten(std::string_view p, std::string_view f) {
  if (p.empty() || f.empty()) return false;
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  while (f.size() > 1 && f.back() == '/') f.remove_suffix(1);
  if (p == f) return true;
  // The root already ends in the separator that the test below looks for after the folder's name.
  if (f == "/") return p.size() > 1 && p.front() == '/';
  // For the folder "/x/y", "/x/y/z" has "/" at position 4 and is inside; "/x/yz" has "z" there and
  // is not.
  return p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/';
}

bool onSameFileSystem(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

std::string percentEncodedPath(std::string_view path) { return text::percentEncoded(path, "/"); }

}  // namespace trimora::platform
