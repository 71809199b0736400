#pragma once
// The checks that the current web folder and the Rerozovar Output folder
// exist, made on the UI thread before a job starts (a job only checks
// again). Each returns true when the caller may go on; on false the caller
// stops without a message of its own: the check has explained and repaired
// what it could. Neither ever gives up the user's configuration: a lost
// folder is explained, the rest of the web-folder list, the output path
// and the stored options are kept, and the user is asked again.

#include <functional>
#include <string>

#include "app/AppState.h"
#include "app/Dialogs.h"
#include "webfolders/UserFolders.h"
#include "webfolders/WebFolderChoice.h"
#include "webfolders/WebFolderMenu.h"

namespace trimora::webfolders {

inline constexpr const char* kOutputFolderName = "Rerozovar Output";

// True when state.thisWebFolderPath is a folder. When it has gone and the
// menu holds other web folders, its row is removed (with a caution
// message) and row 0 selected: the caller then makes that row current.
// With no other web folder the row stays, to be found again when the
// folder is back. An empty path gives false with nothing shown.
bool WebFolderPathOK(const AppState& state, WebFolderMenu& menu, Dialogs& dialogs);

struct OutputCheck {
  Dialogs& dialogs;
  ChooseFolder chooseFolder;
  UserFolders folders;
  std::vector<std::string> webFolderPaths;  // the output folder may neither lie in one nor hold one
  // The abandoned first setup: writes the main window's state.
  std::function<void()> writeMainPrefs{};
  // Set when a new output folder was made (on the Desktop or by "Fix It").
  bool madeFolder = false;
};

// True when state.RerozovarOutputPath is a folder, or when the user has
// chosen or been given one (the path is then updated). A missing folder is
// asked for; a cancelled chooser makes "Rerozovar Output" in the Desktop
// folder. A chosen folder is accepted only when it is named "Rerozovar
// Output" and is not nested with a web folder; "Fix It" makes a folder of
// that name inside the chosen one. No folder of the user's is renamed.
bool RerozovarOutputPathOK(AppState& state, OutputCheck& check);

}  // namespace trimora::webfolders
