#pragma once
// What a processing run shares with the function it hands each file to:
// the file itself, the run's settings snapshot, where things are, its log
// and the result it ends with.
//
// Paths are absolute with "/" separators; folder paths end with "/".
// Relative paths ("css/main.css") are relative to the web folder and use
// the names the duplicate gets: each component without leading and
// trailing white space. The user's own folder is never renamed.

#include <atomic>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "app/RunObserver.h"
#include "app/RunPlaces.h"
#include "platform/TaskSpreader.h"
#include "settings/Settings.h"

namespace trimora {

// One file handed to a function.
struct FileItem {
  std::string path;     // the source file as its folder lists it (links not followed)
  std::string name;     // its name on disk
  std::string relPath;  // relative to the web folder, duplicate's (trimmed) names
  bool isImage = false;  // a JPEG or PNG by its name: no text was read
  std::uint64_t size = 0;  // data plus resource-fork bytes
};

enum class FileOutcome {
  Done,     // handled (or deliberately left alone); the run goes on
  Stopped,  // the function saw the stop request and gave up the file
  Failed,   // an unexpected error ended the function; the run stops
};

// One row of the log as the run keeps it, with its bold cells.
struct RunLogRow {
  LogListRow row;
  std::vector<int> boldColumns;
  bool notice = false;  // a status or notice row, not about one file
};

class RunContext {
 public:
  RunContext(const Settings& settings, RunObserver& observer, Dialogs& dialogs,
             std::stop_token stop)
      : observer(observer), dialogs(dialogs), stop(std::move(stop)), settings_(&settings) {}

  const Settings& settings() const { return *settings_; }
  void setSettings(const Settings& s) { settings_ = &s; }

  RunObserver& observer;
  Dialogs& dialogs;
  std::stop_token stop;
  bool stopRequested() const { return stop.stop_requested(); }

  // The function of the run; where it reads and writes, and its scope.
  RunFunction function = RunFunction::Optimize;
  RunPlaces places;
  bool isDupSmartHandling = false;  // the optimize run that follows a duplicate-folder update

  // Counters and totals (64-bit: a site can exceed 2 GB).
  long long totalWebFiles = 0;
  long long webSize = 0;  // data plus resource-fork bytes of the files handed on
  bool saveOptFileError = false;  // a function ended with an unexpected error
  // Files and folders that could not be handled, read or written; each
  // has a row that says why, and the end of the run tells how many.
  long long failedItems = 0;
  // The files a checker examined (neither excluded, nor marked, nor passed
  // over as unchanged): a run that examined none never reports that it
  // found no problems.
  long long filesExamined = 0;
  // The files of a checker's run that the rule on names beginning with "_"
  // or "-" kept from it (NotOptimizeSpecialFiles): the end of the run
  // says how many.
  long long pagesLeftOutByName = 0;
  // Each row the run adds is brought into view as it comes (LiveScroll);
  // never set in a file's own context, whose rows join the run's later.
  bool followRows = false;

  // How the run ends; the functions add their share (decideEndDisplay).
  RunEndReport report;

  // A file handled on one of the run's workers gets a context of its own:
  // its rows, its report flags and its messages join the run's on the
  // run's thread, in the walk's order. runContext is then the run's own
  // context (its places and settings are the file's; read it only);
  // nullptr in the run's own context.
  RunContext* runContext = nullptr;
  // What the function adds to its own state for the whole run once the
  // file's results join the run (totals, counters); set on a worker only.
  std::function<void()> commit;
  // Set on a worker for a function that writes in its turn: to be called
  // before anything of the file is written. It returns once the file may
  // write; false when the run stopped before the file's turn came, and
  // then nothing of the file is to be written.
  std::function<bool()> writeTurn;
  // Set on a worker: the run's workers, over which the function may spread
  // the file's own work (the idle ones take its tasks). In the run's own
  // context there are none: the function may then use as many threads of
  // its own as the run has workers (workerCount of "WorkerThreads").
  platform::TaskSpreader* threads = nullptr;

