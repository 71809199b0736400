#pragma once
// The duplicate-folder job: keeps the duplicate of the current web folder
// inside the Rerozovar Output folder. One object is one job in one mode:
//
//   Duplicate    build the duplicate when it is missing or was left
//                incomplete, with a reference copy in the backup for every
//                web file that has none; otherwise nothing
//   Refresh      delete the duplicate and build it again, with an event log
//   Synchronize  bring the duplicate in step (new and changed files in,
//                orphans out, resource forks stripped), with an event log
//   Remove       delete the duplicate and backup copy of a removed web folder
//
// run() does the work synchronously; start() runs it on its own thread.
// finished() comes once at the very end of every job, refused, failed or
// stopped ones included: it, not dupReady, is what a waiting caller waits
// for.
// The job reads only its settings snapshot and the paths it was given,
// reports through the observer (always ending with finished()), asks its
// questions through Dialogs, and never changes the web folder.

#include <atomic>
#include <chrono>
#include <functional>
#include <ctime>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/Dialogs.h"
#include "app/RunObserver.h"
#include "platform/CaseFreeLookup.h"
#include "platform/Files.h"
#include "platform/TreeWalk.h"
#include "settings/Settings.h"

namespace trimora {

namespace dup {
struct Entry;
}

enum class DuplicateMode { Duplicate, Refresh, Synchronize, Remove };

// What the job takes from the application state when it is made. Folder
// paths end with "/".
struct DuplicateJobPaths {
  std::string thisWebFolderPath;
  std::string WebFolderName;
  std::string RerozovarOutputPath;
  std::string delWebFolderName;   // Remove: the removed web folder's name
  std::string dataFolder;  // holds "Trimora Backup"; "" for none
  // The web folders that nothing of the job may delete or write into (the
  // menu's folders, a removed one's too): a folder of the backup that is or
  // holds one of them, or lies inside one, is left alone.
  std::vector<std::string> webFolderPaths;
  bool CopyHiddenFiles = false;
  int FunctionIndex = 0;
  int webFolderMenuRows = 1;
  std::string currentMenuRowText;  // "label   |   path"
  // What the event-log field holds now. When EventLog::emptiesCodeField()
  // says so (it shows a page's code), the caller empties the field before
  // start(); the job's log then starts empty too.
  std::string codeFieldText;
  std::string smartModeDisplay;    // the smart-handling mode shown now
};

enum class DuplicateOutcome {
  Finished,  // ran to its end
  Aborted,   // stopped by the user
  Failed,    // an unexpected error ended it
  Refused    // its paths were unusable; nothing was done
};

struct DuplicateJobResult {
  DuplicateMode mode = DuplicateMode::Duplicate;
  DuplicateOutcome outcome = DuplicateOutcome::Failed;
  std::string failure;  // why, for Failed and Refused

  // The duplicate is there (a Duplicate job that ran): ends the start-up
  // wait. A stopped duplication still counts, but stays marked incomplete
  // and the next Duplicate job completes it.
  bool dupReady = false;
  // A Duplicate job made the duplicate whole this time (it was missing or
  // left incomplete, the copy was not stopped or cut short, and no item of
  // the web folder was left out): the user hears that the web folder has
  // been duplicated.
  bool freshDuplicate = false;
  bool wroteEntries = false;      // the log holds entry lines of this job
  bool codeFieldEmptied = false;  // the field held a page's code: empty it
                                  // before showing eventLog() text
  std::string eventLogText;       // the whole field after the closing lines
  // The job's event log shows: always for Synchronize and Refresh, for a
  // duplication once it has a line to write (what it could not read or
  // copy), each under its header.
  bool showEventLog = false;

  // Follow-up. The job asked whether to optimize the files it left and the
  // user chose "Optimize": the caller sets Date + Time mode and function 0,
  // turns on duplicate smart handling, starts an optimize run over the
  // entire web folder and appends EventLog::optimizedNowNotice().
  bool startOptimizeRun = false;
  bool needsOptimizing = false;  // files were left for an optimize run
  // A Synchronize job that started no run: show initialTimeDate in the
  // smart-mode display again and turn on its mode (smartModeFor).
  bool restoreSmartMode = false;
  std::string initialTimeDate;

  // A complete Synchronize lists the web folder's file names (no aliases,
  // hidden ones included) for the link checker, in walk order.
  bool allFilesRebuilt = false;
  std::vector<std::string> allFiles;

