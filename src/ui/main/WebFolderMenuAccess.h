#pragma once
// How the web-folder commands of the main window (drops, relocation, the
// remove, label and order windows) read and change the web-folder menu
// (WebFolderMenuPart) and start runs (RunControlPart).

#include <functional>
#include <string>
#include <vector>

#include "settings/Settings.h"
#include "webfolders/WebFolderMenu.h"

namespace trimora::ui {

class MainWindow;

// The menu's rows and selection as the pop-up shows them.
webfolders::WebFolderMenu webFolderMenu(const MainWindow& window);
// The pop-up shows the menu's rows, and its selected row becomes the
// current web folder (path, name, settings, log) even when it was current
// before.
void applyWebFolderMenu(MainWindow& window, const webfolders::WebFolderMenu& menu);
// The folder of every row, in menu order.
std::vector<std::string> webFolderPaths(const MainWindow& window);

// Starts a run as Select/Start does (with the dropped items when
// AppState::FilesDropped is set); adjust changes that run's snapshot only.
bool startProcess(MainWindow& window, std::function<void(Settings&)> adjust = {});

}  // namespace trimora::ui
