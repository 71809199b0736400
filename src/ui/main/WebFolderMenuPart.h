#pragma once
// The web-folder menu: its rows (webfolders::WebFolderMenu) shown in the
// pop-up CurrentWebFolderMenu, filled from the preferences when the window
// opens, and its change handling, which makes the selected row's folder
// the current web folder whoever selected it: the log area goes back to
// that folder's current log, Same Again is off, the preferences window
// takes the folder's settings. "Sort Web Folders in Web Folder Menu" sorts
// the rows and keeps the current web folder.
// The current web folder changes here and nowhere else: the menu's
// selection and the application state first, then every part is told
// (MainWindow::webFolderChanged).
// The quit writes the rows and the selection back (QuitPart).

#include <string>
#include <vector>

#include "processing/Run.h"
#include "ui/main/MainWindowPart.h"
#include "webfolders/WebFolderMenu.h"

namespace trimora::ui {

class WebFolderMenuPart : public MainWindowPart {
 public:
  explicit WebFolderMenuPart(MainWindow& window);

  const webfolders::WebFolderMenu& menu() const { return menu_; }
  // Changes the rows; then call showRows() and, when the current row is
  // another one now, makeCurrent().
  webfolders::WebFolderMenu& editMenu() { return menu_; }

  // The pop-up shows the menu's rows and selection (no change handling).
  void showRows();
  // Selects row i and runs the change handling.
  void makeCurrent(int i);
  // Appends the folder at path as the last row and makes it current;
  // false when the menu holds it already.
  bool addWebFolder(const std::string& path);
  void SortWebFolders();

  // The menu as a run takes it.
  std::vector<WebFolderEntry> runEntries() const;

  // A run moved on to the web folder of the menu at path: it becomes
  // current, without touching the log the run is writing.
  void followRun(std::string_view path);

  void opened() override;

 private:
  void CurrentWebFolderMenu_Change();
  // The pop-up shows the menu's selection (no change handling).
  void showSelection();
  // The row's folder is the current web folder: the selection, the pop-up
  // and the application state say so.
  void takeCurrent(int index);

  webfolders::WebFolderMenu menu_;
};

}  // namespace trimora::ui