  // Work done, for the caller's own use and for measurements.
  long filesCopied = 0;
  long itemsDeleted = 0;
};

// The preferences radio button of a smart-mode display text: "DateTime",
// "DateToday", "FileSize" or "DateDefined".
std::string smartModeFor(std::string_view displayText);

class DuplicateJob {
 public:
  DuplicateJob(DuplicateMode mode, Settings settings, DuplicateJobPaths paths,
               RunObserver& observer, Dialogs& dialogs);
  // Asks a running job to stop and waits for it; so never destroy a job
  // from inside its own observer calls.
  ~DuplicateJob();
  DuplicateJob(const DuplicateJob&) = delete;
  DuplicateJob& operator=(const DuplicateJob&) = delete;

  // The whole job, on the calling thread. A job runs once; a second call
  // does nothing and returns the first result.
  DuplicateJobResult run(std::stop_token stop = {});

  // Runs the job on its own thread. Stop only asks; the job ends at its
  // next item and then calls the observer's finished().
  void start();
  void requestStop();
  void join();
  // Valid once finished() has been called.
  const DuplicateJobResult& result() const { return result_; }
  DuplicateMode mode() const { return mode_; }

  // A Duplicate job for these paths that could not be started: a missing
  // duplicate is marked unfinished, so that whatever a run writes there
  // before the next Duplicate job, that job still copies the whole web
  // folder. An existing duplicate is left as that job would leave it.
  static void markNotStarted(const DuplicateJobPaths& paths);

 private:
  using Guard = platform::FolderGuard;

  // Job bodies.
  void common();
  void synchronizeJob();
  void refreshJob();
  void duplicateJob();
  void removeJob();
  void endSteps();

  // Walks (named as in the rest of the program).
  void SynchronizeDupWebFolder();
  void DuplicateWebFolder(const std::string& src, const std::string& dstParent,
                          const std::string& targetName, Guard& guard);
  void UpdateDuplicateWebFolderContents(const std::string& src, const std::string& wantedName,
                                        const std::string& dstParent,
                                        const std::string& targetName, Guard& guard);
  void CleanupDuplicateWebFolderFiles(const std::string& dupFolder, const std::string& webFolder,
                                      Guard& guard);
  void CleanupDuplicateWebFolderFolders(const std::string& dupFolder,
                                        const std::string& webFolder, Guard& guard);
  void cleanupPass(const std::string& dupFolder, const std::string& webFolder, bool folders,
                   Guard& guard);
  void CountItems(const std::string& folder, long& target);
  void CountFiles(const std::string& folder, long& target);
  void CountWebFiles(const std::string& folder);
  int CountLevels(const std::string& folder);
  void DeleteResForks(const std::string& folder);
  void CreateBackupFolder(const std::string& src, const std::string& dstParent,
                          const std::string& targetName, Guard& guard);
  // The levels of those two walks, without their guard against the
  // unexpected.
  void copyLevel(const std::string& src, const std::string& dstParent,
                 const std::string& targetName, Guard& guard);
  void backupLevel(const std::string& src, const std::string& dstParent,
                   const std::string& targetName, Guard& guard);
  // Deletes folder with all it holds; countProgress advances the item
  // counter as it goes.
  bool RemoveDuplicateWebFolder(const std::string& folder, bool countProgress = true);

  // Helpers.
  bool stopped() const { return stop_.stop_requested(); }
  void status(std::string_view text);
  void progress(long value, long maximum);
  // A walk that shows "n of N" begins: the bar's maximum and the total N,
  // n from 0. progressValue then advances the bar with every item and n
  // at most every kCountersInterval.
  void measure(long total);
  void progressValue(long value);
  void hideCounters();
  void append(std::string_view text);
  // The header the job's log begins with (jobWord: "SYNCHRONIZE ",
  // "REFRESH " or "").
  void startLog(std::string_view jobWord);
  void entry(std::string line);
  void alert(std::string_view text, std::string_view explanation = {});
  // An alert of the copy about item, shown unless a copy before this one
  // showed it and the duplicate's mark still remembers that (metBefore).
  void alertOnce(std::string_view text, const std::string& item);
  // Notes that the copy met (and alerts or names) text about item; true
  // when an earlier copy that left the duplicate unfinished met it too.
  bool metBefore(std::string_view text, const std::string& item);
  bool removeChild(const std::string& parent, const std::string& name);
  bool removeInTheWay(const platform::HeldFolder& folder, const dup::Entry& item,
                      bool withCompanion);
  // The walk of a whole tree below folder for the walks that need no
  // counterpart: visit sees every item but the files' companions; the walk
  // ends at a stop request and alerts a folder nested too deeply.
  // false when a folder was nested too deeply to enter.
  bool walkItems(const std::string& folder, std::string_view tooDeepAlert,
                 const std::function<void(const platform::WalkItem&)>& visit);
  void nameTaken(const std::string& srcPath, const std::string& dupFolder,
                 const std::string& name);
  void unreadableFolder(const std::string& folder, int error);
  void unreadableSource(const std::string& path, int error);
  void notCopied(const std::string& srcPath, int error);
  // The name the web folder's duplicate takes (without white space at its
  // ends, as every name in the duplicate), before any capitals.
  std::string dupTopName() const;
  std::string dupRoot() const;  // "" when missing
  std::string dupName() const;  // actual name of the duplicate's top folder

