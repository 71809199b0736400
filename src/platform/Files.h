#pragma once
// Whole-file reading and writing. Files the program owns are written to a
// temporary file in the same folder and renamed into place, so a failed
// write leaves the old file as it was.

#include <sys/stat.h>

#include <array>
#include <ctime>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace trimora::platform {

class FoldersWithin;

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

// A folder held open: what is made in it lands in that folder, whatever is
// put in its place (a symbolic link among them) after it was found. Every
// writer of the duplicate and the backup writes through one, found below
// the tree's top without following a link (holdFolderWithin).
class HeldFolder {
 public:
  HeldFolder() = default;
  // Takes fd (a descriptor of the folder at path) to close when it goes.
  HeldFolder(int fd, std::string path);
  ~HeldFolder();
  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The folder's path as it was found, ending with "/" (for messages, and
  // for the changes of a folder made one at a time).
  const std::string& path() const { return path_; }
  // A path of the item name in this folder that leads there through the
  // held folder itself (by /proc/self/fd), for code that takes a path.
  std::string through(std::string_view name) const;

 private:
  int fd_ = -1;
  std::string path_;
};

// The folder at path, its links followed (a folder the user or the program
// names, which may be a link).
FileResult holdFolder(const std::string& path, HeldFolder& out);

// What becomes of the folders on the way to a folder held within a tree.
enum class OnTheWay {
  Found,        // each must be there, a real folder
  MadeMissing,  // missing ones are made (mode 0755 less the umask)
  MadeReal,     // missing ones are made and a link in the place of one is
                // replaced by a folder, never followed: the trees the
                // program owns hold folders of its own only
};
// Holds folder, which is root or lies below it as written (or below root's
// canonical form), reaching it from root without following a link:
// nothing held so lies outside root, whatever links stand in the tree.
// root itself may be reached through links, and is made when missing
// unless onTheWay is Found. With found, root is opened once for all the
// writes of a run.
FileResult holdFolderWithin(const std::string& root, std::string_view folder, OnTheWay onTheWay,
                            HeldFolder& out, FoldersWithin* found = nullptr);
// Holds the folder name in parent, as holdFolderWithin holds each folder
// on its way.
FileResult holdChild(const HeldFolder& parent, std::string_view name, OnTheWay onTheWay,
                     HeldFolder& out);

// How writeFileIn writes.
struct WriteIn {
  Durability durability = Durability::Unsynced;
  FolderChanges* oneAtATime = nullptr;  // the folder's changes wait here for each other
  std::time_t modified = 0;  // not 0: the file bears this access and modification time
  bool keepIfSame = false;   // a file that holds exactly data already is left as it is
};
// Writes data to the item name of folder through a temporary file of the
// program's own there (or an unnamed one linked in complete) and a rename
// within the folder, so a failed write leaves the old file as it was. An
// existing file keeps its mode (new files get 0644 less the umask); a link
// in its place is replaced by the file, never written through.
FileResult writeFileIn(const HeldFolder& folder, std::string_view name, std::string_view data,
                       const WriteIn& how = {});
// What stands at name in folder, examined without following a link.
bool entryIn(const HeldFolder& folder, std::string_view name, struct stat& st);
// Opens a new, empty file of the program's own in folder (as
// openTemporaryBeside); tmpName gets its name there.
int openTemporaryIn(const HeldFolder& folder, std::string& tmpName, unsigned mode = 0600);
// The item from takes the place of the item to in folder (rename(2)).
FileResult replaceIn(const HeldFolder& folder, std::string_view from, std::string_view to);
// Renames as renameNoReplace, within folder.
FileResult renameIn(const HeldFolder& folder, std::string_view from, std::string_view to);
// Removes the file or link name of folder (never a link's target); errno
// or 0. With folder true, the empty folder name.
int removeIn(const HeldFolder& folder, std::string_view name, bool isFolder = false);
// Gives the item name of folder (not a link's target) the modification
// time when, and the access time when too or as it is.
int setTimesIn(const HeldFolder& folder, std::string_view name, std::time_t when,
               bool accessToo = false);
