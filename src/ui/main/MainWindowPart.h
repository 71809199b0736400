#pragma once
// One part of the main window's behaviour (the web-folder menu, the runs,
// the log list...), in its own files. The window makes its parts once,
// after its controls, menus and layout (MainWindowParts.cpp lists them),
// and keeps them for its life. A part
//  - connects the controls it looks after (window.controls()) and sets the
//    handlers of its menu items (window.services().actions.setHandler(...,
//    &window));
//  - receives every report of the jobs the window starts: it is a
//    RunObserver, and the window hands each call to all parts;
//  - adds its share of the menu state (fillMenuState) and is told after
//    every change of the window's state (stateChanged), when the current
//    web folder has changed (webFolderChanged) and when the window has
//    opened (opened).
// A fact that an event changes (the current web folder, the job at work,
// the update check's wait) has changed, in the one place that keeps it,
// before any part hears of the event; a part reads it there and never
// relies on the order in which the parts were added (MainWindow::PartsOrder).
// After changing state the enabling depends on, call window.stateChanged().

#include <string>

#include "app/MenuEnabling.h"
#include "app/RunObserver.h"

namespace trimora::ui {

class MainWindow;

class MainWindowPart : public RunObserver {
 public:
  explicit MainWindowPart(MainWindow& window) : window(window) {}
  ~MainWindowPart() override = default;
  MainWindowPart(const MainWindowPart&) = delete;
  MainWindowPart& operator=(const MainWindowPart&) = delete;

  virtual void fillMenuState(MenuState& /*state*/) const {}
  virtual void stateChanged() {}
  // Another web folder is current (by the user's choice, the program's or
  // a run's move): the application state and the web-folder menu name it
  // already.
  virtual void webFolderChanged() {}
  // A run's report of its move: the window makes the move current first
  // and then tells the parts (webFolderChanged), so no part hears it
  // before the fact has changed.
  void webFolderSwitched(std::size_t /*menuIndex*/, std::string_view /*path*/) final {}
  // The window's open() has run: the preferences are read.
  virtual void opened() {}
  // The Rerozovar Output folder has moved from `from` to `to` (both end
  // with "/"); the application state names the new place already.
  virtual void outputFolderMoved(const std::string& /*from*/, const std::string& /*to*/) {}

 protected:
  MainWindow& window;
};

}  // namespace trimora::ui
