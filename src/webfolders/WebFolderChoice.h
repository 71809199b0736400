#pragma once
// Choosing a new web folder: the tests a chosen folder must pass before it
// joins the web-folder menu, and the choice itself (folder chooser, the
// dialogs of the tests, choosing again). The folder's name becomes the name
// of its duplicate inside the Rerozovar Output folder and the key of its
// settings, so the tests guard both.
//
//   ChoiceContext ctx{.menuPaths = menu.folderPaths(), .outputPath = ...};
//   std::string path = ChooseWebFolder(dialogs, chooseFolder, ctx);
//   if (!path.empty()) ... add it ...

#include <functional>
#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "webfolders/UserFolders.h"

namespace trimora::webfolders {

// What a folder chooser is asked; the answer is the chosen folder's
// absolute path ending with "/", or "" when the user cancelled.
struct ChooseFolderRequest {
  std::string prompt;
  std::string actionCaption;  // "" : the chooser's own
  std::string startFolder;
};
using ChooseFolder = std::function<std::string(const ChooseFolderRequest&)>;

inline constexpr const char* kChooseWebFolderPrompt =
    "Choose the folder that holds a local copy of your website:";

// Everything the tests may know beside the chosen folder.
struct ChoiceContext {
  std::vector<std::string> menuPaths;  // the web folders of the menu
  std::string outputPath;              // the Rerozovar Output folder ("" none yet)
  // The folders of the program's own data (the data folder, its logs and
  // its backup): what lies in them is the program's to delete.
  std::vector<std::string> ownFolders;
  UserFolders folders;                 // Sites folder (refused itself), chooser's start
  std::string userName;                // the user's short name, for the Sites message
  bool wizardShown = false;            // the first-run wizard asks
  std::vector<std::string> fileExtensions;  // which top-level items are web files
  bool caseSensitive = true;           // letter case counts in the name-in-menu test
};

// The chosen folder as the tests see it.
struct ChoiceView {
  std::string path;                  // absolute, ending with "/"
  bool isVolume = false;             // the root, which lies in no folder
  std::vector<std::string> topLevel;  // names of its top-level items, in listing order
};
// Looks at the folder on disk.
ChoiceView viewOfFolder(const std::string& path);

enum class ChoiceTest {
  Volume,          // the root
  SitesFolder,     // the user's Sites folder itself
  OutputFolder,    // named "Rerozovar Output", or the output folder itself
  Characters,      // a character the name may not hold
  Length,          // more than 31 characters
  PathCharacters,  // a TAB or line break in the path
  NameInPath,      // the name occurs in the parent path
  NameInMenu,      // the name is (part of) a name in the menu, or the same folder
  Duplicate,       // inside the Rerozovar Output folder
  HoldsOutput,     // holds the Rerozovar Output folder
  OwnFolder,       // inside a folder of the program's own data, or holding one
  Nested,          // inside another web folder or holding one
  NoIndexFile,     // wizard only: no index file at the top level
  NoWebFile,       // wizard only: no web file at the top level
};

struct ChoiceFinding {
  enum class Answer {
    Ok,                // a refusal with one button "OK"
    ChooseOrCancel,    // a refusal: "Choose..." chooses again, "Cancel" gives up
    ChooseOrContinue,  // a warning: "Choose..." chooses again, "Continue" goes on
  };
  ChoiceTest test;
  Answer answer;
  std::string message;
  std::string explanation;
  bool refuses() const { return answer != Answer::ChooseOrContinue; }
};

// The dialogs that choosing view.path leads to, in order. A refusal is
// always the last entry; an empty list (or warnings only, each answered
// "Continue") accepts the folder.
std::vector<ChoiceFinding> WebFolderChoiceTests(const ChoiceView& view, const ChoiceContext& ctx);

// The whole choice: asks for a folder (starting in the Sites folder, else
// Documents), puts it to the tests, shows their dialogs, and chooses again
// when the user asks to. Returns the accepted folder's path ("/" at the
// end), or "" when no folder was accepted. `look` reads a folder (tests may
// give their own).
std::string ChooseWebFolder(Dialogs& dialogs, const ChooseFolder& chooseFolder,
                            const ChoiceContext& ctx,
                            const std::function<ChoiceView(const std::string&)>& look =
                                viewOfFolder);

}  // namespace trimora::webfolders
