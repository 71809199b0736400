#pragma once
// The texts a run ends with: the summary rows of an optimize run, the
// status row of a run that produced no row, the lines of the history log
// and of the current log, and the history-log block.

#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/RunObserver.h"
#include "platform/Files.h"
#include "settings/Settings.h"

namespace trimora::RunLog {

// Percentage of size saved, rounded to the nearest whole number; 0 when
// nothing was measured.
long long percentSaved(long long saved, long long size);
// The "% faster" figure: percent x 1.55 without its fraction, then up to
// five times x 0.9 while above 99.
long long speedUpFigure(long long percent);
// The words the smart-handling status row ends with: " -", " today -",
// " since " + date + " -", " in size -".
std::string dateInfo(const Settings& settings);

// The five rows after an optimize run over the whole web folder (row 3 of
// them, "Average load ...", has its cell 0 bold).
std::vector<LogListRow> summaryRows(long long webSize, long long totalSaved, long long percent);

struct StatusRow {
  std::string cell0, cell1;
  std::string status;  // "" leaves the process label as it is
};
struct StatusInput {
  int functionIndex = 0;
  bool smartOn = false;     // Smart Handling ticked and usable for the scope
  bool stopped = false;     // the user pressed Stop
  bool failed = false;      // a function ended with an unexpected error
  bool nothingCounted = false;  // no eligible file, or the File Size mode
  bool nothingExamined = false;  // a checker examined no file
  bool optimizeJPEG = true, optimizePNG = true;
  bool scopeFile = false;
  std::string webFolderName;
  std::string level;        // relative path of the single file handled
  std::string suffix;       // dateInfo
};
// The one row of a run that left no row.
StatusRow statusRow(const StatusInput& in);

// A row at the end of a checker's run about what its rules kept from it,
// so that "No problems were found." stands for what was looked at: "- " +
// done + ": " + n + " " + one or many + "; " + remedy (the option that
// takes them in, when one does) + " -".
std::string leftOutRow(std::string_view done, long long n, std::string_view one,
                       std::string_view many, std::string_view remedy);
// The row about the files of a checker's run that the rule on names
// beginning with "_" or "-" kept from it.
std::string leftOutByNameRow(long long n);

// Characters (not bytes) of UTF-8 text.
std::size_t charCount(std::string_view text);
// A log line: cell 0 filled with blanks to width, TAB, cell 1 and, with
// three columns, TAB and cell 2.
std::string logLine(const LogListRow& row, std::size_t width, int columns);

// "- LOG  " date " - " time " -": the line each run's block begins with.
inline constexpr std::string_view kHeaderStart = "- LOG  ";
std::string header(std::time_t when);

struct Block {
  std::string text;        // lines ended by LF
  std::string currentLog;  // the written rows' lines joined by LF
};
// The block one run appends to its function's history log: rows are the
// run's file and summary rows (their widest cell 0 sets the column);
// abortRow is "" or "- Aborted by user -" / "- Aborted by program -".
Block historyBlock(const std::vector<const LogListRow*>& rows, int columns,
                   const std::string& headerLine, bool writeToHistoryLog,
                   const std::string& abortRow);

// Appends the block to the file (created when missing): only the run's
// rows are written, a log that is a link stays one, and a failed write
// leaves the log as it was (platform::appendFile).
platform::FileResult appendToFile(const std::string& path, std::string_view block);

}  // namespace trimora::RunLog

namespace trimora {

// The current logs, one per web folder (by its path) and function. Owned
// by the application; safe to use from a job's thread.
class CurrentLogs {
 public:
  void set(const std::string& webFolderPath, int functionIndex, std::string text);
  std::string get(const std::string& webFolderPath, int functionIndex) const;
  void clear(const std::string& webFolderPath, int functionIndex);
  // A web folder was removed: its logs go with it.
  void forget(const std::string& webFolderPath);

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, std::string> logs_;
};

}  // namespace trimora
