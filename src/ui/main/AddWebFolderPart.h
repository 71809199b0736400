#pragma once
// "Add Web Folder to Web Folder Menu...": the folder is chosen and put to
// the tests of a new web folder (webfolders::ChooseWebFolder), appended as
// the last row of the web-folder menu and made current, the log area is set
// for the optimizer, and the duplicate-folder job makes the folder's
// duplicate in the Rerozovar Output folder.

#include "ui/main/MainWindowPart.h"
#include "webfolders/WebFolderChoice.h"

namespace trimora::ui {

class AddWebFolderPart : public MainWindowPart {
 public:
  explicit AddWebFolderPart(MainWindow& window);

  // What the choice tests may know now (the menu, the output folder, the
  // user's folders, the settings).
  webfolders::ChoiceContext choiceContext() const;

  // The whole command; false when no folder was added.
  bool ConfigureAddWebFolder();
};

}  // namespace trimora::ui
