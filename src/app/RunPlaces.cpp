#include "app/RunPlaces.h"

#include "platform/Paths.h"

namespace trimora {

bool RunPlaces::insideWebFolder(std::string_view path) const {
  return !canonicalWebFolder.empty() &&
         platform::isSameOrInsideAsWritten(platform::canonicalPath(path), canonicalWebFolder);
}

std::string RunPlaces::rowLabel(bool ofWebFolder, std::string_view relPath,
                                std::string_view name) const {
  if (!ofWebFolder) return std::string(relPath) + std::string(name) + "*";
  return webFolderName + "/" + std::string(relPath.empty() ? name : relPath);
}

}  // namespace trimora