  // What the mark beside an unfinished duplicate says: its copy was not
  // completed, or the old duplicate of a refresh was not yet all deleted.
  enum class Unfinished { No, Copying, Deleting };
  std::string incompleteMark() const;
  void setUnfinished(Unfinished state);
  Unfinished unfinished() const;
  std::string backupFolder() const;
  // Whether folder (in the backup) and a web folder of the job lie inside
  // each other, their links resolved: then the job neither builds nor
  // deletes anything there.
  bool holdsAWebFolder(const std::string& folder) const;
  void capitalizeDuplicate();
  bool copyWebFolder(const std::string& targetName);  // true when complete
  // A copy (or a folder) that the copy of the web folder or the backup
  // copy could not write, named by shown (from "Rerozovar Output" or
  // "Trimora Backup" on): a copy into the duplicate (srcPath, the web
  // folder's item) is named in the log too. Kept with the mark of an
  // incomplete duplicate, so that a later job that meets it again tries
  // again without naming it once more.
  void notWritten(int error, const std::string& shown, const std::string& srcPath = {});
  // After the copies: the mark keeps what did not arrive and what was
  // alerted, and one alert names what did not arrive this time and had not
  // the last time.
  void settleNotWritten();
  void alertNotWritten();
  // What the mark of an unfinished copy remembers: what did not arrive,
  // and what an earlier copy alerted.
  void readMark();
  // Marks the duplicate unfinished, with what did not arrive and what was
  // alerted.
  void markNotWritten(const std::set<std::string>& items, const std::set<std::string>& alerted);

  const DuplicateMode mode_;
  const Settings settings_;
  const DuplicateJobPaths paths_;
  RunObserver& observer_;
  Dialogs& dialogs_;
  std::stop_token stop_;
  std::jthread thread_;
  std::atomic<bool> ran_{false};
  DuplicateJobResult result_;

  // Working state of the run.
  std::string webPath_;     // web folder, no trailing "/"
  std::string outputPath_;  // output folder, no trailing "/"
  std::string outputShort_; // output folder as log lines shorten it (with "/")
  std::string prefix_;      // path prefix of the web-folder short form
  std::string tag_;
  std::time_t startTime_ = 0;
  std::string log_;
  bool headed_ = false;  // the job's header is in the log
  bool writeToEventLog_ = false;
  bool needsOptimizing_ = false;
  int timePrecision_ = 1;  // seconds the duplicate's disk keeps times to
  bool copyFailed_ = false;        // the duplicate could not be written as it should
  // What the copy could not write (from "Rerozovar Output" on, a folder
  // ending "/"), with the error, in walk order; what an earlier job could
  // not write, as its mark says.
  std::vector<std::pair<std::string, int>> notWritten_;
  std::set<std::string> notWrittenBefore_;
  // What this copy alerted (or would have, had an earlier one not), and
  // what the mark says earlier copies alerted: each an alert's text and
  // its item.
  std::set<std::string> alertedNow_, alertedBefore_;
  bool sourceAlertShown_ = false;  // an unreadable item of the web folder was alerted
  bool itemsLeftOut_ = false;      // items of the web folder that no copy can take
  long progressMax_ = 0;
  static constexpr std::chrono::milliseconds kCountersInterval{40};
  bool countersShown_ = false;
  long countersTotal_ = 0;
  std::chrono::steady_clock::time_point nextCounters_{};
  long TotalWebFolderItems_ = 0, CountedWebFolderItems_ = 0, CountedWebFolderFiles_ = 0;
  long TotalDupWebFolderItems_ = 0, CountedDupWebFolderItems_ = 0, TotalWebFolderFiles_ = 0;
  std::vector<std::string> allFiles_;
  std::set<std::string> unreadable_;  // items named in the log as unreadable
};

}  // namespace trimora
