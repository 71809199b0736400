#pragma once
// Shared helpers of the processing tests: a scratch site on disk, an
// observer that records what a run reports, and a stand-in function.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "app/RunObserver.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "processing/OptimizeCall.h"
#include "processing/Run.h"
#include "processing/RunContext.h"
#include "settings/Settings.h"

namespace trimora::testing {

// A scratch folder holding a web folder, the output folder, the preferences
// folder (with "Trimora Logs") and whatever a test adds.
class Site {
 public:
  explicit Site(std::string webFolderRel = "Sites/Shop") {
    EXPECT_TRUE(temp_.ok());
    root = temp_.path();
    web = root + webFolderRel + "/";
    output = root + "Rerozovar Output/";
    prefs = root + "config/Trimora/";
    logs = prefs + "Trimora Logs/";
    platform::makeDirectories(web);
    platform::makeDirectories(output);
    platform::makeDirectories(logs);
  }
  // Writes a file below root (parents made); returns its path.
  std::string file(const std::string& rel, const std::string& content = "<html></html>") {
    const std::string path = root + rel;
    platform::makeDirectories(platform::parentPath(path));
    const platform::FileResult written = platform::writeFileAtomic(path, content);
    EXPECT_TRUE(written.ok) << path << ": " << written.error;
    return path;
  }
  std::string folder(const std::string& rel) {
    platform::makeDirectories(root + rel);
    return root + rel + "/";
  }
  static void setTime(const std::string& path, std::time_t t) {
    struct utimbuf times {t, t};
    ::utime(path.c_str(), &times);
  }
  static std::string read(const std::string& path) {
    std::string out;
    platform::readFile(path, out);
    return out;
  }

  std::string root, web, output, prefs, logs;

 private:
  platform::TempFolder temp_;
};

// Tasks for a spread whose first waits (20 s at most) until another has
// begun on a second thread, so that they show whether other threads took
// any: used is the threads they ran on.
struct WaitForASecondThread {
  std::mutex m;
  std::condition_variable began;
  std::set<std::thread::id> used;
  void operator()(std::size_t index, unsigned) {
    std::unique_lock lock(m);
    used.insert(std::this_thread::get_id());
    if (index == 0)
      began.wait_for(lock, std::chrono::seconds(20), [&] { return used.size() > 1; });
    else
      began.notify_all();
  }
};

// Settings for a run: the defaults of the store with the options a test
// relies on made explicit.
// A run of the function over the whole web folder "Shop" of site.
inline RunInput webFolderRun(const Site& site, RunFunction function) {
  RunInput input;
  input.function = function;
  input.scope = RunScope::WebFolder;
  input.webFolderPath = site.web;
  input.webFolders = {{"Shop", site.web}};
  input.outputPath = site.output;
  input.dataFolder = site.prefs;
  input.logPath = site.logs;
  input.clock = [] { return std::time_t(1700000000); };
  return input;
}

inline Settings runSettings() {
  Settings s = Settings::defaults();
  s.set("FileExtensions", std::vector<std::string>{".html", ".htm", ".css", ".js", ".jpg", ".png"});
  s.set("NotOptimizeSpecialFiles", true);
  s.set("WriteToHistoryLog", true);
  s.set("LiveScroll", true);
  s.set("ExternalLinkChecking", false);
  s.set("ExcludedFolders", std::string());
  s.set("ConsiderCase", true);
  s.set("CapDupWebFolderName", false);
  s.setRadio("DateTime");
  return s;
}

struct Recorder : RunObserver {
  std::mutex m;
  std::vector<std::string> statuses, hints, dialogsSeen;
  std::vector<LogListRow> rows;
  std::vector<std::pair<std::size_t, int>> bold;
  std::vector<std::pair<std::string, std::string>> counterTexts;
  std::vector<std::pair<std::size_t, std::string>> switches;
  std::vector<std::tuple<std::string, int, std::string>> currentLogs;
  std::vector<bool> wheel;  // the busy wheel shown / hidden, in order
  RunEndReport report;
  int ended = 0, finishedCount = 0, cleared = 0, advice = 0;

