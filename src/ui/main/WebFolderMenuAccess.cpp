/*
 * Each function finds the part that owns the menu or the runs and forwards to it, so both parts
 * must exist before the first call.
 */
#include "ui/main/WebFolderMenuAccess.h"

#include "ui/main/MainWindow.h"
#include "ui/main/RunControlPart.h"
#include "ui/main/WebFolderMenuPart.h"

namespace trimora::ui {

webfolders::WebFolderMenu webFolderMenu(const MainWindow& window) {
  return window.part<WebFolderMenuPart>()->menu();
}

void applyWebFolderMenu(MainWindow& window, const webfolders::WebFolderMenu& menu) {
  WebFolderMenuPart& part = *window.part<WebFolderMenuPart>();
  part.editMenu() = menu;
  // The pop-up needs the new rows before makeCurrent() can set its index to one of them.
  part.showRows();
  part.makeCurrent(menu.current());
}

std::vector<std::string> webFolderPaths(const MainWindow& window) {
  return window.part<WebFolderMenuPart>()->menu().folderPaths();
}

bool startProcess(MainWindow& window, std::function<void(Settings&)> adjust) {
  return window.part<RunControlPart>()->StartProcess(std::move(adjust));
}

}  // namespace trimora::ui
