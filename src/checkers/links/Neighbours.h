#pragma once
// What the link checker needs of its neighbours (the run's scope, the row
// label the tag checker also uses), in the least form it needs.

#include <string>
#include <string_view>

#include "app/RunPlaces.h"
#include "settings/Settings.h"

namespace trimora::links {

// The scope radio buttons of the main window.
enum class Scope { None, File, Folder, WebFolder };
Scope scopeOf(RunScope scope);

// Label for cell 0 of a row: with the File or Folder scope and a page
// outside the web folder (its path does not hold the web folder's name),
// relative path + page name + "*"; with those scopes otherwise, and with
// the WebFolder scope, web folder name + "/" + relative path; "" with no
// scope.
std::string defineLogLine(Scope scope, std::string_view path, std::string_view relativePath,
                          std::string_view pageName, std::string_view webFolderName);

}  // namespace trimora::links
