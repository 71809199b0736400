#pragma once
// File operations of the duplicate-folder job: the folder listing with each
// file's resource fork, the copy that keeps dates and forks, and deletions
// that never follow a symbolic link. An error is an errno value, 0 for none.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileCopy.h"
#include "platform/FolderListing.h"
#include "platform/ResourceFork.h"

namespace trimora::dup {

// An item of a folder, and for a file whether an AppleDouble companion
// "._name" (its resource fork) lies beside it.
struct Entry : platform::FolderEntry {
  bool companion = false;
};

// Whether the file item "._name" among siblings (one folder's items in
// name order) is the companion of the file "name" there: it holds
// AppleDouble data and "name" is no companion itself. folder ends with "/".
bool isCompanion(const std::string& folder, const platform::FolderEntry& item,
                 const std::vector<platform::FolderEntry>& siblings);
// Whether the file item has such a companion among siblings.
bool hasCompanion(const std::string& folder, const platform::FolderEntry& item,
                  const std::vector<platform::FolderEntry>& siblings);

// The entries of folder as platform::listFolder gives them, each file's
// companion left out of them (into companions when given) and marked on
// its file. Returns the errno of reading the folder, or of an item that
// could not be examined: then out holds the items that could, which are
// not all the folder holds. With withTimes false, files and links get only
// their kind.
int listFolder(const std::string& folder, std::vector<Entry>& out, bool withTimes = true,
               std::vector<Entry>* companions = nullptr);

// The entry at path, examined without following a link; false when none.
bool statEntry(const std::string& path, Entry& out);

// The copy of a file and the temporary names of copies (platform/FileCopy).
using platform::copyFile;
using platform::isAppleDoubleFile;
using platform::isOwnTemporary;

// Sets the modification time (whole seconds) and keeps the access time.
int setModificationTime(const std::string& path, std::time_t when);

// Holds the folder at path of the tree below root (the output folder, the
// backup folder), as platform::holdFolderWithin holds it: what the job
// writes or deletes there stays in it. With make, missing folders are made
// (mode 0755 less the umask) and a symbolic link in the place of one is
// replaced; without, each must be there. errno, or 0.
int holdWithin(const std::string& root, const std::string& path, bool make,
               platform::HeldFolder& out);

// Removes a file or a symbolic link (never its target) of folder, with its
// AppleDouble companion.
int removeFile(const platform::HeldFolder& folder, const std::string& name, bool companion = true);
// The same for the item at path, in its folder as it is (a folder of the
// program's own data, which may be a link).
int removeFile(const std::string& path, bool companion = true);
// Removes an empty folder of folder.
int removeEmptyFolder(const platform::HeldFolder& folder, const std::string& name);
// Gives the owner write permission on a real file or folder ("unlock"),
// and a folder also read and search permission, so it can be emptied.
void unlock(const std::string& path);

// Renames within one folder. Refuses (EEXIST) to replace another entry,
// except one that differs from the new name only in letter case and is the
// same entry (a case-only rename).
int renameEntry(const platform::HeldFolder& folder, const std::string& from, const std::string& to);
int renameEntry(const std::string& folder, const std::string& from, const std::string& to);

// A name the job may delete below a folder it owns: not empty, not "." or
// "..", holding no "/".
bool isSingleName(std::string_view name);

std::string errorText(int error);

}  // namespace trimora::dup
