#pragma once
// File operations of the duplicate-folder job: one folder listing with the
// facts the walks need, a copy that keeps dates and forks, and deletions
// that never follow a symbolic link. An error is an errno value, 0 for none.

#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace trimora::dup {

enum class EntryKind { File, Folder, Alias, Other };

struct Entry {
  std::string name;
  EntryKind kind = EntryKind::Other;
  std::time_t mtime = 0;  // modification time, whole seconds
  off_t size = 0;
  bool companion = false;  // an AppleDouble fork "._name" lies beside it
  dev_t dev = 0;
  ino_t ino = 0;
  bool hidden() const { return !name.empty() && name.front() == '.'; }
  bool isFolder() const { return kind == EntryKind::Folder; }
  bool isAlias() const { return kind == EntryKind::Alias; }
  bool isFile() const { return kind == EntryKind::File; }
};

// The entries of folder (no "." or ".."), in byte order of their names,
// each examined without following a link. Aliases are symbolic links;
// device files, sockets and pipes are Other. An AppleDouble companion
// "._name" of a file "name" in the same folder is that file's resource
// fork, not an entry of its own, and is left out (into companions when
// given). Returns the errno of opening the folder. With withTimes false,
// files get no time or size (walks that only need kinds save a system call
// per file); folders always get their device and inode.
int listFolder(const std::string& folder, std::vector<Entry>& out, bool withTimes = true,
               std::vector<Entry>* companions = nullptr);

// The entry at path, examined without following a link; false when none.
bool statEntry(const std::string& path, Entry& out);

// True when the file at path starts with the AppleDouble magic number.
bool isAppleDoubleFile(const std::string& path);

// Copies the file src into dstFolder under name: data, permissions,
// access and modification times, the user attributes (the resource fork
// and label among them) and an AppleDouble companion. The copy is written
// beside its final place and renamed over it, so a failed copy leaves what
// was there before.
// companion false: the caller knows src has no AppleDouble companion.
// modified not 0: the copy bears that modification time instead of src's,
// set before it takes its place.
int copyFile(const std::string& src, const std::string& dstFolder, const std::string& name,
             bool companion = true, std::time_t modified = 0);

// A temporary copy of this job's own ("dot" name), left behind when a job
// was killed while copying.
bool isOwnTemporary(std::string_view name);

// Sets the modification time (whole seconds) and keeps the access time.
int setModificationTime(const std::string& path, std::time_t when);

// Creates one folder (mode 0755 less the umask). An existing folder is no
// error.
int createFolder(const std::string& path);

// Removes a file or a symbolic link (never its target), with its
// AppleDouble companion.
int removeFile(const std::string& path, bool companion = true);
// Removes an empty folder.
int removeEmptyFolder(const std::string& path);
// Gives the owner write permission on a real file or folder ("unlock"),
// and a folder also read and search permission, so it can be emptied.
void unlock(const std::string& path);

// Renames within one folder. Refuses (EEXIST) to replace another entry,
// except one that differs from the new name only in letter case and is the
// same entry (a case-only rename).
int renameEntry(const std::string& folder, const std::string& from, const std::string& to);

// A name the job may delete below a folder it owns: not empty, not "." or
// "..", holding no "/".
bool isSingleName(std::string_view name);

std::string errorText(int error);

}  // namespace trimora::dup
