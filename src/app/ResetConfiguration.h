#pragma once
// Reset Configuration: its two questions and the one folder it may throw
// away. Both resets move the Rerozovar Output folder to the Trash and quit;
// the full one (Alt held, or the ordinary question's check box ticked) also
// empties the preferences file, the ordinary one only forgets the web
// folders (MainPrefs' reset values).

#include <string>
#include <vector>

namespace trimora {

inline constexpr const char* kFullResetMessage =
    "Trimora will be reset, restoring your settings in Preferences to default values and "
    "quit.\n\nWhen you open the program again, the Configuration Wizard will appear.";
inline constexpr const char* kResetMessage =
    "Trimora will quit.\nWhen you open the program again, the Configuration Wizard will "
    "appear.\nGo through the steps until ready.\n\nIf this action does not resolve the issue, "
    "you should choose Reset Configuration again and tick \"Also set every preference to its "
    "default\" (or hold down the Alt key of your keyboard while you choose it). Note that all "
    "of your preference settings will then be set to default, so you may make a note of them "
    "first.";
// The ordinary reset's check box, which makes it the full one: the Alt key
// held while a menu item is clicked does not reach the program under most
// window managers, which take Alt-clicks for moving windows.
inline constexpr const char* kFullResetCheckBox = "Also set every preference to its default";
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
