#pragma once
// The items of a folder as every walk of the program sees them: in byte
// order of their names, each examined without following a link, so a link
// to a folder is an item of its own and never a way into that folder.

#include <cstdint>
#include <ctime>
#include <functional>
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
  // errno of the first item that was listed but could not be examined (a
  // flaky disk, a folder that may be read but not searched), or of a read
  // that failed part way; such items are left out, so the entries are not
  // all the folder holds.
  int itemError = 0;
  std::vector<FolderEntry> entries;
  bool ok() const { return error == 0; }
  bool complete() const { return error == 0 && itemError == 0; }
  std::string errorText() const;  // of error, else of itemError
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

// For tests, which run as root and so cannot make a folder unreadable: while
// set, listFolder asks it before it opens a folder (given the folder's path
// with one "/" at its end) and before it examines an item (the folder's
// path, "/" and the item's name, no "/" after it); an errno it returns is
// the failure of that step, 0 lets the step go on. For the whole process;
// an empty function removes it.
using ListingFault = std::function<int(const std::string& path)>;
void setListingFault(ListingFault fault);

}  // namespace trimora::platform
