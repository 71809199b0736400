#pragma once
// The update check from the main window: Help > Check for Update starts a
// manual check (not while a job runs), the start-up an automatic one; each
// first puts the log area back to the current log and ends by showing the
// main window should it be hidden. While no job uses them, the check's
// status shows in the status line, Stop ends it, a manual check turns the
// progress bar indeterminate, and a wait for a dial-up connection locks
// the main window's other controls until the check ends. A job started
// meanwhile has the window until it ends; then the check gets its Stop,
// bar, status and lock back.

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

 private:
  void checkingShown();
  void awaitingConnection();
  void checkEnded();
  void jobStarted();
  void jobEnded();

  std::unique_ptr<UpdateChecker> checker_;
  bool barTaken_ = false;        // the progress bar shows the check
  bool controlsLocked_ = false;  // the dial-up wait locked the controls
  bool waiting_ = false;         // the check waits for a dial-up connection
};

}  // namespace trimora::ui