  void reset() {
    std::lock_guard l(m);
    statuses.clear(); labelledStatuses.clear(); label.clear(); hints.clear(); dialogsSeen.clear(); rows.clear(); bold.clear();
    counterTexts.clear(); switches.clear(); currentLogs.clear(); wheel.clear();
    report = RunEndReport{};
    ended = finishedCount = cleared = advice = 0;
  }
  // The file label showing, and each status with the label beside it.
  std::string label;
  std::vector<std::pair<std::string, std::string>> labelledStatuses;
  void status(std::string_view t) override {
    std::lock_guard l(m);
    statuses.emplace_back(t);
    labelledStatuses.emplace_back(label, t);
  }
  void fileLabel(std::string_view t) override { std::lock_guard l(m); label = t; }
  void hint(std::string_view t) override { std::lock_guard l(m); hints.emplace_back(t); }
  void logRow(const LogListRow& r) override { std::lock_guard l(m); rows.push_back(r); }
  void clearLog() override { std::lock_guard l(m); rows.clear(); ++cleared; }
  void logCellBold(std::size_t r, int c) override { std::lock_guard l(m); bold.emplace_back(r, c); }
  void counters(std::string_view d, std::string_view t) override {
    std::lock_guard l(m);
    counterTexts.emplace_back(d, t);
  }
  void webFolderSwitched(std::size_t i, std::string_view p) override {
    std::lock_guard l(m);
    switches.emplace_back(i, p);
  }
  void currentLog(std::string_view p, int f, std::string_view t) override {
    std::lock_guard l(m);
    currentLogs.emplace_back(p, f, t);
  }
  void progressWheel(bool shown) override { std::lock_guard l(m); wheel.push_back(shown); }
  void showBrokenLinksAdvice() override { ++advice; }
  void runEnded(const RunEndReport& r) override { std::lock_guard l(m); report = r; ++ended; }
  void finished() override { std::lock_guard l(m); ++finishedCount; }

  std::vector<std::string> column(std::size_t c) {
    std::lock_guard l(m);
    std::vector<std::string> out;
    for (auto& r : rows) out.push_back(c < r.cells.size() ? r.cells[c] : "");
    return out;
  }
  // Cell 1 of the first row whose cell 0 is label.
  std::string resultOf(const std::string& label) {
    std::lock_guard l(m);
    for (auto& r : rows)
      if (!r.cells.empty() && r.cells[0] == label) return r.cells.size() > 1 ? r.cells[1] : "";
    return "<no row>";
  }
  std::string lastCurrentLog() {
    std::lock_guard l(m);
    return currentLogs.empty() ? "" : std::get<2>(currentLogs.back());
  }
};

// A function that records its calls and adds one row per file; behaviour
// per call can be scripted.
struct FakeCall : PerFileCall {
  struct Call {
    FileItem file;
    std::string text, relPath;
  };
  std::vector<Call> calls;
  int begun = 0;
  long long savePerFile = 0;  // as the optimizer would report it, for its summary
  long long savedThisRun = 0;
  FileOutcome beginRun(RunContext&) override {
    ++begun;
    savedThisRun = 0;
    return FileOutcome::Done;
  }
  std::function<void()> onFinish;  // called as the run finishes (it may throw)
  void finishRun(RunContext& ctx) override {
    if (onFinish) onFinish();
    if (ctx.function == RunFunction::Optimize) appendOptimizeSummary(ctx, savedThisRun);
  }
  std::function<FileOutcome(std::size_t, RunContext&)> onCall;

  FileOutcome handle(const FileItem& file, std::string text, std::string relPath,
                     RunContext& ctx) override {
    calls.push_back({file, text, relPath});
    LogListRow row;
    row.itemPath = file.path;
    if (ctx.columnCount() == 3)
      row.cells = {relPath, std::to_string(savePerFile), "1"};
    else
      row.cells = {relPath, "2 unbalanced tags"};
    ctx.addRow(row);
    savedThisRun += savePerFile;
    if (onCall) return onCall(calls.size(), ctx);
    return FileOutcome::Done;
  }
  std::vector<std::string> relPaths() const {
    std::vector<std::string> out;
    for (auto& c : calls) out.push_back(c.relPath);
    return out;
  }
};

}  // namespace trimora::testing
