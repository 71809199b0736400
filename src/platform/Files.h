#pragma once
// Whole-file reading and writing. Files the program owns are written to a
// temporary file in the same folder and renamed into place, so a failed
// write leaves the old file as it was.

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace trimora::platform {

struct FileResult {
  bool ok = false;
  std::string error;  // strerror-style reason when !ok
  int code = 0;       // the errno value when !ok (0 when the program gave the reason)
  bool notPlain = false;  // refused for what it is (a pipe, a socket, a device), not for a fault
  explicit operator bool() const { return ok; }
  // The disk (or the user's share of it) has no room left.
  bool diskFull() const;
};

bool exists(const std::string& path);
bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);

// Opens path for reading, never waiting: what is no plain file (a named
// pipe, a socket, a device, a folder) is refused before it is opened, with
// the reason, and so is one put in the file's place meanwhile. Links are
// followed unless followLinks is false (then a link is refused too). On
// success fd is the open file, for the caller to close, and st says what
// it is. Every read of a file of a web folder or a duplicate opens it here.
FileResult openForReading(const std::string& path, int& fd, struct stat& st,
                          bool followLinks = true);

// Whether path (its links followed) leads to a plain file, without opening
// it; the reason openForReading would give when it does not.
FileResult plainFileAt(const std::string& path);

// The whole file at path (opened by openForReading).
FileResult readFile(const std::string& path, std::string& out);
// Synced: the data reaches the disk before the rename (the program's own
// files). Unsynced: the data is sent on its way to the disk as the file
// takes its name, without waiting for it, for the many files of a
// duplicate folder, which can always be made again from the web folder.
enum class Durability { Synced, Unsynced };

// The changes of folders (a name made, a rename) that threads writing many
// files into the same folders make one at a time. The file system makes
// them one at a time anyway, each holding its folder, and a thread that
// waits for a folder there spins on its processor, which with a worker per
// processor costs a run a fifth of its time; waiting here sleeps instead.
// Folders are told apart by their paths; two folders may share a lock.
//
// A file replaced by another is let go of here too, on a few threads of
// their own: giving a file's room back can wait for the disk (a disk
// mounted to be told of every block freed waits as long as writing it),
// which the threads writing need not do. Going, it lets go of what is left.
class FolderChanges {
 public:
  FolderChanges();
  ~FolderChanges();
  FolderChanges(const FolderChanges&) = delete;
  FolderChanges& operator=(const FolderChanges&) = delete;

  std::mutex& of(std::string_view folder);
  // Closes fd, on the threads of their own unless a few are waiting there.
  void closeLater(int fd);

 private:
  struct Closer;
  std::array<std::mutex, 16> locks_;
  std::mutex closerMade_;
  std::unique_ptr<Closer> closer_;
};

// Writes data to path through a temporary sibling and rename(2); keeps the
// mode of an existing file (new files get 0644 less the umask). With
// oneAtATime, the changes of path's folder wait there for each other.
FileResult writeFileAtomic(const std::string& path, std::string_view data,
                           Durability durability = Durability::Synced,
                           FolderChanges* oneAtATime = nullptr);
// Appends data to the file at path (made with mode 0600 when missing), its
// links followed, so a link stays a link and the cost is the data's, not
// the file's; a failed write cuts the file back to its old length.
// Refused (notPlain) for anything that is no plain file.
FileResult appendFile(const std::string& path, std::string_view data);
// Opens a new, empty file in the folder of path under a temporary name of
// the program's own: short and of one length whatever the length of
// path's own name, so that a file of the longest name the system allows
// can be replaced too, and beginning with "." so that no walk takes it for
// a file of the site. Returns its descriptor, or -1 with errno set;
// tmpPath is its path.
int openTemporaryBeside(const std::string& path, std::string& tmpPath, unsigned mode = 0600);
// Whether name is one of those temporary names (one a program killed
// while it wrote left behind).
bool isOwnTemporary(std::string_view name);

