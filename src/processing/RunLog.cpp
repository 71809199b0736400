/*
 * Makes the texts a run leaves behind: summary and status rows, notices, and the block that goes
 * into the history file. historyBlock measures the first cells, has logLine lay out each row and
 * returns two texts, one for the file and one for the current log. CurrentLogs keeps the latter by
 * web folder and function, with a mutex around each access. The row functions hold no state of
 * their own, so their results depend on their arguments, the settings and the locale.
 */
#include "processing/RunLog.h"

#include <cmath>

#include "app/GlobalThings.h"
#include "processing/RunPaths.h"
#include "settings/SettingsTable.h"

namespace trimora::RunLog {

// Rounds to the nearest whole percent, halves away from zero: 125 saved of 1000 is 12.5 and gives
// 13. A size of zero or less gives 0 instead of a division by zero.
long long percentSaved(long long saved, long long size) {
  if (size <= 0) return 0;
  return std::llround(static_cast<double>(saved) / static_cast<double>(size) * 100.0);
}

long long speedUpFigure(long long percent) {
  // Scales by 1.55, then cuts by a tenth up to five times while the figure has more than two
  // digits, dropping fractions each time. 100 percent gives 155, then 139, 125, 112, 100 and 90;
  // five steps are enough for any percentage up to 100.
  auto n = static_cast<long long>(static_cast<double>(percent) * 1.55);
  for (int i = 0; i < 5; ++i)
    if (n > 99) n = static_cast<long long>(static_cast<double>(n) * 0.9);
  return n;
}

std::string dateInfo(const Settings& s) {
  // The first setting that is on wins. Each suffix ends in "-", which closes a row begun with "-
  // ".
  if (s.getBool("DateTime")) return " -";
  if (s.getBool("DateToday")) return " today -";
  if (s.getBool("DateDefined")) return " since " + s.getText("RealDateField") + " -";
  return " in size -";
}

std::vector<LogListRow> summaryRows(long long webSize, long long totalSaved, long long percent) {
  std::vector<LogListRow> rows(5);
  // Rows 0, 2 and 4 stay blank as spacing, yet each still gets its three cells.
  for (auto& r : rows) r.cells.assign(3, "");
  rows[1].cells = {"Original Total Size (Web Files): " + std::to_string(webSize) +
                       "   Total Bytes Saved & Percentage Saved: ",
                   std::to_string(totalSaved), std::to_string(percent)};
  rows[3].cells[0] = "Average load and display time of your site is " +
                     std::to_string(speedUpFigure(percent)) + "% faster";
  return rows;
}

StatusRow statusRow(const StatusInput& in) {
  StatusRow r;
  // This text survives only where no case below replaces it, as for a single file that the
  // optimizer handled without logging a row.
  r.cell0 = in.scopeFile ? "- " + in.webFolderName + "/" + in.level : "- ";
  // A stopped or failed run says so; it never claims that nothing was found.
  if (in.stopped) {
    r.cell0 = "- Aborted by user";
    r.status = "Aborted";
    return r;
  }
  if (in.failed) {
    r.cell0 = "- Aborted by program";
    r.status = "Aborted";
    return r;
  }
  if (in.functionIndex != 0) {
    if (in.smartOn && (in.nothingCounted || in.nothingExamined)) {
      // finishedHint searches for the words "No files have been changed" in this row and in the
      // optimizer's below; a change of wording here has to be made there as well.
      r.cell0 = "- Smart Handling is on. No files have been changed" + in.suffix;
    } else if (!in.nothingExamined) {
      r.cell0 = "- ";
      r.cell1 = "No problems were found.";
    } else if (!in.scopeFile) {
      // Nothing was read: finding no problems would be a claim about no file.
      r.cell0 = "- No web files were found -";
      r.status = "Aborted";
    }
    return r;
  }
  if (in.smartOn) {
    // Names the image type that is switched off, since that may be why nothing was done: JPEG off
    // and PNG on gives "Optimizing JPEG Images is off".
    const char* what = in.optimizeJPEG && in.optimizePNG   ? "- Smart Handling is on"
                       : !in.optimizeJPEG && !in.optimizePNG ? "- Optimizing JPEG and PNG Images is off"
                       : !in.optimizeJPEG                   ? "- Optimizing JPEG Images is off"
                                                            : "- Optimizing PNG Images is off";
    r.cell0 = std::string(what) + ". No files have been changed" + in.suffix;
    return r;
  }
  if (!in.scopeFile) {
    r.cell0 = "- No web files were found -";
    r.status = "Aborted";
  }
  return r;
}

std::string leftOutRow(std::string_view done, long long n, std::string_view one,
                       std::string_view many, std::string_view remedy) {
  std::string row = "- " + std::string(done) + ": " + std::to_string(n) + " " +
                    std::string(n == 1 ? one : many);
  if (!remedy.empty()) row += "; " + std::string(remedy);
  return row + " -";
}

// The row quotes the setting's caption from the table, so it follows a renamed caption. The key
// must stay in SettingsTable, because the result of find is used directly.
std::string leftOutByNameRow(long long n) {
  return leftOutRow("Not checked", n, "file whose name starts with \"_\" or \"-\"",
                    "files whose name starts with \"_\" or \"-\"",
                    "\"" + std::string(SettingsTable::find("NotOptimizeSpecialFiles")->caption) +
                        "\" off checks such files");
}

std::size_t charCount(std::string_view text) {
  std::size_t n = 0;
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so "é" counts as one
  // although it takes two bytes.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string logLine(const LogListRow& row, std::size_t width, int columns) {
  static const std::string none;
  auto cell = [&](std::size_t i) -> const std::string& {
    return i < row.cells.size() ? row.cells[i] : none;
  };
  if (columns != 2 && columns != 3) return {};
  std::string line = cell(0);
  const std::size_t chars = charCount(line);
  // Pads by characters, not bytes, to keep the columns aligned: "é.html" has 6 characters in 7
  // bytes and gets 4 spaces at width 10. A longer text is not cut.
  if (width > chars) line.append(width - chars, ' ');
  line += '\t';
  line += cell(1);
  if (columns == 3) {
    line += '\t';
    line += cell(2);
  }
  return line;
}

std::string header(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  char date[64], time[64];
  // %x and %X follow the locale, so the form of date and time can differ between systems.
  std::strftime(date, sizeof date, "%x", &tm);
  std::strftime(time, sizeof time, "%X", &tm);
  return std::string(kHeaderStart) + date + " - " + time + " -";
}

Block historyBlock(const std::vector<const LogListRow*>& rows, int columns,
                   const std::string& headerLine, bool writeToHistoryLog,
                   const std::string& abortRow) {
  Block b;
  // The widest first cell sets the width for all rows, so a first pass over them is needed before
  // any line is made.
  std::size_t width = 0;
  for (const LogListRow* row : rows)
    if (!row->cells.empty()) width = std::max(width, charCount(row->cells[0]));
  b.text = headerLine + "\n";
  b.text += writeToHistoryLog
                ? std::string("\n")
                : "Writing data has been cancelled under the Miscellaneous tab in " +
                      GlobalThings::Prefs() + "\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string line = logLine(*rows[i], width, columns);
    if (writeToHistoryLog) b.text += line + "\n";
    // The line break goes between rows and not after the last, so line i of the current log is row
    // i of the list passed in.
    if (i) b.currentLog += '\n';
    b.currentLog += line;
  }
  // The abort row goes into the file's text alone; the current log holds nothing but the rows.
  if (!abortRow.empty()) b.text += abortRow + "\n";
  b.text += std::string(columns == 3 ? 75 : 53, '-') + "\n";
  b.text += " \n";
  return b;
}

