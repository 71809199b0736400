#pragma once
// The folder trees a run keeps in step with the web folder: the duplicate
// inside the Rerozovar Output folder and, for smart handling by file size,
// the web folder's tree in the backup folder. Names in the duplicate and
// the backup are the web folder's names without leading and trailing white
// space; the web folder itself is only read.

#include <stop_token>
#include <string>
#include <string_view>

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

// Makes the duplicate's folder tree match the web folder's: missing folders
// are created, folders differing only in letter case renamed (with
// considerCase), the top folder put in capitals (with capitals). Folders
// the web folder no longer has stay. Returns the duplicate's top folder
// ("/" at the end); "" when it could not be made.
std::string UpdateDupWebFolderDirectory(const std::string& webFolder,
                                        const std::string& outputPath,
                                        std::string_view webFolderName,
                                        const MirrorOptions& options);

// Copies into the duplicate every visible file of the web folder that it
// lacks (no hidden file, no link; any kind of file, whatever the extension
// list and the exclusions say), mirroring the folders on the way as
// UpdateDupWebFolderDirectory does. What the duplicate holds stays as it
// is, also a file written there while the copy goes on. Ends early on a
// stop request. Returns the number of files copied.
long UpdateDuplicateWFContents(const std::string& webFolder, const std::string& outputPath,
                               std::string_view webFolderName, const MirrorOptions& options,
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
