/*
 * Turns paths into the canonical forms a run compares and works out the name each item gets in the
 * duplicate. Folders carry one "/" at the end and items none, so plain text comparison decides
 * what lies where. DuplicateNames settles which item of one folder gets a name once white space is
 * trimmed; WalkDuplicateNames keeps such a set per depth for a walk, and nameTakenInDuplicate
 * builds them on demand for a single path. Nothing here writes to disk.
 */
#include "processing/RunPaths.h"

#include "platform/Files.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "text/Text.h"

namespace trimora::RunPaths {

// An empty path also becomes "/", the root, so a caller for which empty means "none" has to test
// for it first. "a//" gives "a/".
std::string asFolder(std::string_view path) {
  std::string out(path);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  if (out != "/") out.push_back('/');
  return out;
}

std::string canonicalFolder(const std::string& path) {
  if (!platform::isDirectory(path)) return {};
  return asFolder(platform::canonicalPath(path));
}

std::string canonicalItem(const std::string& path) {
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // "/w/a/" is cut to "/w/a" and split into "/w" and "a"; for "/a" the slash is at 0, so the
  // folder is the root itself. A path without "/" has no folder to resolve and gives "".
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return {};
  const std::string folder = canonicalFolder(slash == 0 ? "/" : p.substr(0, slash));
  if (folder.empty()) return {};
  return folder + p.substr(slash + 1);
}

std::string relativeTo(std::string_view item, std::string_view folder) {
  const std::string top = asFolder(folder);
  // The size test also catches the folder itself, which has no part below itself. With folder
  // "/w/site", item "/w/site/img/a.png" gives "img/a.png".
  if (!platform::isSameOrInsideAsWritten(item, top) || item.size() <= top.size()) return {};
  std::string rel(item.substr(top.size()));
  while (!rel.empty() && rel.back() == '/') rel.pop_back();
  return rel;
}

namespace {
// Whether the name loses white space at its ends in the duplicate (a name
// of white space only keeps it).
bool trimmed(std::string_view name) {
  const std::string_view t = text::trim(name);
  return !t.empty() && t.size() != name.size();
}
}  // namespace

std::string duplicateName(std::string_view name) {
  std::string_view t = text::trim(name);
  return std::string(t.empty() ? name : t);
}

void DuplicateNames::claim(const std::string& name) {
  // try_emplace keeps the first claim, which is why the items must come in byte order: of " a" and
  // "a ", the blank sorts first and " a" gets "a".
  if (trimmed(name)) claims_.try_emplace(duplicateName(name), name);
}

void DuplicateNames::settle(const std::string& name) {
  if (trimmed(name)) return;
  // An emptied claim matches no item, because a name that gets trimmed is never empty. With "a"
  // present, both " a" and "a " therefore get no name.
  if (auto it = claims_.find(name); it != claims_.end()) it->second.clear();
}

std::string DuplicateNames::of(std::string_view name) const {
  if (!trimmed(name)) return std::string(name);
  const std::string t = duplicateName(name);
  const auto it = claims_.find(t);
  return it != claims_.end() && it->second == name ? t : std::string();
}

std::string WalkDuplicateNames::of(const platform::WalkItem& item) {
  const std::string& name = item.entry.name;
  if (!trimmed(name)) return name;
  if (levels_.size() <= item.depth) levels_.resize(item.depth + 1);
  Level& level = levels_[item.depth];
  // The names are gathered again only when the walk enters another folder at this depth; siblings
  // reuse them.
  if (level.folder != item.folder) {
    level.folder = item.folder;
    level.names.assign(item.siblings);
  }
  return level.names.of(name);
}

std::string duplicateRelPath(std::string_view relPath) {
  std::string out;
  out.reserve(relPath.size());
  std::size_t start = 0;
  while (start <= relPath.size()) {
    std::size_t end = relPath.find('/', start);
    if (end == std::string_view::npos) end = relPath.size();
    if (!out.empty()) out.push_back('/');
    out += duplicateName(relPath.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool nameTakenInDuplicate(const std::string& folder, std::string_view relPath) {
  std::string at = asFolder(folder);
  std::size_t start = 0;
  while (start < relPath.size()) {
    std::size_t end = relPath.find('/', start);
    if (end == std::string_view::npos) end = relPath.size();
    const std::string_view part = relPath.substr(start, end - start);
    // Only a component that loses white space can be refused, so other folders are not listed at
    // all. The path goes on with the names as written, since it is the original tree that is read.
    if (trimmed(part)) {
      const DuplicateNames names(platform::listFolder(at, platform::ListDetail::Kinds).entries);
      if (names.of(part).empty()) return true;
    }
    at.append(part).push_back('/');
    start = end + 1;
  }
  return false;
}

std::string duplicateTop(const std::string& outputPath, std::string_view webFolderName,
                         bool capitals) {
  const std::string name = duplicateName(webFolderName);
  const std::string folder = asFolder(outputPath);
  const std::string wanted = capitals ? text::toUpperAscii(name) : name;
  // The exact name wins over children that differ in letter case. With capitals, "site" looks for
  // "SITE" first, then accepts an existing "Site"; the path is returned even when no such folder
  // exists yet.
  if (platform::isDirectory(folder + wanted)) return folder + wanted + "/";
  for (const platform::FolderEntry& e : platform::listFolder(folder, platform::ListDetail::Kinds).entries)
    if (text::equalsCI(e.name, name) && platform::isDirectory(folder + e.name))
      return folder + e.name + "/";
  return folder + wanted + "/";
}

bool passesNameRules(std::string_view name, bool notOptimizeFiles) {
  if (name.empty() || name.front() == '.') return false;
  if (notOptimizeFiles) {
    if (name.front() == '_' && !text::contains(name, ".jp")) return false;
    if (name.front() == '-') return false;
  }
  // "/" is the separator; ":" is an ordinary character of a Linux name.
  return name.find('/') == std::string_view::npos;
}

bool meetsWebFolder(std::string_view folder, std::string_view webFolder) {
  return !webFolder.empty() && (platform::isSameOrInside(folder, webFolder) ||
                                platform::isSameOrInside(webFolder, folder));
}

}  // namespace trimora::RunPaths
