#pragma once
// The web-folder menu: its rows (webfolders::WebFolderMenu) shown in the
// pop-up CurrentWebFolderMenu, filled from the preferences when the window
// opens, and its change handling, which makes the selected row's folder
// the current web folder whoever selected it: the log area goes back to
// that folder's current log, Same Again is off, the preferences window
// takes the folder's settings. "Sort Web Folders in Web Folder Menu" sorts
// the rows and keeps the current web folder.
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

  void opened() override;
  void webFolderSwitched(std::size_t menuIndex, std::string_view path) override;

 private:
  void CurrentWebFolderMenu_Change();

  webfolders::WebFolderMenu menu_;
};

}  // namespace trimora::ui
