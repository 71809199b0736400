#pragma once
// The update check from the main window: Help > Check for Update starts a
// manual check (not while a job runs), the start-up an automatic one; each
// first puts the log area back to the current log and ends by showing the
// main window should it be hidden. While no job uses them, the check's
// status shows in the status line, Stop ends it and a manual check turns
// the progress bar indeterminate. A wait for a dial-up connection is part
// of the window's one state, as a job is (MenuState::updateWait): the
// controls stay locked and nothing starts until the check ends, whatever
// opens and closes meanwhile. A job that began before the wait has the
// window until it ends; then the check gets its Stop, bar and status back.

#include <memory>

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class UpdateChecker;

class UpdatePart : public MainWindowPart {
 public:
  explicit UpdatePart(MainWindow& window);
  ~UpdatePart() override;

  UpdateChecker& checker() { return *checker_; }
  void CheckForUpdate(bool manual);

  void fillMenuState(MenuState& state) const override;

 private:
  void checkingShown();
  void awaitingConnection();
  void checkEnded();
  void jobStarted();
  void jobEnded();

  std::unique_ptr<UpdateChecker> checker_;
  bool barTaken_ = false;  // the progress bar shows the check
};

}  // namespace trimora::ui
