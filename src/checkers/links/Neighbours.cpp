/*
 * Translates the run's scope into the link checker's own enum and leaves the wording of row labels
 * to rowLabel.
 */
#include "checkers/links/Neighbours.h"

#include "platform/Files.h"
#include "text/Text.h"

namespace trimora::links {


Scope scopeOf(RunScope scope) {
  switch (scope) {
    case RunScope::File: return Scope::File;
    case RunScope::Folder: return Scope::Folder;
    case RunScope::WebFolder: return Scope::WebFolder;
  }
  // A value outside the three cases counts as the whole web folder.
  return Scope::WebFolder;
}

std::string defineLogLine(Scope scope, bool inside, std::string_view relativePath,
                          std::string_view pageName, std::string_view webFolderName) {
  // scopeOf never returns None, so only a caller passing it directly gets the empty label.
  if (scope == Scope::None) return {};
  return rowLabel(webFolderName, inside, relativePath, pageName);
}

}  // namespace trimora::links