// Called, where set, by writeFileIn and the copies into a held folder once
// the folder is held and before anything is written in it: a test's
// chance to change what stands where the folder was found.
void setHeldWriteSeam(std::function<void(const std::string& folder)> seam);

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
// data, and a failed write leaves the old file as it was. A file of more
// than one name (a hard link) stays one file: the data goes whole into a
// synced copy beside it first, then over the file itself. Where the owner
// cannot be kept (another user's file this user may write) or the folder
// takes no new file, the file is written in place: room is asked for
// first, and a failure after the first byte is reported as leaving the
// file incomplete. Nothing is written, and the reason returned, for a
// locked file, a folder or anything else that is no file, a link that
// leads to no file, a missing file unless missingOk, and a file that lies
// outside rules.within.
FileResult overwriteFile(const std::string& path, std::string_view data,
                         const OverwriteRules& rules = {});

// A file the user named in a Save dialog (a log, Quick Start): made anew,
// or written over as overwriteFile does: through a link, never over a
// locked file.
FileResult saveChosenFile(const std::string& path, std::string_view data);

// Renames from to to, never replacing what is already at to (EEXIST), in
// one step where the file system allows it (renameat2 RENAME_NOREPLACE).
// A rename that changes only the letter case goes through a temporary
// name, for a file system that ignores letter case (both names are then
// one entry).
FileResult renameNoReplace(const std::string& from, const std::string& to);
// The tops of the trees a run writes in (the output folder, the backup
// folder), each opened once and held for the run, so that each of its many
// files costs one look below its top. For use from several threads at
// once.
class FoldersWithin {
 public:
  FoldersWithin() = default;
  ~FoldersWithin();
  FoldersWithin(const FoldersWithin&) = delete;
  FoldersWithin& operator=(const FoldersWithin&) = delete;
  struct Top {
    int fd = -1;            // held for the run; -1 when root is no folder
    std::string canonical;  // root's canonical form, "/" at the end
  };
  // root, held from its first use on (made when missing, unless
  // onTheWay is Found).
  Top top(const std::string& root, OnTheWay onTheWay);
  // How the run's writes change the folders, one at a time.
  FolderChanges& changes() { return changes_; }

 private:
  FolderChanges changes_;
  std::mutex mutex_;
  std::unordered_map<std::string, Top> tops_;
};

// The one writer of the duplicate web folder and the backup folder: writes
// data to path like writeFileIn (unsynced), through its folder held within
// root (holdFolderWithin, the missing folders made), with one more try
// after a short pause. Nothing is written where a folder on the way lies
// outside root or is a link, nor where a file holds exactly data already
// (holdsExactly): a run over a site that did not change replaces nothing.
// modified not 0: the file bears that time, also one left as it was.
FileResult writeFileWithin(const std::string& root, const std::string& path,
                           std::string_view data, FoldersWithin* found = nullptr,
                           std::time_t modified = 0);
// Whether path is a plain file of this user's, of no other name, that holds
// exactly data.
bool holdsExactly(const std::string& path, std::string_view data);
// Makes the folder that is to hold path, refused as writeFileWithin refuses.
FileResult makeFolderWithin(const std::string& root, const std::string& path,
                            FoldersWithin* found = nullptr);
// Whether the item name of folder is such a file.
bool holdsExactlyIn(const HeldFolder& folder, std::string_view name, std::string_view data);

// Names in a folder, without "." and "..", in the order the system gives.
FileResult listDirectory(const std::string& path, std::vector<std::string>& names);
// Creates the folder and any missing parents with the given mode.
FileResult makeDirectories(const std::string& path, unsigned mode = 0755);
// A folder of the program's own at path (the duplicate's, the backup's),
// made when missing in its parent (held as holdFolder holds it). A folder
// there is kept. A symbolic link there is removed first, never followed,
// so that nothing meant for path is written where the link leads; anything
// else in the way is an error (ENOTDIR, as makeDirectories says).
FileResult makeRealFolder(const std::string& path);

// Path helpers on "/"-separated paths.
std::string joinPath(std::string_view folder, std::string_view name);
std::string baseName(std::string_view path);    // last component, trailing "/" ignored
std::string parentPath(std::string_view path);  // without trailing "/"; "" for a bare name

}  // namespace trimora::platform
