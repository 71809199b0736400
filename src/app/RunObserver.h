#pragma once
// What a job (processing run, duplicate-folder job, link check, update
// check) tells the user while it works. Jobs never touch a widget: the Qt
// side implements this by posting each call to the UI thread. Every method
// has an empty default so a test double overrides only what it checks.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/RunPlaces.h"

namespace trimora {

// One row of the main window's log list: the file in the first cell, the
// result in the others (the columns depend on the function).
struct LogListRow {
  std::vector<std::string> cells;
  std::string itemPath;  // absolute path of the file the row is about; may be empty
};


// How a processing run ended, and the state it leaves the main window in.
// Sent once, just before finished(); the UI applies it on its own thread.
// The run and its functions fill in the facts; decideEndDisplay() then
// decides from them alone what the window shows (the last group).
struct RunEndReport {
  enum class Ending {
    Finished,     // the run went through its finishing (summary, logs)
    Aborted,      // the scope refused the run or the user answered Stop
    Stopped,      // Stop pressed during the preparation: nothing logged
    Failed,       // an unexpected error or a failed preparation: no logs
  };
  Ending ending = Ending::Finished;
  RunFunction function = RunFunction::Optimize;
  RunScope scope = RunScope::WebFolder;
  bool unexpectedError = false;   // the run itself failed: "An unexpected error occurred ..."
  bool stoppedByUser = false;     // "- Aborted by user -" was added
  bool abortedByProgram = false;  // "- Aborted by program -" was added
  long long failedItems = 0;      // files and folders not handled, read or written
  // The rows the finishing counted (summary rows included, a status row
  // not), and the first row of the log as it ended.
  std::size_t loggedRows = 0;
  bool firstRowIsNotice = false;  // it reports on the run, not on a file
  std::string firstRowFile, firstRowResult;
  bool externalLinkChecking = false;  // the settings the run ended with
  bool addAltAttributesToOpt = false;
  bool badExtLink = false;        // the link check found a broken external link
  std::string status;             // final text of the process label
  std::string chosenItem;       // last file or folder handled ("" none)
  std::vector<std::string> againDropList;  // the list this run handled
  bool clearDroppedItems = true;  // the pending dropped list is used up
  std::string webFolderPath;    // the current web folder after the run
  std::string savedSavePath;
  std::string logPath;          // the history-log folder (may be new)
  bool offerPngAdvice = false;  // an optimize run over the whole web folder
  bool hasPNGs = false;
  long long totalWebPercent = 0;

  // What the window shows at the end.
  std::string hint;             // final hint text; "" leaves the hint as it is
  std::string hideButtonCaption;  // "" leaves the caption as it is
  bool hideButtonEnabled = false;
  std::string viewCodeCaption;  // "" leaves the caption as it is
  int sameAgain = -1;           // -1 unchanged, 0 disable, 1 enable
  bool smartHandlingEnabled = false;
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void status(std::string_view /*text*/) {}     // the process label
  virtual void fileLabel(std::string_view /*text*/) {}  // the file label
  virtual void progress(long /*value*/, long /*maximum*/) {}
  virtual void logRow(const LogListRow& /*row*/) {}
  // Text for the end of the event log of a duplicate-folder job (one or
  // more whole lines, each ended by LF), in the order written.
  virtual void eventLog(std::string_view /*text*/) {}
  virtual void finished() {}

  // Added for the processing run.
  virtual void stopEnabled(bool /*enabled*/) {}  // the Stop button
  // The busy wheel beside the progress bar: work without a measure is
  // going on (a long page, a page being checked). The end of a job hides it.
  virtual void progressWheel(bool /*shown*/) {}
  // The two file counters ("" hides a counter; the word "of" shows with a total).
  virtual void counters(std::string_view /*done*/, std::string_view /*total*/) {}
  virtual void hint(std::string_view /*text*/) {}
  virtual void clearLog() {}
  virtual void logCellBold(std::size_t /*row*/, int /*column*/) {}
  virtual void scrollLogToEnd() {}
  // The run made another web folder current (its row in the web-folder menu).
  virtual void webFolderSwitched(std::size_t /*menuIndex*/, std::string_view /*path*/) {}
  // The current log of a web folder (by its path) and function.
  virtual void currentLog(std::string_view /*webFolderPath*/, int /*functionIndex*/,
                          std::string_view /*text*/) {}
  virtual void showBrokenLinksAdvice() {}
  virtual void runEnded(const RunEndReport& /*report*/) {}
};

// An observer that reports nothing.
inline RunObserver& nullObserver() {
  static RunObserver none;
  return none;
}

}  // namespace trimora
