#pragma once
// Starting and stopping processing runs: the Select (or Start) button, Same
// Again and Stop. Every run begins in StartProcess: the current web folder
// and the Rerozovar Output folder are checked here, on the UI thread,
// before anything is made; the file or folder of the scope is asked for
// (or, for Same Again, the last run's own item and scope are taken); the
// log area is prepared and the run goes to the job runner with a snapshot
// of the settings. Stop (or a cancel key: Escape, Ctrl+.) only asks the
// run to stop; the controls come back when the run has really ended, and
// no second run can start beside it.

#include <functional>
#include <string>

#include "processing/Run.h"
#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

// The alert when no thread can be made for a run.
inline constexpr const char* kNoProcessThread = "Error:  Not enough memory to start the process thread.";

class RunControlPart : public MainWindowPart {
 public:
  explicit RunControlPart(MainWindow& window);

  // The Select button: the log list back in the area, then StartProcess
  // (its result).
  bool SelectProcess();
  // False when no run started (a check failed, a chooser was cancelled,
  // a job is running, no thread could be made for it). adjustSnapshot changes this run's settings only.
  bool StartProcess(std::function<void(Settings&)> adjustSnapshot = {});
  void SameAgainButton_Action();
  void StopProcess();

  // The folder checks made before every job; false: stop, the user has
  // been told. The output check also makes or takes an output folder.
  bool WebFolderPathOK();
  bool RerozovarOutputPathOK();

  void runEnded(const RunEndReport& report) override;

 private:
  void runFinished();

  RunScope lastScope_ = RunScope::WebFolder;  // the scope of the last run started
  bool lastRunFinished_ = false;              // it went through its finishing
};

}  // namespace trimora::ui
