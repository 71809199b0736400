#pragma once
// Where the program keeps its own files, and private scratch folders.

#include <cstddef>
#include <string>

#include "platform/Files.h"

namespace trimora::platform {

// The user's home folder: $HOME, else the passwd entry's; "" when neither.
std::string homeFolder();

// The program's preferences folder, ending with "/":
// $XDG_CONFIG_HOME/Trimora/ when that variable holds an absolute path,
// else ~/.config/Trimora/. Nothing is created here.
std::string preferencesFolder();

// The program's data folder, ending with "/": $XDG_DATA_HOME/Trimora/ when
// that variable holds an absolute path, else ~/.local/share/Trimora/. It
// holds the history logs and the backup. Nothing is created here.
std::string dataFolder();

// The program's cache folder, ending with "/": $XDG_CACHE_HOME/Trimora/
// when that variable holds an absolute path, else ~/.cache/Trimora/.
// Nothing is created here.
std::string cacheFolder();

// A folder that this user alone can reach, for what a running program
// shares with its later starts (its socket): $XDG_RUNTIME_DIR when it is
// such a folder, else the cache folder, made with mode 0700 when missing
// (and closed to others when it is this user's but open). Such a folder is
// a folder (not a symbolic link) owned by this user, with no access for
// group or others: a file in it cannot be another user's. "" when neither
// is one; why then says why.
std::string ownPrivateFolder(std::string& why);

// The folders of the data folder.
inline constexpr const char* kLogFolderName = "Trimora Logs";
inline constexpr const char* kBackupFolderName = "Trimora Backup";

// The backup folder of a data folder, ending with "/"; "" for no data folder.
std::string backupRoot(const std::string& dataFolder);

// Moves what the folder from holds into the folder to (made with mode
// 0700 when missing), without loss, so that a move cut short (the program
// killed, the disk full) is finished by the next one: entries are renamed
// where both lie on one file system and copied, then removed, elsewhere
// (each copy written under a temporary name first); a folder of the same
// name is merged into; a file that is there already with the same bytes is
// only removed from from, one with other bytes stays in from. A symbolic
// link stays a link to what it led to. from is removed once it is empty.
// Nothing happens when from is missing or when either folder lies inside
// the other.
FileResult moveFolderContents(const std::string& from, const std::string& to);

// Creates folder (and missing parents) with mode 0700 when it does not
// exist; an existing folder keeps its mode. Fails when the path exists and
// is not a folder.
FileResult ensurePrivateFolder(const std::string& folder);

// A folder only this user can enter (mkdtemp, mode 0700) under $TMPDIR or
// /tmp, removed with all it holds when the object goes. Its name
// "trimora-<process id>-XXXXXX" tells removeStaleTempFolders whose it is.
class TempFolder {
 public:
  TempFolder();  // check ok() / error()
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& error() const { return error_; }
  // The folder's path, ending with "/"; "" when it could not be made.
  const std::string& path() const { return path_; }
  // Removes everything inside the folder and keeps the folder.
  FileResult clear();

 private:
  std::string path_;
  std::string error_;
};

// Removes what processes of this program that are no longer alive (a run
// stopped by kill) left of their TempFolders: only this user's folders
// named as TempFolder names them. Returns how many went.
std::size_t removeStaleTempFolders();

// Removes path and, for a folder, all it holds; symbolic links are removed,
// never followed. A missing path is no error.
FileResult removeTree(const std::string& path);

}  // namespace trimora::platform
