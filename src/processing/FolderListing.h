#pragma once
// The items of a folder as the walks see them: sorted by name, links taken
// as themselves (a link to a folder is an item of its own, never entered).

#include <cstdint>
#include <string>
#include <vector>

namespace trimora {

struct FolderEntry {
  std::string name;
  bool isFolder = false;  // a real folder, not a link to one
  bool isLink = false;
  bool isFile = false;    // a plain file
  std::uint64_t size = 0;
  std::uint64_t device = 0, inode = 0;
};

// The folder's items; ok false when it cannot be read (error says why).
struct FolderListing {
  bool ok = false;
  std::string error;
  std::vector<FolderEntry> entries;
};

FolderListing listFolder(const std::string& folder);
// True when the folder holds at least one item (hidden ones included).
bool folderHasItems(const std::string& folder);

}  // namespace trimora
