#pragma once
// The folder trees a run keeps in step with the web folder: the duplicate
// inside the Rerozovar Output folder, the web folder's tree in the backup
// folder for smart handling by file size, and the copy of files the
// duplicate lacks. Names in the duplicate and the backup are the web
// folder's names without leading and trailing white space; the web folder
// itself is only read.

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

namespace trimora {

class Dialogs;
class RunObserver;

namespace DuplicateTree {

struct MirrorOptions {
  bool considerCase = true;  // bring the letter case of existing folders in step
  bool capitals = false;     // the duplicate's top folder in capitals
};

// Makes the duplicate's folder tree match the web folder's: missing folders
// are created, folders differing only in letter case renamed (with
// considerCase), the top folder put in capitals (with capitals). Folders
// the web folder no longer has stay. Returns the duplicate's top folder
// ("/" at the end); "" when it could not be made.
std::string UpdateDupWebFolderDirectory(const std::string& webFolder,
                                        const std::string& outputPath,
                                        std::string_view webFolderName,
                                        const MirrorOptions& options);

// Only creates the folders the duplicate lacks; stops on request. For the
// functions that find the folder of their output file missing.
void UpdateDuplicateWebfolderDir(const std::string& webFolder, const std::string& duplicateTop,
                                 std::stop_token stop = {});

// Copies every visible file of the web folder that the duplicate does not
// hold yet (links and hidden files never); existing files stay as they are.
struct CopyResult {
  long copied = 0;
  long failed = 0;
};
CopyResult UpdateDuplicateWFContents(const std::string& webFolder,
                                     const std::string& duplicateTop, RunObserver& observer);

// The web folder's folder tree inside backupFolder (its folder for this web
// folder, ending "/"); no file is copied; stops on request. A folder that
// cannot be made is reported once ("An error of type N occurred while
// duplicating your web folder.") and its branch left.
void CreateTempFolder(const std::string& webFolder, const std::string& backupFolder,
                      std::stop_token stop, Dialogs& dialogs);

// The reference-copy rule of smart handling by file size: true when the
// file is to be handled (no reference copy yet, or one of another length),
// in which case the reference copy is made anew first.
bool referenceCopyWantsHandling(const std::string& sourcePath,
                                const std::string& backupFolder, const std::string& relPath);

}  // namespace DuplicateTree
}  // namespace trimora