// Whether the file at path (its links followed) is locked: its owner may
// not write it (the Mac's locked flag, which binds root too), or this user
// may not. False for a path that leads nowhere.
bool isLocked(const std::string& path);

// What overwriteFile may write.
struct OverwriteRules {
  bool missingOk = false;  // a missing file is made anew, in a folder that exists
  std::string within;      // when set: the file written must lie inside it, links resolved
};

// The writer of a file the user points at (a page saved from the code
// editor, a page whose returns are restored, a log saved under a name of
// the user's). The file path leads to, its links followed, is replaced
// like writeFileAtomic (synced) would, keeping its owner, group, mode and
// user attributes (its label): a link stays a link and its target gets the
// data, and a failed write leaves the old file as it was. Where the owner
// cannot be kept (another user's file this user may write) or the folder
// takes no new file, the file is written in place: room is asked for
// first, and a failure after the first byte is reported as leaving the
// file incomplete. Nothing is written, and the reason returned, for a
// locked file, a folder or anything else that is no file, a link that
// leads to no file, a missing file unless missingOk, and a file that lies
// outside rules.within.
FileResult overwriteFile(const std::string& path, std::string_view data,
                         const OverwriteRules& rules = {});

// Renames from to to, never replacing what is already at to (EEXIST), in
// one step where the file system allows it (renameat2 RENAME_NOREPLACE).
// A rename that changes only the letter case goes through a temporary
// name, for a file system that ignores letter case (both names are then
// one entry).
FileResult renameNoReplace(const std::string& from, const std::string& to);
// The folders a run has found to lie inside the folder it writes in, so
// that each of its many files costs one look at its folder rather than the
// resolution of every part of the folder's path: a folder counts as found
// while its path still leads to that same folder (device and inode). For
// use from several threads at once.
class FoldersWithin {
 public:
  // Whether folder (as written) is the one found inside root before.
  bool known(const std::string& root, const std::string& folder);
  // Notes that folder lies inside root, as it is now.
  void add(const std::string& root, const std::string& folder);
  // How the run's writes change the folders, one at a time.
  FolderChanges& changes() { return changes_; }

 private:
  FolderChanges changes_;
  struct Identity {
    std::uint64_t device = 0, inode = 0;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Identity> found_;  // root "\0" folder
};

// The one writer of the duplicate web folder and the backup folder: writes
// data to path like writeFileAtomic (unsynced), making the folders on the
// way when they are missing, with one more try after a short pause.
// Nothing is written where path, with its links resolved, would lie
// outside root, nor where a file holds exactly data already (holdsExactly):
// a run over a site that did not change replaces nothing. With found, a
// folder found inside root before is not resolved again.
FileResult writeFileWithin(const std::string& root, const std::string& path,
                           std::string_view data, FoldersWithin* found = nullptr);
// Whether path is a plain file of this user's, of no other name, that holds
// exactly data.
bool holdsExactly(const std::string& path, std::string_view data);
// Makes the folder that is to hold path, refused as writeFileWithin refuses.
FileResult makeFolderWithin(const std::string& root, const std::string& path,
                            FoldersWithin* found = nullptr);

// Names in a folder, without "." and "..", in the order the system gives.
FileResult listDirectory(const std::string& path, std::vector<std::string>& names);
// Creates the folder and any missing parents with the given mode.
FileResult makeDirectories(const std::string& path, unsigned mode = 0755);
// A folder of the program's own at path (the duplicate's, the backup's),
// made when missing; its parent must exist. A folder there is kept. A
// symbolic link there is removed first, never followed, so that nothing
// meant for path is written where the link leads; anything else in the
// way is an error (ENOTDIR, as makeDirectories says).
FileResult makeRealFolder(const std::string& path, unsigned mode = 0755);

// Path helpers on "/"-separated paths.
std::string joinPath(std::string_view folder, std::string_view name);
std::string baseName(std::string_view path);    // last component, trailing "/" ignored
std::string parentPath(std::string_view path);  // without trailing "/"; "" for a bare name

}  // namespace trimora::platform
