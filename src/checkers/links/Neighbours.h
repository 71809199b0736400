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

// Label for cell 0 of a row, as every row of a run names its page
// (trimora::rowLabel; inside: its path lies in the web folder, links
// resolved); "" with no scope.
std::string defineLogLine(Scope scope, bool inside, std::string_view relativePath,
                          std::string_view pageName, std::string_view webFolderName);

}  // namespace trimora::links
