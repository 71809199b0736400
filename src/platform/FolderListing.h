#pragma once
// The items of a folder as every walk of the program sees them: in byte
// order of their names, each examined without following a link, so a link
// to a folder is an item of its own and never a way into that folder.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace trimora::platform {

enum class EntryKind { File, Folder, Link, Other };

struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::Other;  // Other: device files, sockets, pipes
  std::uint64_t size = 0;             // data length
  std::time_t modified = 0;           // whole seconds
  std::time_t accessed = 0;
  std::uint64_t device = 0, inode = 0;

  bool isFile() const { return kind == EntryKind::File; }
  bool isFolder() const { return kind == EntryKind::Folder; }  // a real folder, not a link to one
  bool isLink() const { return kind == EntryKind::Link; }
  bool hidden() const { return !name.empty() && name.front() == '.'; }
};

struct FolderListing {
  int error = 0;  // errno of reading the folder; 0 when it was read
  std::vector<FolderEntry> entries;
  bool ok() const { return error == 0; }
  std::string errorText() const;
};

// Full: every item is examined (size, dates, device, inode). Kinds: plain
// files and links get only their kind and inode, from the folder itself,
// which saves a system call per file for walks that need no more; folders
// are always examined.
enum class ListDetail { Full, Kinds };

// The items of folder without "." and ".."; an item that vanishes while the
// folder is read is left out.
FolderListing listFolder(const std::string& folder, ListDetail detail = ListDetail::Full);

// The item at path, examined without following a link; false when none.
bool statEntry(const std::string& path, FolderEntry& out);

// True when the folder holds at least one item (hidden ones included).
bool folderHasItems(const std::string& folder);

}  // namespace trimora::platform
