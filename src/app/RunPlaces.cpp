/*
 * Turns a file's path below the web folder into its place in the duplicate and into the label of
 * its row. The free functions work from plain arguments, and RunPlaces hands its own fields to
 * them. Without a DuplicateFolders the top folder and the path are simply joined; with one, its
 * lookup decides.
 */
#include "app/RunPlaces.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace trimora {

bool RunPlaces::insideWebFolder(std::string_view path) const {
  return !canonicalWebFolder.empty() &&
         platform::isSameOrInsideAsWritten(platform::canonicalPath(path), canonicalWebFolder);
}

std::string inDuplicate(std::string_view top, const DuplicateFolders* folders,
                        std::string_view relPath) {
  if (top.empty()) return {};
  // For "sub/a.html" folderOf gets "sub/" and "a.html" is appended as written; a name without a
  // slash lies directly in top and needs no lookup.
  const std::size_t slash = relPath.rfind('/');
  if (!folders || slash == std::string_view::npos) return std::string(top) + std::string(relPath);
  return folders->folderOf(relPath.substr(0, slash + 1)) + std::string(relPath.substr(slash + 1));
}

std::string counterpartIn(std::string_view top, const DuplicateFolders* folders,
                          std::string_view relPath) {
  if (top.empty()) return {};
  if (!folders) return std::string(top) + std::string(relPath);
  return folders->itemOf(relPath);
}

void takeOwnNameIn(const platform::HeldFolder& folder, const DuplicateFolders* folders,
                   std::string_view relPath) {
  if (!folders || !folder.ok()) return;
  const std::string own = platform::baseName(relPath);
  const std::string there = platform::baseName(folders->itemOf(relPath));
  // Renamed, never replacing: where the rename cannot be made the copy of
  // the file's own name is written beside it, as before.
  if (!there.empty() && there != own) (void)platform::renameIn(folder, there, own);
}

bool RunPlaces::ofWebFolder(std::string_view path, std::string_view relPath) const {
  // An empty relPath is not refused in a WebFolder run; the path itself then decides.
  return (scope == RunScope::WebFolder && !relPath.empty()) || insideWebFolder(path);
}

bool RunPlaces::keepsReferenceCopy(std::string_view relPath) const {
  if (relPath.empty() || !relPath.starts_with(walkTop)) return false;
  const std::string_view below = relPath.substr(walkTop.size());
  // With walkTop "a/" and totalLevels 1, "a/b/c.html" is at level 2 and kept, while "a/b/c/d.html"
  // is at level 3 and not.
  const long long level = static_cast<long long>(std::count(below.begin(), below.end(), '/')) + 1;
  return level <= static_cast<long long>(totalLevels) + 1;
}

std::string rowLabel(std::string_view webFolderName, bool ofWebFolder, std::string_view relPath,
                     std::string_view name) {
  if (!ofWebFolder) return std::string(relPath) + std::string(name) + "*";
  return std::string(webFolderName) + "/" + std::string(relPath.empty() ? name : relPath);
}

std::string RunPlaces::rowLabel(bool ofWebFolder, std::string_view relPath,
                                std::string_view name) const {
  // The qualifier is needed: inside the class the plain name finds this member, which hides the
  // free function.
  return trimora::rowLabel(webFolderName, ofWebFolder, relPath, name);
}

}  // namespace trimora
