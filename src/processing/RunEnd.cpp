/*
 * Ends a run and fills the report from which the window's display is decided. finishProcess is the
 * path of a run that is finished off: closing rows first, then the logs, then the count of
 * failures, then the display. abortDisplay and the two failed methods leave a display without
 * writing any log. What the steps share is the run's row list and its RunEndReport, so their order
 * decides which rows reach the logs. recordTheEnd has to fill the report before decideEndDisplay
 * reads it.
 */
#include "processing/RunEnd.h"

#include <vector>

#include "app/ControlEnabling.h"
#include "app/GlobalThings.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "processing/RunLog.h"
#include "processing/RunPaths.h"
#include "processing/RunState.h"
#include "text/Text.h"

namespace trimora {

namespace {

constexpr const char* kDropSpotHint =
    "Choose a function from the drop down menu at left and select a file, a folder or the "
    "entire web folder. Or drag your stuff to this DROP SPOT.";
constexpr const char* kNoLogLines = "No Log lines available for selection.";
constexpr const char* kSelectLineView =
    "Select the line in the Log that refers to the file you want to view.";
constexpr const char* kSelectLineEdit =
    "Select the line in the Log that refers to the file you want to view or edit.";
constexpr const char* kHideCurrentLog = "Hi&de Current Log";

// The hint after a run that went through its finishing; the later cases
// win over the earlier ones.
std::string finishedHint(const RunEndReport& r) {
  // firstRowFile is row 0 of the whole list, while loggedRows counts only the rows present before
  // the status row was added. With nothing logged, the text examined here is therefore the status
  // row's own.
  const bool optimize = r.function == RunFunction::Optimize;
  const std::string& c00 = r.firstRowFile;
  std::string hint = optimize ? kSelectLineView : kSelectLineEdit;
  if (r.loggedRows == 0 || r.firstRowIsNotice) hint = kNoLogLines;
  // This test has to follow the one above, which has already set the "no lines" hint for zero
  // rows; a run in which Smart Handling found nothing changed gets the more precise text instead.
  if (r.loggedRows == 0 && text::contains(c00, "No files have been changed"))
    hint = optimize ? "Smart Handling is on. No files needed to be optimized because no files "
                      "have been changed."
                    : "Smart Handling is on. No files needed to be checked because no files have "
                      "been changed.";
  // A lone row ending in "*" gets the select-a-line hint back, even where it is a notice. The
  // empty test guards back().
  if (r.loggedRows == 1 && !c00.empty() && c00.back() == '*')
    hint = optimize ? kSelectLineView : kSelectLineEdit;
  // Applies just to a link check that logged something, had external checking on and met a bad
  // external link, because the bold URLs the hint speaks of matter only then.
  if (r.function == RunFunction::CheckLinks && r.loggedRows >= 1 && r.externalLinkChecking &&
      !text::equalsCI(r.firstRowResult, "No problems were found.") && r.badExtLink)
    hint =
        "Select the line in the Log that refers to the file you want to view or edit.  Or "
        "double-click a bold line to copy the URL and paste it in your browser to check the "
        "link yourself.";
  return hint;
}

}  // namespace

RunEnd::RunEnd(RunState& run) : run_(run) {}

// The summary or status rows; returns the number of rows of the logs.
std::size_t RunEnd::startFinish(const std::string& level) {
  // Returns the row count taken after the function's closing rows and before the run's own status
  // and notice rows. finishProcess uses that number as the limit of what may go into the logs.
  RunContext& ctx = run_.ctx;
  const Settings& settings = run_.settings();
  const std::string suffix = RunLog::dateInfo(settings);
  // Has to come before rowCount() below: rows added by finishRun count as logged rows, and a
  // single one of them suppresses the status row.
  if (PerFileCall* c = run_.call()) c->finishRun(ctx);  // the function's closing rows
  // The current log starts out empty here; writeLogs hands over the real text later, so a run that
  // logged nothing ends with an empty one.
  run_.obs().currentLog(run_.places().webFolderPath, static_cast<int>(ctx.function), "");
  std::string status = run_.stopped() ? "Aborted" : "Finished";
  run_.obs().progress(0, 1);
  run_.obs().counters("", "");
  const std::size_t lc = ctx.rowCount();
  if (lc == 0) {
    const RunInput& in = run_.in;
    RunLog::StatusInput si;
    si.functionIndex = static_cast<int>(ctx.function);
    // A single file is handled as if Smart Handling were off, so its status row never says that no
    // files have been changed.
    si.smartOn = in.smartHandlingOn && in.scope != RunScope::File;
    si.stopped = run_.stopped();
    si.failed = ctx.saveOptFileError;
    si.nothingCounted = ctx.totalWebFiles == 0 || settings.getBool("FileSize");
    si.nothingExamined = ctx.filesExamined == 0;
    si.optimizeJPEG = settings.getBool("OptimizeJPEGimages");
    si.optimizePNG = settings.getBool("OptimizePNGimages");
    si.scopeFile = in.scope == RunScope::File;
    si.webFolderName = run_.places().webFolderName;
    si.level = level;
    si.suffix = suffix;
    const RunLog::StatusRow row = RunLog::statusRow(si);
    run_.addRunRow(row.cell0, row.cell1, true);
    // An empty status from statusRow keeps "Aborted" or "Finished" from above. A run over a folder
    // without web files replaces "Finished" with "Aborted" this way.
    if (!row.status.empty()) status = row.status;
  }
  // Added after the count was taken and after any status row, so it stays out of the logs and
  // cannot take the place of row 0, which recordTheEnd reads.
  if (ctx.pagesLeftOutByName > 0)
    run_.addRunRow(RunLog::leftOutByNameRow(ctx.pagesLeftOutByName), "", true);
  run_.setStatus(status);
  if (PerFileCall* c = run_.call()) c->afterLastRow(ctx);
  return lc;
}

void RunEnd::finishProcess(const std::string& level) {
  const RunInput& in = run_.in;
  // The time is taken before the closing rows are made, so questions and waiting during the
  // finishing do not shift the time in the log header.
  const std::time_t now = in.clock ? in.clock() : std::time(nullptr);
  const std::size_t lc = startFinish(level);
  run_.report().loggedRows = lc;
  // Row 0 stands for the whole list: where it is a notice, nothing is written, whatever follows
  // it.
  if (lc > 0 && !run_.ctx.isNotice(0)) writeLogs(now, lc);
  // Follows writeLogs because that method puts back the earlier status or sets "Aborted". The
  // failure text is appended to the result, as in "Aborted - 3 items could not be handled"; in the
  // other order it would be overwritten.
  tellFailures();
  displayReset();
}

// What could not be handled is said at the end, where a long log that does
// not follow its rows (LiveScroll off) would hide it: a row under the
// others and the status text.
void RunEnd::tellFailures() {
  RunContext& ctx = run_.ctx;
  const long long n = ctx.failedItems;
  run_.report().failedItems = n;
  if (n <= 0) return;
  const std::string what = n == 1 ? "1 item could not be handled"
                                  : std::to_string(n) + " items could not be handled";
  run_.addRunRow("- " + what + (n == 1 ? ": its row says why -" : ": their rows say why -"), "",
                 true);
  // The row just added is the last one, so rowCount() - 1 names it; its first cell turns bold.
  ctx.setBold(ctx.rowCount() - 1, 0);
  if (run_.settings().getBool("LiveScroll")) run_.obs().scrollLogToEnd();
  run_.setStatus(run_.status() + " - " + what);
}

// The folder of the history logs; when it is gone, the user may have it
// made again in the data folder. "" when there is none.
std::string RunEnd::historyLogFolder() {
  // An existing folder is returned without a question. Otherwise the user is asked, and a newly
  // made folder is also put in the report as the new log path. writeLogs takes "" as the sign to
  // write nothing.
  const RunInput& in = run_.in;
  std::string logFolder = in.logPath.empty() ? std::string() : RunPaths::asFolder(in.logPath);
  if (!logFolder.empty() && platform::isDirectory(logFolder)) return logFolder;
  if (!run_.confirm("Could not append the current Log to the History Log. Do you want to create "
                    "a new History Log folder?",
                    "", "Create", "Cancel", 0) ||
      run_.dataFolder.empty())
    return "";
  logFolder = run_.dataFolder + platform::kLogFolderName + "/";
  platform::makeDirectories(logFolder);
  run_.report().logPath = logFolder;
  return logFolder;
}

// The history log and the current log of the run's rows.
void RunEnd::writeLogs(std::time_t now, std::size_t lc) {
  RunContext& ctx = run_.ctx;
  const int cc = ctx.columnCount();
  const std::string logFolder = historyLogFolder();
  if (logFolder.empty()) return;
  // The rows of the run by their kind: file rows and summary rows;
  // status and notice rows are not part of the logs.
  std::vector<const LogListRow*> written;
  // These pointers lead into the context's row vector, which may move its rows when it grows. The
  // block must be built from them before another row is added, as happens below with the abort
  // row.
  for (std::size_t i = 0; i < lc; ++i)
    if (!ctx.isNotice(i)) written.push_back(&ctx.rows()[i].row);
  // With the setting off the history file still gets a block, but one with a header and a note in
  // place of the rows. The current log holds the rows in both cases.
  const bool toHistory = run_.settings().getBool("WriteToHistoryLog");
  // Kept because the waiting text below would otherwise remain as the run's final status.
  const std::string keptStatus = run_.status();
  run_.obs().fileLabel("");
  run_.obs().counters("", "");
  run_.setStatus(toHistory ? "Writing data to the History Log - please wait"
                           : "Collecting data - please wait");
  // A stop by the user wins over an unexpected error when both occurred. An empty string means
  // that the run came to its normal end.
  const std::string abortRow = run_.stopped()         ? "- Aborted by user -"
                               : ctx.saveOptFileError ? "- Aborted by program -"
                                                      : "";
  const RunLog::Block block =
      RunLog::historyBlock(written, cc, RunLog::header(now), toHistory, abortRow);
  const std::string logFile =
      logFolder + GlobalThings::DefineLogType(static_cast<int>(ctx.function));
  const platform::FileResult wrote = RunLog::appendToFile(logFile, block.text);
  // A failed append is reported but does not end the method: the current log below still receives
  // the rows.
  if (!wrote)
    run_.message("Could not append the current Log to the History Log.",
                 logFile + ": " + wrote.error, "", 1);
  run_.obs().currentLog(run_.places().webFolderPath, static_cast<int>(ctx.function),
                        block.currentLog);
  run_.setStatus(keptStatus);
  run_.obs().progress(0, 1);
  if (abortRow.empty()) return;
  // The block already carries this text through historyBlock, so the row added here is for the
  // list on screen alone and is marked as a notice.
  run_.addRunRow(abortRow, "", true);
  ctx.setBold(ctx.rowCount() - 1, 0);
  if (run_.settings().getBool("LiveScroll")) run_.obs().scrollLogToEnd();
  run_.setStatus("Aborted");
  run_.report().stoppedByUser = run_.stopped();
  run_.report().abortedByProgram = !run_.stopped();
}

void RunEnd::displayReset() {
  run_.obs().counters("", "");
  run_.obs().fileLabel("");
  run_.report().savedSavePath = run_.places().outputPath;
  if (run_.settings().getBool("LiveScroll")) run_.obs().scrollLogToEnd();
  run_.places().totalLevels = 0;
  run_.obs().stopEnabled(false);
  // Finished means that the run went through its finishing, not that it handled every file; a
  // stopped run that got this far ends with this value too.
  run_.report().ending = RunEndReport::Ending::Finished;
}

void RunEnd::abortDisplay() {
  run_.obs().progress(0, 1);
  run_.setStatus("Aborted");
  run_.obs().counters("", "");
  run_.obs().fileLabel("");
  run_.report().savedSavePath = run_.places().outputPath;
  run_.report().ending = RunEndReport::Ending::Aborted;
}

void RunEnd::failed(const std::string& why) {
  failedWith("An unexpected error occurred while processing the file(s).", why);
}

void RunEnd::failedFinishing(const std::string& why) {
  failedWith("An unexpected error occurred while finishing the operation.", why);
}

// Shared by both failures. The status is cleared rather than set to "Aborted", and unexpectedError
// makes decideEndDisplay leave the hint alone.
void RunEnd::failedWith(std::string_view message, const std::string& why) {
  run_.message(message, why, "", 2);
  run_.obs().stopEnabled(false);
  run_.obs().counters("", "");
  run_.setStatus("");
  run_.obs().progress(0, 1);
  run_.report().ending = RunEndReport::Ending::Failed;
  run_.report().unexpectedError = true;
}

void RunEnd::recordTheEnd() {
  // Copies what the end display needs out of the run's state. Call it after the ending has added
  // its rows and set its status, or the report holds earlier values. cell() gives "" for a run
  // without rows.
  const RunContext& ctx = run_.ctx;
  RunEndReport& r = run_.report();
  r.function = ctx.function;
  r.scope = run_.in.scope;
  r.webFolderPath = run_.places().webFolderPath;
  r.status = run_.status();
  r.clearDroppedItems = true;  // every exit uses the pending list up
  r.firstRowFile = ctx.cell(0, 0);
  r.firstRowResult = ctx.cell(0, 1);
  r.firstRowIsNotice = ctx.isNotice(0);
  r.externalLinkChecking = run_.settings().getBool("ExternalLinkChecking");
  r.addAltAttributesToOpt = run_.settings().getBool("AddAltAttributesToOpt");
}

void decideEndDisplay(RunEndReport& r) {
  using Ending = RunEndReport::Ending;
  r.smartHandlingEnabled = r.scope != RunScope::File;
  switch (r.ending) {
    case Ending::Finished:
      r.hint = finishedHint(r);
      // Only an optimizer run with AddAltAttributesToOpt off gets the view caption; the checkers
      // and the other optimizer runs get the edit caption.
      r.viewCodeCaption = r.function == RunFunction::Optimize && !r.addAltAttributesToOpt
                              ? kViewCodeCaption
                              : kEditCodeCaption;
      if (r.loggedRows > 0) {
        r.hideButtonEnabled = true;
        r.hideButtonCaption = kHideCurrentLog;
      }
      // Without a chosen item there is nothing to repeat. A web folder run that does have one
      // leaves sameAgain as it was.
      if (r.chosenItem.empty())
        r.sameAgain = 0;
      else if (r.scope != RunScope::WebFolder)
        r.sameAgain = 1;
      break;
    case Ending::Aborted:
      r.hint = kDropSpotHint;
      r.hideButtonEnabled = true;
      r.hideButtonCaption = kHideCurrentLog;
      r.sameAgain = 0;
      break;
    case Ending::Stopped:
    case Ending::Failed:
      // An unexpected error leaves the hint as it was.
      if (!r.unexpectedError) r.hint = kDropSpotHint;
      break;
  }
}

}  // namespace trimora
