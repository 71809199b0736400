#pragma once
// Path rules of a processing run: the canonical forms by which the run
// tells which web folder owns an item (never by searching for a folder's
// name), the
// relative path of an item, the names the duplicate gets, and the name
// tests every walk applies.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/TreeWalk.h"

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

// The names one folder's items get in the duplicate. Items whose names
// differ only in white space at their ends meet there under one name: the
// item whose name needs no trimming keeps it; of several that all lose
// white space, the first in byte order. The others get no name in the
// duplicate: nothing of theirs is written, copied or kept there, so no
// item of the duplicate is ever replaced or deleted for them.
class DuplicateNames {
 public:
  DuplicateNames() = default;
  // items: one folder's items (anything with a `name`), in byte order.
  template <typename Items>
  explicit DuplicateNames(const Items& items) {
    assign(items);
  }
  template <typename Items>
  void assign(const Items& items) {
    claims_.clear();
    for (const auto& item : items) claim(item.name);
    if (claims_.empty()) return;
    for (const auto& item : items) settle(item.name);
  }
  // The name the item of that name gets in the duplicate; "" for none.
  std::string of(std::string_view name) const;
  // Whether any of the items loses white space in the duplicate.
  bool anyTrimmed() const { return !claims_.empty(); }

 private:
  void claim(const std::string& name);
  void settle(const std::string& name);
  // trimmed name -> the item that gets it; "" when an item bears it as it is
  std::unordered_map<std::string, std::string> claims_;
};

// DuplicateNames for the items a depth-first platform::walkTree visits,
// one folder's names kept for each depth.
class WalkDuplicateNames {
 public:
  std::string of(const platform::WalkItem& item);

 private:
  struct Level {
    std::string folder;
    DuplicateNames names;
  };
  std::vector<Level> levels_;
};

// True when an item of relPath (as written, below folder), or a folder on
// its way, gets no name in the duplicate (DuplicateNames): another item
// has that name there.
bool nameTakenInDuplicate(const std::string& folder, std::string_view relPath);

// The duplicate of a web folder inside the output folder: an existing
// child named like the web folder in any letter case, else the name itself
// (in capitals when asked for). Ends with "/".
std::string duplicateTop(const std::string& outputPath, std::string_view webFolderName,
                         bool capitals);

// The name rules of the walks: false for a name beginning with "."; with
// notOptimizeFiles for one beginning with "-", or with "_" unless it holds
// ".jp"; and for a name holding the separator "/".
bool passesNameRules(std::string_view name, bool notOptimizeFiles);

// True when folder is the web folder at webFolder, or holds or lies inside
// it; an empty webFolder meets nothing.
bool meetsWebFolder(std::string_view folder, std::string_view webFolder);

}  // namespace trimora::RunPaths
