/*
 * Makes sure before a job that the web folder and the output folder are there, and leads the user
 * through the repair when one is not. WebFolderPathOK reads the state but changes only the menu,
 * so after a removal the state still names the lost folder until the caller takes over the newly
 * selected row. RerozovarOutputPathOK changes the state itself and repeats the folder chooser
 * until it has a usable folder or gives up. nestedWith keeps a picked or newly made output folder
 * apart from the web folders.
 */
#include "webfolders/FolderChecks.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "text/Text.h"

namespace trimora::webfolders {

namespace {
// A std::string, because two string literals cannot be joined with "+"; one operand has to be a
// string object.
const std::string kDQ = "\"";
const std::string kBrk = "\n";
constexpr int kCaution = 1;

// Looks both ways, since either folder may hold the other. The result points into webFolders and
// holds only while that list is unchanged; null means no conflict.
const std::string* nestedWith(const std::string& folder, const std::vector<std::string>& webFolders) {
  for (const auto& w : webFolders)
    if (platform::isSameOrInside(folder, w) || platform::isSameOrInside(w, folder)) return &w;
  return nullptr;
}
}  // namespace

bool WebFolderPathOK(const AppState& state, WebFolderMenu& menu, Dialogs& dialogs) {
  const std::string& path = state.thisWebFolderPath;
  if (path.empty()) return false;
  if (platform::isDirectory(path)) return true;
  const bool resolves = WebFolderMenu::parentFolderExists(folderPathForm(path));
  const std::string cause = resolves ? "Maybe you have moved it or changed its name or path?"
                                     : "Maybe you have moved it or changed its name?";
  const WebFolderMenuRow* row = menu.currentRow();
  // Two rows are the least that leaves one to select after a removal.
  if (menu.size() < 2 || !row) {
    // The only web folder: keep it, so that nothing of its configuration
    // is lost; it works again once the folder is back.
    MessageModule::Message(dialogs, "Trimora cannot find your web folder. " + cause,
                           "Put the folder back at " + kDQ + path + kDQ +
                               ", or choose 'Add Web Folder to Web Folder Menu' from the "
                               "Configure menu and add it again.",
                           "", kCaution);
    return false;
  }
  // A copy, so the text does not depend on the row that is removed below. When the names differ
  // only in letter case, the spelling in the state is shown.
  const std::string shown =
      text::equalsCI(state.WebFolderName, row->label) ? state.WebFolderName : row->label;
  MessageModule::Message(
      dialogs,
      "Trimora cannot find your current web folder. Maybe you have moved it or changed its name "
      "or path?",
      "The web folder " + kDQ + shown + kDQ +
          " has been removed from the Web Folder menu. Choose 'Add Web Folder to Web Folder "
          "Menu' from the Configure menu and add the web folder again.",
      "", kCaution);
  menu.remove(static_cast<std::size_t>(menu.current()));
  // Row 0 exists here, because the menu had at least two rows before the removal.
  menu.select(0);
  return false;
}

bool RerozovarOutputPathOK(AppState& state, OutputCheck& check) {
  // Cleared first, so that a check object used twice does not report the folder made by an earlier
  // call.
  check.madeFolder = false;
  if (state.abortSetup) {
    // Set before the callback runs, so that a write of the state already finds it.
    state.ResetPrefs = true;
    if (check.writeMainPrefs) check.writeMainPrefs();
    return false;
  }
  if (!state.RerozovarOutputPath.empty() && platform::isDirectory(state.RerozovarOutputPath))
    return true;

  MessageModule::Message(
      check.dialogs,
      "Could not find the Rerozovar Output folder. Maybe you have moved it or changed its name?" +
          kBrk + kBrk +
          "Select the Rerozovar Output folder in the next dialog. If you cancel the dialog, a new "
          "Rerozovar Output folder will be created on your desktop. Then you may choose "
          "'Relocate Rerozovar Output Folder' from the Configure menu.",
      "", "OK", kCaution);

  // Makes the folder and takes it as the output path. The nesting test comes before anything is
  // created, and the path and madeFolder change only after the folder is known to exist, so a
  // failure leaves the old path in place.
  auto make = [&](const std::string& folder) {
    if (const std::string* w = nestedWith(folder, check.webFolderPaths)) {
      MessageModule::Message(check.dialogs, "Could not create the Rerozovar Output folder.",
                             "It would lie inside the web folder " + kDQ + *w + kDQ +
                                 " or hold it. Choose 'Relocate Rerozovar Output Folder' from "
                                 "the Configure menu.",
                             "", kCaution);
      return false;
    }
    const platform::FileResult r = platform::makeDirectories(folder);
    if (!r || !platform::isDirectory(folder)) {
      MessageModule::Message(check.dialogs, "Could not create the Rerozovar Output folder.",
                             folder + ": " + r.error + kBrk + kBrk +
                                 "It is recommended to choose Reset Configuration from the "
                                 "Configure menu.",
                             "", kCaution);
      return false;
    }
    state.RerozovarOutputPath = folderPathForm(folder);
    check.madeFolder = true;
    return true;
  };

  // Only the Desktop, the Documents folder and a nested output folder lead to another round; the
  // other choices return.
  for (;;) {
    // A missing chooser gives an empty path and so counts as a cancelled dialog.
    const std::string chosen = folderPathForm(check.chooseFolder
        ? check.chooseFolder({"Select the Rerozovar Output folder:", "Select",
                              check.folders.documents})
        : std::string());
    if (chosen.empty()) return make(check.folders.desktop + kOutputFolderName + "/");

    const bool desktop = platform::isSamePath(chosen, check.folders.desktop);
    // Tested before the name, so "Fix It" is never offered for these two folders, although a
    // cancelled chooser does make the output folder on the Desktop.
    if (desktop || platform::isSamePath(chosen, check.folders.documents)) {
      MessageModule::Message(check.dialogs,
                             desktop ? "You should not select your Desktop Folder!"
                                     : "You should not select your Documents Folder!",
                             "Select the Rerozovar Output folder, or the folder to hold it, in the "
                             "next dialog.",
                             "", kCaution);
      continue;
    }
    const std::string name = platform::baseName(chosen);
    // Letter case does not matter, so "rerozovar output" is taken as it is, with its own spelling
    // kept in the path.
    if (text::equalsCI(name, kOutputFolderName)) {
      if (const std::string* w = nestedWith(chosen, check.webFolderPaths)) {
        MessageModule::Message(check.dialogs,
                               "The Rerozovar Output folder may neither lie inside a web folder "
                               "nor hold one.",
                               "The web folder is:" + kBrk + kBrk + *w + kBrk + kBrk +
                                   "Select another folder in the next dialog.",
                               "", kCaution);
        continue;
      }
      state.RerozovarOutputPath = chosen;
      return true;
    }
    bool extra = false;
    const bool fix = ConfirmModule::Confirm(
        check.dialogs, extra,
        "Could not identify the selected folder as Rerozovar Output folder. Its name is " + kDQ +
            name + kDQ + " but it must be " + kDQ + "Rerozovar\xC2\xA0Output" + kDQ +
            ". Do you want to fix this?",
        "Fix It makes a new folder " + kDQ + kOutputFolderName + kDQ +
            " inside the selected folder. If you cancel, nothing is changed.",
        "Fix It", "Cancel", kCaution);
    // Unlike a cancelled chooser, a cancel here makes no folder and ends the check.
    if (!fix) return false;
    // For "/home/a/Work/" this makes "/home/a/Work/Rerozovar Output/". If that would be nested
    // with a web folder, make explains it and the check ends without another round.
    return make(chosen + kOutputFolderName + "/");
  }
}

}  // namespace trimora::webfolders
