#pragma once
// The folder trees a run keeps in step with the web folder: the duplicate
// inside the Rerozovar Output folder and, for smart handling by file size,
// the web folder's tree in the backup folder. Names in the duplicate and
// the backup are the web folder's names without leading and trailing white
// space; the web folder itself is only read.

#include <memory>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <set>
#include <unordered_map>

#include "platform/CaseFreeLookup.h"

#include "app/RunPlaces.h"

namespace trimora {

class Dialogs;
class Settings;

namespace DuplicateTree {

struct MirrorOptions {
  bool considerCase = true;  // bring the letter case of existing folders in step
  bool capitals = false;     // the duplicate's top folder in capitals
};
// As the settings ConsiderCase and CapDupWebFolderName say.
MirrorOptions mirrorOptions(const Settings& settings);

// The duplicate's items for the web folder's items. The folder of the
// duplicate that stands for a folder of the web folder is the one of its
// name; where there is none, one that differs from it in letter case only
// (the duplicate keeps its own letter case where case is not considered,
// or where it could not be renamed) unless the web folder has a folder of
// that very name beside it; else the one of its name, to be made. Links
// in the duplicate stand for nothing. The mirror decides so for every
// folder it meets and records it here; a folder it did not meet (made
// since, or of a web folder not mirrored yet) is looked up the same way
// once and kept. A file is looked up the same way in its folder
// (itemOf), each folder's names read once.
class MirroredFolders : public DuplicateFolders {
 public:
  // webFolder: the web folder itself; top: its duplicate ("/" at the end).
  MirroredFolders(std::string webFolder, std::string top);
  std::string folderOf(std::string_view relFolder) const override;
  std::string itemOf(std::string_view relPath) const override;
  // The mirror's answer for the folder at relFolder.
  void found(const std::string& relFolder, const std::string& folder);

 private:
  // What one folder holds: the duplicate's names of all but folders, and
  // the names the web folder's items get in the duplicate.
  struct Names {
    platform::CaseFreeIndex duplicate;
    std::set<std::string> web;
  };
  const Names& namesIn(const std::string& relFolder, const std::string& folder) const;

  std::string webFolder_, top_;
  mutable std::shared_mutex mutex_;
  mutable std::unordered_map<std::string, std::string> folders_;  // relFolder -> its folder
  mutable std::unordered_map<std::string, Names> names_;          // relFolder -> its names
};

// Makes the duplicate's folder tree match the web folder's: missing folders
// are created, folders differing only in letter case renamed (with
// considerCase), the top folder put in capitals (with capitals). A link in
// the duplicate where a folder belongs is replaced by a folder, never
// followed. Folders the web folder no longer has stay. Returns the
// duplicate's top folder ("/" at the end); "" when it could not be made
// (or is a link). With folders, also which of its folders stands for each
// folder of the web folder (MirroredFolders).
std::string UpdateDupWebFolderDirectory(const std::string& webFolder,
                                        const std::string& outputPath,
                                        std::string_view webFolderName,
                                        const MirrorOptions& options,
                                        std::shared_ptr<const DuplicateFolders>* folders = nullptr);

// Copies into the duplicate every visible file of the web folder that it
// lacks (no hidden file, no link; any kind of file, whatever the extension
// list and the exclusions say), mirroring the folders on the way as
// UpdateDupWebFolderDirectory does. A copy of a file that an optimize run
// writes (LeftForRun, as settings say) is left for the run, dated apart
// from its source on a disk that keeps times to timePrecision seconds;
// every other copy keeps its source's date. What the duplicate holds stays
// as it is, also a file written there while the copy goes on. Ends early
// on a stop request. Returns the number of files copied.
long UpdateDuplicateWFContents(const std::string& webFolder, const std::string& outputPath,
                               std::string_view webFolderName, const MirrorOptions& options,
                               const Settings& settings, int timePrecision,
                               std::stop_token stop = {});

// The web folder's folder tree inside backupFolder (its folder for this web
// folder, ending "/"); no file is copied; stops on request. Nothing goes
// wrong for the caller: a folder that cannot be made is reported ("An
// error of type N occurred while duplicating your web folder.") and its
// branch left; an unexpected error while a folder is mirrored is reported
// (kUnexpectedMirrorError) and ends that folder's branch only. Each is
// reported once.
inline constexpr std::string_view kUnexpectedMirrorError = "An unexpected error type P7 occurred.";
void CreateTempFolder(const std::string& webFolder, const std::string& backupFolder,
                      std::stop_token stop, Dialogs& dialogs);

}  // namespace DuplicateTree
}  // namespace trimora
