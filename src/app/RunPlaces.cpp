#include "app/RunPlaces.h"

#include "platform/Paths.h"

namespace trimora {

bool RunPlaces::insideWebFolder(std::string_view path) const {
  return !canonicalWebFolder.empty() &&
         platform::isSameOrInsideAsWritten(platform::canonicalPath(path), canonicalWebFolder);
}

}  // namespace trimora
