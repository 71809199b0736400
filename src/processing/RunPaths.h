#pragma once
// Path rules of a processing run: the canonical forms by which the run
// tells which web folder owns an item (never by searching for a folder's
// name), the
// relative path of an item, the names the duplicate gets, and the name
// tests every walk applies.

#include <string>
#include <string_view>

namespace trimora::RunPaths {

// The path with exactly one "/" at its end.
std::string asFolder(std::string_view path);
// The canonical form of a folder ("/" at the end); "" when it does not exist.
std::string canonicalFolder(const std::string& path);
// The canonical form of an item: its folder resolved, its own name kept
// (a symbolic link stays the link). "" when its folder does not exist.
std::string canonicalItem(const std::string& path);
// The part of item (canonical) below folder (canonical), "" when it is not
// inside.
std::string relativeTo(std::string_view item, std::string_view folder);

// The name an item gets in the duplicate: without leading and trailing
// white space. A relative path gets this for every component.
std::string duplicateName(std::string_view name);
std::string duplicateRelPath(std::string_view relPath);
// True when an item of relPath (as written, below folder) loses blanks at
// its ends in the duplicate while an item of the name it would get stands
// beside it: the duplicate's item of that name belongs to the other one.
bool nameTakenInDuplicate(const std::string& folder, std::string_view relPath);

// The duplicate of a web folder inside the output folder: an existing
// child named like the web folder in any letter case, else the name itself
// (in capitals when asked for). Ends with "/".
std::string duplicateTop(const std::string& outputPath, std::string_view webFolderName,
                         bool capitals);

// A JPEG or PNG by its name (backslashes ignored, letter case ignored).
bool isImageName(std::string_view name);

// The name rules of the walks: false for a name beginning with "."; with
// notOptimizeFiles for one beginning with "-", or with "_" unless it holds
// ".jp"; and for a name holding the separator "/".
bool passesNameRules(std::string_view name, bool notOptimizeFiles);

}  // namespace trimora::RunPaths
