#pragma once
// Fixture trees for the duplicate-folder job: a temporary folder holding a
// web folder, a Rerozovar Output folder and a preferences folder, a
// recording observer and a settings snapshot with the values the job reads.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "app/ScriptedDialogs.h"
#include "duplicate/DupFiles.h"
#include "duplicate/DuplicateJob.h"
#include "platform/Files.h"
#include "platform/Folders.h"

namespace trimora::testing {

// An old, fixed modification time so copies and shifted dates differ.
inline constexpr std::time_t kOld = 1500000000;

class RecordingObserver : public RunObserver {
 public:
  void status(std::string_view text) override {
    std::lock_guard lock(m_);
    statuses.emplace_back(text);
    if (stopOnStatus.size() && text == stopOnStatus) stopAfter = stopAfterProgress;
  }
  void progress(long value, long maximum) override {
    std::lock_guard lock(m_);
    ++progressCalls;
    if (stopAfter > 0 && --stopAfter == 0) {
      if (killInstead) ::raise(SIGKILL);  // dies here, as a killed program does
      if (source) source->request_stop();
    }
    (void)value;
    (void)maximum;
  }
  void counters(std::string_view done, std::string_view total) override {
    std::lock_guard lock(m_);
    counted.emplace_back(done, total);
  }
  void eventLog(std::string_view text) override {
    std::lock_guard lock(m_);
    log += text;
  }
  void finished() override {
    std::lock_guard lock(m_);
    ++finishedCalls;
  }
  // Lines of the log, without their line ends.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < log.size()) {
      std::size_t end = log.find('\n', start);
      if (end == std::string::npos) end = log.size();
      out.push_back(log.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }
  // The lines of a duplication's log between its header and its closing
  // block: what it had to say.
  std::vector<std::string> entryLines() const {
    std::vector<std::string> out = lines();
    if (out.size() >= 5 && out[0].find(" LOG  ") != std::string::npos) out = {out.begin() + 2, out.end() - 2};
    return out;
  }
  std::vector<std::string> statusesStartingWith(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& s : statuses)
      if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
    return out;
  }

  std::mutex m_;
  std::vector<std::string> statuses;
  std::string log;
  int finishedCalls = 0;
  long progressCalls = 0;
  std::vector<std::pair<std::string, std::string>> counted;  // the "n of N" reports
  // Stop the job after this many progress reports following the status
  // (following the job's start when there is no status).
  std::string stopOnStatus;
  long stopAfterProgress = 0;
  long stopAfter = 0;
  bool killInstead = false;  // kill the whole process there instead
  std::stop_source* source = nullptr;
};

// Answers every question with Cancel and every notice with OK, silently.
class QuietDialogs : public Dialogs {
 public:
  DialogButton show(const DialogRequest& r) override {
    return r.showCancel ? DialogButton::Cancel : DialogButton::Action;
  }
};

class DupTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
    root = tmp_.path();  // ends with "/"
    setWebFolder("Sites", "shop");
    output = root + "Desktop/Rerozovar Output/";
    prefs = root + "config/Trimora/";
    ASSERT_TRUE(platform::makeDirectories(web));
    ASSERT_TRUE(platform::makeDirectories(output));
    settings.set("FileExtensions", std::vector<std::string>{".html", ".htm", ".css", ".gif", ".jpg", ".png"});
    settings.set("ConsiderCase", true);
    settings.set("CaseSensitive", true);
    settings.set("OptimizeJPEGimages", true);
    settings.set("OptimizePNGimages", true);
    settings.set("LiveScroll", true);
  }

  void setWebFolder(const std::string& parent, const std::string& name) {
    webName = name;
    web = root + parent + "/" + name + "/";
  }

  // Writes a file (parents made) with a fixed old modification time.
  void file(const std::string& path, const std::string& data = "x", std::time_t when = kOld) {
    ASSERT_TRUE(platform::makeDirectories(platform::parentPath(path)));
    ASSERT_TRUE(platform::writeFileAtomic(path, data, platform::Durability::Unsynced));
    ASSERT_EQ(dup::setModificationTime(path, when), 0);
  }
  void folder(const std::string& path) { ASSERT_TRUE(platform::makeDirectories(path)); }
  static std::time_t mtime(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : -1;
  }
  static bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }
  static std::string read(const std::string& path) {
    std::string s;
    (void)platform::readFile(path, s);
    return s;
  }

  DuplicateJobPaths paths() const {
    DuplicateJobPaths p;
    p.thisWebFolderPath = web;
    p.WebFolderName = webName;
    p.RerozovarOutputPath = output;
    p.dataFolder = prefs;
    p.CopyHiddenFiles = copyHidden;
    p.smartModeDisplay = "Today";
    return p;
  }

  DuplicateJobResult runJob(DuplicateMode mode, DuplicateJobPaths p, ScriptedDialogs& dialogs,
                            bool stopAtOnce = false) {
    observer = std::make_unique<RecordingObserver>();
    std::stop_source source;
    observer->source = &source;
    observer->stopOnStatus = stopOnStatus;
    observer->stopAfterProgress = stopAfterProgress;
    if (stopOnStatus.empty()) observer->stopAfter = stopAfterProgress;
    if (stopAtOnce) source.request_stop();
    DuplicateJob job(mode, settings, std::move(p), *observer, dialogs);
    DuplicateJobResult r = job.run(source.get_token());
    EXPECT_EQ(observer->finishedCalls, 1);
    return r;
  }
  DuplicateJobResult runJob(DuplicateMode mode, bool stopAtOnce = false) {
    ScriptedDialogs dialogs;
    return runJob(mode, paths(), dialogs, stopAtOnce);
  }

  void noStop() {
    stopOnStatus.clear();
    stopAfterProgress = 0;
  }

  // Runs the job in a child process that is killed midway, so nothing of
  // the job's own clean-up runs: at the afterProgress-th progress report
  // (counted as stopOnStatus says) or, with afterProgress 0, killAfter
  // microseconds after it started. True when it was killed before its end.
  bool runKilled(DuplicateMode mode, long afterProgress, long killAfterMicros = 0) {
    const pid_t child = ::fork();
    if (child == 0) {
      RecordingObserver quiet;
      quiet.stopOnStatus = stopOnStatus;
      quiet.stopAfterProgress = afterProgress;
      if (stopOnStatus.empty()) quiet.stopAfter = afterProgress;
      quiet.killInstead = true;
      QuietDialogs dialogs;
      DuplicateJob job(mode, settings, paths(), quiet, dialogs);
      job.run();
      ::_exit(0);
    }
    EXPECT_GT(child, 0);
    if (afterProgress == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros));
      ::kill(child, SIGKILL);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  platform::TempFolder tmp_;
  std::string root, web, webName, output, prefs;
  bool copyHidden = false;
  Settings settings;
  std::unique_ptr<RecordingObserver> observer;
  std::string stopOnStatus;
  long stopAfterProgress = 0;
};

}  // namespace trimora::testing
