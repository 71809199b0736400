#pragma once
// One processing run: the chosen function over one file, dropped items, a
// folder or the whole web folder. Built from the settings snapshot and what
// the application state holds at the start; reports through a RunObserver,
// asks through Dialogs, hands each eligible file to the function's
// PerFileCall. run() is synchronous; start() runs it on its own thread
// under the application's job guard.
//
// Run is the conductor: it calls the parts of a run in the order of its
// phases. Where the run reads and writes, and which web folder owns an
// item: RunWebFolders. Which files it handles and what it refuses:
// RunScopes, with FolderWalk for a folder tree. How the files reach the
// function, in order, on the worker pool: InOrderScheduler. The end of the
// run (its closing rows, its logs, its report): RunEnd. Each function's
// own work (the link check's connection test and site list, the
// optimizer's summary rows) is in its PerFileCall.

#include <array>
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/Dialogs.h"
#include "app/RunObserver.h"
#include "processing/JobGuard.h"
#include "processing/RunContext.h"
#include "settings/Settings.h"

namespace trimora {

// One row of the web-folder menu.
struct WebFolderEntry {
  std::string label;
  std::string path;  // the folder, "/" at the end
};

// What the run copies from the application state at its start.
struct RunInput {
  RunFunction function = RunFunction::Optimize;
  RunScope scope = RunScope::WebFolder;
  bool doRecursive = false;
  bool smartHandlingOn = false;
  bool isDupSmartHandling = false;
  bool draggingItems = false;  // dropped on the main window's drop spot
  bool filesDropped = false;
  bool sameAgainPressed = false;
  bool sameAgainEnabled = false;
  int dateCheck = 0;  // YYYYMMDD; 0: from the setting RealDateField

  std::string webFolderPath;  // the current web folder
  std::vector<WebFolderEntry> webFolders;  // the web-folder menu, in order
  std::string outputPath;     // the Rerozovar Output folder
  std::string dataFolder;     // holds "Trimora Backup"
  std::string logPath;        // the history-log folder ("Trimora Logs/")

  std::string chosenFile;
  std::string chosenFolder;
  std::vector<std::string> droppedFiles;  // absolute paths, one per item
  std::vector<std::string> againDropList;  // the list of the previous drop run
  std::string chosenItem;     // the previous run's item (Same Again)

  // The items a File run handles: the dropped ones, or for Same Again the
  // previous drop's; none: the chosen file alone.
  const std::vector<std::string>& singleFileList() const {
    return filesDropped && sameAgainPressed && !againDropList.empty() ? againDropList : droppedFiles;
  }

  // The settings of another web folder, for a run that switches to it.
  std::function<Settings(const WebFolderEntry&)> settingsForWebFolder;
  // The clock of the history-log header (tests fix it).
  std::function<std::time_t()> clock;
};

struct AppState;

// The RunInput of the application's state at the start of a run: its
// function (FunctionIndex), paths, chosen items and flags. The main window adds what only
// it knows (scope, Recursive, Smart Handling, the web-folder menu, Same
// Again). The dropped items come from appState.droppedItems, one path per
// entry (a name holding a comma stays whole).
RunInput makeRunInput(const AppState& appState, RunScope scope, std::vector<WebFolderEntry> menu);

// Wiring, for the application: one PerFileCall per function (adapters of
// the page optimizer, the tag checker and the link checker), a Run made
// from the settings snapshot and makeRunInput(...), then start(jobGuard).
// The observer's runEnded() carries what the window takes over (current
// web folder, Same Again, hint, captions); finished() comes last, once the
// guard is free again.
class Run {
 public:
  // calls[f] is the per-file call of the function f (by its index).
  Run(Settings settings, RunInput input, RunObserver& observer, Dialogs& dialogs,
      std::array<PerFileCall*, 3> calls);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The whole run, on the calling thread.
  void run(std::stop_token stop = {});

  // Takes the guard's ticket and runs on a new thread; false (and nothing
  // started) while another job is alive. The ticket is given back when
  // the run has ended, just before the observer's finished().
  bool start(JobGuard& guard);
  // Asks the run to stop; it stops at its next check.
  void requestStop();
  // Waits for a started run to end.
  void join();

  const RunEndReport& report() const { return context_->report; }
  const RunContext& context() const { return *context_; }

 private:
  struct Impl;
  void runBody(std::stop_token stop);
  Settings settings_;
  Settings switchedSettings_;  // a web folder's settings after the run switched to it
  RunInput input_;
  RunObserver& observer_;
  Dialogs& dialogs_;
  std::array<PerFileCall*, 3> calls_;
  std::unique_ptr<RunContext> context_;
  std::jthread thread_;
};

}  // namespace trimora
