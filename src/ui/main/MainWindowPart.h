#pragma once
// One part of the main window's behaviour (the web-folder menu, the runs,
// the log list...), in its own files. The window makes its parts once,
// after its controls, menus and layout (MainWindowParts.cpp lists them),
// and keeps them for its life. A part
//  - connects the controls it looks after (window.controls()) and sets the
//    handlers of its menu items (window.services().actions.setHandler(...,
//    &window));
//  - receives every report of the jobs the window starts: it is a
//    RunObserver, and the window hands each call to all parts in order;
//  - adds its share of the menu state (fillMenuState) and is told after
//    every change of the window's state (stateChanged) and when the window
//    has opened (opened).
// After changing state the enabling depends on, call window.stateChanged().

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
  // The window's open() has run: the preferences are read.
  virtual void opened() {}

 protected:
  MainWindow& window;
};

}  // namespace trimora::ui