  // The log list of the run.
  // notice: a row that reports on the run rather than on a file (its
  // cell 0 begins with "- "); notices are not written to the logs.
  void addRow(LogListRow row, bool notice = false) {
    observer.logRow(row);
    if (followRows) observer.scrollLogToEnd();
    rows_.push_back(RunLogRow{std::move(row), {}, notice});
  }
  bool isNotice(std::size_t row) const { return row < rows_.size() && rows_[row].notice; }
  void setBold(std::size_t row, int column) {
    if (row >= rows_.size()) return;
    rows_[row].boldColumns.push_back(column);
    observer.logCellBold(row, column);
  }
  void clearRows() {
    rows_.clear();
    observer.clearLog();
  }
  const std::vector<RunLogRow>& rows() const { return rows_; }
  std::size_t rowCount() const { return rows_.size(); }
  // Cell text, "" when the row or column does not exist.
  const std::string& cell(std::size_t row, std::size_t column) const {
    static const std::string none;
    if (row >= rows_.size() || column >= rows_[row].row.cells.size()) return none;
    return rows_[row].row.cells[column];
  }
  // Columns of the log list: 3 for the optimizer, 2 for the checkers.
  int columnCount() const { return function == RunFunction::Optimize ? 3 : 2; }

 private:
  const Settings* settings_;
  std::vector<RunLogRow> rows_;
};

// For a function that reports through an observer of its own: passes its
// status texts, progress and busy wheel on; its rows reach the log through the run instead, which
// keeps them for the current and history logs.
class StatusForwarder : public RunObserver {
 public:
  explicit StatusForwarder(RunObserver& to) : to_(to) {}
  void status(std::string_view text) override { to_.status(text); }
  void fileLabel(std::string_view text) override { to_.fileLabel(text); }
  void progress(long value, long maximum) override { to_.progress(value, maximum); }
  void progressWheel(bool shown) override { to_.progressWheel(shown); }

 private:
  RunObserver& to_;
};

// The call by which the run hands one file to the chosen function: the
// page optimizer, the tag checker or the link checker. text is the whole
// file as bytes (empty for an image, which is not read).
class PerFileCall {
 public:
  virtual ~PerFileCall() = default;
  // Before the run prepares anything: Stopped or Failed (after its own
  // message) ends the run at once, with nothing logged.
  virtual FileOutcome startRun(RunContext& /*context*/) { return FileOutcome::Done; }
  // Once per run, after the preparation and before the first file; it may
  // poll context.stop (a stop here ends the run before any file).
  virtual FileOutcome beginRun(RunContext& /*context*/) { return FileOutcome::Done; }
  virtual FileOutcome handle(const FileItem& file, std::string text, std::string relPath,
                             RunContext& context) = 0;
  // True when handle() may work on several files at once, each on a
  // worker thread with a context of the file's own (see runContext). It
  // then keeps nothing of a file in shared state except through
  // context.commit, and what it keeps for the whole run (caches, lists)
  // is safe to use from several threads. It may ask no question there:
  // its messages are shown when the file's results join the run.
  virtual bool concurrent() const { return false; }
  // True when a concurrent handle() writes nothing of a file before
  // context.writeTurn() (where set) has returned true: the run may then
  // begin a long file ahead of files before it.
  virtual bool writesInTurn() const { return false; }
  // When the run goes through its finishing, before it counts the rows of
  // its logs: the function's own closing rows and notices.
  virtual void finishRun(RunContext& /*context*/) {}
  // When the run goes through its finishing, once its log list is whole
  // (the status row of a run that logged nothing included): what the
  // function shows after such a run.
  virtual void afterLastRow(RunContext& /*context*/) {}
  // Once when the run has ended, however it ended.
  virtual void endRun(RunContext& /*context*/) {}
};

}  // namespace trimora
