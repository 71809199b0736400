#pragma once
// The application's start-up and the saving of the preferences at quit.
// Qt-free so that it can be run from tests; the program's main calls it
// with the real preferences folder and the Qt dialogs.

#include <string>

#include "app/AppState.h"
#include "app/Dialogs.h"

namespace trimora {

enum class StartupOutcome { Run, Quit };

// The messages of the start-up.
inline constexpr const char* kNoPreferencesFile =
    "Could not build a preferences file. The program will now quit.";
inline constexpr const char* kUnreadablePreferences =
    "The preferences file could not be read. Trimora starts with its default settings and "
    "leaves the file as it is.";
inline constexpr const char* kNoLogFolder = "The folder for the history logs could not be made.";
inline constexpr const char* kDataNotMoved =
    "Some of the history logs and backups could not be moved to the data folder.";

// Sets the constants, makes the preferences folder (mode 0700), reads the
// preferences file or creates it, takes the current web folder, the output
// folder and the per-web-folder records from it, moves the "Trimora Logs"
// and "Trimora Backup" folders that earlier versions kept beside the
// preferences file into the data folder (platform::moveFolderContents:
// once, without loss, an interrupted move finished at the next start),
// and makes the "Trimora Logs" folder there. Both folders are folder paths
// (a trailing "/" is added). Quit (with isQuitting set, after a stop
// message) when no preferences file can be had; the file is then never
// written.
StartupOutcome runStartup(const std::string& preferencesFolder, const std::string& dataFolder,
                          AppState& state, Dialogs& dialogs);

// The stored path rules: a web-folder path must hold "/" and gets a
// trailing "/"; the output path comes from the current key or, while what
// was found holds no "/", from the two older keys in turn.
std::string webFolderPathFromPrefs(const PrefFileItem& prefs);
std::string outputPathFromPrefs(const PrefFileItem& prefs);

// Writes the preferences file; a failure is shown as a stop message with
// its reason. False when the file was not written.
bool savePreferences(AppState& state, Dialogs& dialogs);

}  // namespace trimora
