#pragma once
// Reset Configuration: its two questions and the one folder it may throw
// away. Both resets move the Rerozovar Output folder to the Trash and quit;
// the full one (Alt held) also empties the preferences file, the ordinary
// one only forgets the web folders (MainPrefs' reset values).

#include <string>
#include <vector>

namespace trimora {

inline constexpr const char* kFullResetMessage =
    "Trimora will be reset, restoring your settings in Preferences to default values and "
    "quit.\n\nWhen you open the program again, the Configuration Wizard will appear.";
inline constexpr const char* kResetMessage =
    "Trimora will quit.\nWhen you open the program again, the Configuration Wizard will "
    "appear.\nGo through the steps until ready.\n\nIf this action does not resolve the issue, "
    "you should choose Reset Configuration while holding down the Alt key of your keyboard. "
    "Note that all of your preference settings will be set to default, so you may make a note "
    "of them first.";
inline constexpr const char* kResetExplanation =
    "The current Rerozovar Output folder will be removed. A new one containing your duplicate "
    "web folder will be created.";
inline constexpr const char* kOutputNotTrashed =
    "The Rerozovar Output folder could not be moved to the Trash.";

// Whether the reset may move the folder at outputPath to the Trash: only a
// real folder (no symbolic link) named "Rerozovar Output" that is neither
// "/" nor one of the user's own folders (home, Desktop, Documents, as the
// caller found them). refusal "" when it may, else why it stays. A path
// that names nothing gives exists false: there is nothing to move.
struct TrashCheck {
  bool exists = false;
  std::string refusal;
};
TrashCheck checkOutputFolderForTrash(const std::string& outputPath,
                                     const std::vector<std::string>& userFolders);

}  // namespace trimora