platform::FileResult appendToFile(const std::string& path, std::string_view block) {
  return platform::appendFile(path, block);
}

}  // namespace trimora::RunLog

namespace trimora {

void CurrentLogs::set(const std::string& webFolderPath, int functionIndex, std::string text) {
  std::lock_guard lock(mutex_);
  // Each method passes the folder through asFolder, so that storing and looking up build the same
  // key.
  logs_[{RunPaths::asFolder(webFolderPath), functionIndex}] = std::move(text);
}

std::string CurrentLogs::get(const std::string& webFolderPath, int functionIndex) const {
  std::lock_guard lock(mutex_);
  auto it = logs_.find({RunPaths::asFolder(webFolderPath), functionIndex});
  // Returns a copy made under the lock. A log that was never set and one set to "" look the same
  // to the caller.
  return it == logs_.end() ? std::string() : it->second;
}

void CurrentLogs::clear(const std::string& webFolderPath, int functionIndex) {
  std::lock_guard lock(mutex_);
  logs_.erase({RunPaths::asFolder(webFolderPath), functionIndex});
}

void CurrentLogs::forget(const std::string& webFolderPath) {
  std::lock_guard lock(mutex_);
  const std::string key = RunPaths::asFolder(webFolderPath);
  // Drops the folder's logs for every function. erase returns the next entry, which keeps the loop
  // valid while it removes.
  for (auto it = logs_.begin(); it != logs_.end();)
    it = it->first.first == key ? logs_.erase(it) : std::next(it);
}

}  // namespace trimora
