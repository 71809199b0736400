#include "duplicate/DuplicateJob.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "duplicate/DupFiles.h"
#include "duplicate/EventLog.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "processing/RunPaths.h"
#include "text/Text.h"

namespace trimora {

namespace {

std::string withoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The mark beside an unfinished duplicate, in the output folder (no "/" at
// its end), and what it says.
std::string unfinishedMark(const std::string& outputPath, const std::string& webFolderName) {
  return platform::joinPath(outputPath, ".Trimora incomplete - " + webFolderName);
}
constexpr std::string_view kMarkCopying = "This duplicate web folder was not completed.\n";
constexpr std::string_view kMarkDeleting = "This duplicate web folder was not all deleted.\n";
// The lines after the first: what did not arrive, one a line, and what was
// alerted, after this. A line holds any byte: a backslash is written as
// two, a line end as a backslash and "n" (or "r").
constexpr std::string_view kMarkAlerted = "Alerted: ";

std::string markLine(std::string_view item) {
  std::string out;
  out.reserve(item.size() + 1);
  for (const char c : item) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out.push_back(c);
  }
  out.push_back('\n');
  return out;
}

// A line of the mark as it was written; a backslash before anything else
// stays as it is, as in a mark of an earlier version, which wrote the
// names as they were.
std::string fromMarkLine(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    if (line[i] == '\\' && (next == '\\' || next == 'n' || next == 'r')) {
      out.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : '\\');
      ++i;
    } else {
      out.push_back(line[i]);
    }
  }
  return out;
}

// The key by which the mark remembers an alert: its text and its item.
std::string alertKey(std::string_view text, std::string_view item) {
  std::string key(text);
  key.push_back('\n');
  key.append(item);
  return key;
}

}  // namespace

std::string smartModeFor(std::string_view displayText) {
  if (text::equalsCI(displayText, "Date + Time")) return "DateTime";
  if (text::equalsCI(displayText, "Today")) return "DateToday";
  if (text::equalsCI(displayText, "File Size")) return "FileSize";
  return "DateDefined";
}

DuplicateJob::DuplicateJob(DuplicateMode mode, Settings settings, DuplicateJobPaths paths,
                           RunObserver& observer, Dialogs& dialogs)
    : mode_(mode),
      settings_(std::move(settings)),
      paths_(std::move(paths)),
      observer_(observer),
      dialogs_(dialogs) {
  result_.mode = mode_;
}

DuplicateJob::~DuplicateJob() {
  if (thread_.joinable()) {
    thread_.request_stop();
    thread_.join();
  }
}

void DuplicateJob::start() {
  if (ran_.load() || thread_.joinable()) return;
  thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

void DuplicateJob::requestStop() {
  if (thread_.joinable()) thread_.request_stop();
}

void DuplicateJob::join() {
  if (thread_.joinable()) thread_.join();
}

DuplicateJobResult DuplicateJob::run(std::stop_token stop) {
  if (ran_.exchange(true)) return result_;
  stop_ = stop;
  try {
    common();
    if (result_.outcome != DuplicateOutcome::Refused) {
      switch (mode_) {
        case DuplicateMode::Synchronize: synchronizeJob(); break;
        case DuplicateMode::Refresh: refreshJob(); break;
        case DuplicateMode::Remove: removeJob(); break;
        case DuplicateMode::Duplicate: duplicateJob(); break;
      }
      endSteps();
    }
  } catch (const std::exception& e) {
    result_.outcome = DuplicateOutcome::Failed;
    result_.failure = e.what();
  } catch (...) {
    result_.outcome = DuplicateOutcome::Failed;
    result_.failure = "unexpected error";
  }
  if (result_.outcome == DuplicateOutcome::Failed) {
    result_.dupReady = false;
    result_.eventLogText = log_;
    status("");
    progress(0, 1);
    hideCounters();
  }
  observer_.finished();
  return result_;
}

// The checks before anything is touched; a refused job changes nothing.
void DuplicateJob::common() {
  startTime_ = std::time(nullptr);
  auto refuse = [this](std::string why) {
    result_.outcome = DuplicateOutcome::Refused;
    result_.failure = std::move(why);
  };
  const auto& p = paths_;
  if (p.RerozovarOutputPath.empty() || p.RerozovarOutputPath.front() != '/' ||
      !platform::isDirectory(p.RerozovarOutputPath))
    return refuse("The Rerozovar Output folder could not be found.");
  outputPath_ = withoutSlash(p.RerozovarOutputPath);
  outputShort_ = outputPath_ + "/";
  if (mode_ != DuplicateMode::Remove) {
    if (p.thisWebFolderPath.empty() || p.thisWebFolderPath.front() != '/' ||
        !platform::isDirectory(p.thisWebFolderPath))
      return refuse("The web folder could not be found.");
    if (!dup::isSingleName(p.WebFolderName))
      return refuse("The web folder has no usable name.");
    webPath_ = withoutSlash(p.thisWebFolderPath);
    if (platform::isSameOrInside(webPath_, outputPath_) ||
        platform::isSameOrInside(outputPath_, webPath_))
      return refuse("The web folder and the Rerozovar Output folder must not lie inside each other.");
  } else if (!dup::isSingleName(p.delWebFolderName)) {
    return refuse("The removed web folder has no usable name.");
  }
  tag_ = dup::EventLog::webFolderTag(p.webFolderMenuRows, p.currentMenuRowText);
  prefix_ = dup::EventLog::pathPrefix(webPath_ + "/");
  result_.outcome = DuplicateOutcome::Finished;

  const bool logJob = mode_ == DuplicateMode::Synchronize || mode_ == DuplicateMode::Refresh;
  result_.showEventLog = logJob;
  if (logJob) result_.initialTimeDate = p.smartModeDisplay;
  status("Preparing...");
  progress(0, 0);
  if (dup::EventLog::emptiesCodeField(p.codeFieldText)) {
    result_.codeFieldEmptied = true;
  } else {
    log_ = p.codeFieldText;
  }
}

void DuplicateJob::synchronizeJob() {
  startLog("SYNCHRONIZE ");
  SynchronizeDupWebFolder();
  capitalizeDuplicate();
  CountedWebFolderFiles_ = 0;
  TotalWebFolderFiles_ = 0;
  const std::string root = dupRoot();
  if (!root.empty()) CountFiles(root, TotalWebFolderFiles_);
  measure(TotalWebFolderFiles_);
  status("Removing resource forks");
  if (!root.empty()) DeleteResForks(root);
}

void DuplicateJob::refreshJob() {
  startLog("REFRESH ");
  bool hadOld = false, removedOld = true;
  if (const std::string old = dupName(); !old.empty()) {
    hadOld = true;
    // Marked before the first deletion: a job killed while deleting leaves
    // the next duplicate job to finish this refresh.
    setUnfinished(Unfinished::Deleting);
    TotalWebFolderItems_ = 0;
    CountItems(platform::joinPath(outputPath_, old), TotalWebFolderItems_);
    progress(0, TotalWebFolderItems_);
    status("Deleting your duplicate web folder");
    CountedWebFolderItems_ = 0;
    TotalWebFolderItems_ = 0;
    removedOld = removeChild(outputPath_, old);
    // The deletion is over: what it could not delete is no half-deleted
    // duplicate to finish off but an incomplete one. The next job completes
    // it and keeps what is there, copies optimized since included.
    if (!removedOld) setUnfinished(Unfinished::Copying);
  }
  TotalWebFolderItems_ = 0;
  CountItems(webPath_, TotalWebFolderItems_);
  measure(TotalWebFolderItems_);
  status("Duplicating your original web folder");
  CountedWebFolderItems_ = 0;
  if (removedOld && copyWebFolder(dupTopName())) setUnfinished(Unfinished::No);
  settleNotWritten();
  capitalizeDuplicate();
  writeToEventLog_ = true;
  if (hadOld)
    append(removedOld ? "Deleted the old duplicate web folder.\n"
                      : "Could not delete the old duplicate web folder.\n");
  if (!removedOld)
    append("The duplicate web folder was not built again.\n");
  else if (stopped() || copyFailed_)
    append("The new duplicate web folder in the Rerozovar Output folder is incomplete.\n");
  else
    append("Created a new duplicate web folder in the Rerozovar Output folder.\n");
  TotalWebFolderFiles_ = 0;
  const std::string root = dupRoot();
  if (!root.empty()) CountFiles(root, TotalWebFolderFiles_);
  CountedWebFolderFiles_ = 0;
  measure(TotalWebFolderFiles_);
  status("Removing resource forks");
  if (!root.empty()) DeleteResForks(root);
  if (!stopped()) append("Removed all resource forks from the duplicate files.\n");
}

void DuplicateJob::duplicateJob() {
  std::string existing = dupName();
  const Unfinished left = unfinished();
  if (!existing.empty() && left == Unfinished::No) {
    progress(0, 1);
    result_.dupReady = true;
    return;
  }
  readMark();
  if (!existing.empty() && left == Unfinished::Deleting) {
    // A refresh ended while it deleted the old duplicate: finish it.
    status("Deleting your duplicate web folder");
    if (removeChild(outputPath_, existing)) {
      existing.clear();
    } else {
      // What is left is completed below and kept from now on.
      alert("Could not delete all of the duplicate web folder " + existing + ".");
      setUnfinished(Unfinished::Copying);
    }
  }
  status("Preparing to duplicate your web folder - please wait");
  progress(0, 0);
  TotalWebFolderItems_ = 0;
  CountedWebFolderItems_ = 0;
  CountItems(webPath_, TotalWebFolderItems_);
  measure(TotalWebFolderItems_);
  status("Duplicating your entire web folder - please wait");
  const bool copied = copyWebFolder(existing.empty() ? dupTopName() : existing);
  capitalizeDuplicate();
  if (const std::string backup = backupFolder();
      !backup.empty() && !holdsAWebFolder(platform::joinPath(backup, dupTopName()))) {
    CountedWebFolderItems_ = 0;
    measure(TotalWebFolderItems_);
    if (platform::makeDirectories(backup, 0700)) {
      status("Building a backup copy of your web folder - please wait");
      Guard guard;
      if (guard.enterTop(webPath_)) CreateBackupFolder(webPath_, backup, dupTopName(), guard);
    }
  }
  // Complete once every item that could be read is in; a backup copy cut
  // short is completed by the next duplication of a missing duplicate or
  // by the File Size runs, which make the reference copies they miss.
  if (copied && !stopped()) {
    setUnfinished(Unfinished::No);
    result_.freshDuplicate = !itemsLeftOut_;
  }
  settleNotWritten();
  result_.dupReady = true;
}

void DuplicateJob::removeJob() {
  const std::string& name = paths_.delWebFolderName;
  const std::string found = platform::findChildCaseFree(outputPath_, RunPaths::duplicateName(name));
  TotalWebFolderItems_ = 0;
  if (!found.empty()) CountItems(platform::joinPath(outputPath_, found), TotalWebFolderItems_);
  progress(0, TotalWebFolderItems_);
  status("Deleting your duplicate web folder");
  CountedWebFolderItems_ = 0;
  if (!found.empty() && !removeChild(outputPath_, found)) {
    result_.failure = "Could not delete all of the duplicate web folder " + found + ".";
    alert(result_.failure);
  }
  ::unlink(unfinishedMark(outputPath_, name).c_str());
  // The removed web folder's reference copies go with it.
  if (const std::string backup = backupFolder(); !backup.empty()) {
    const std::string copy = platform::findChildCaseFree(backup, RunPaths::duplicateName(name));
    if (!copy.empty() && holdsAWebFolder(platform::joinPath(backup, copy)))
      alert("The backup copy of the web folder " + name + " was not deleted.",
            "The folder " + platform::joinPath(backup, copy) +
                " is a web folder, or holds or lies inside one.");
    else if (!copy.empty())
      removeChild(backup, copy);
  }
}

void DuplicateJob::endSteps() {
  const bool wasStopped = stopped();
  status(wasStopped ? "Aborted" : "Finished");
  progress(0, 1);
  hideCounters();
  if (result_.showEventLog) {
    namespace EL = dup::EventLog;
    if (needsOptimizing_) append(EL::kPendingOptimization);
    if (writeToEventLog_) {
      if (wasStopped) append(EL::kAborted);
    } else if (text::containsBytes(log_, EL::kMarker)) {
      append(wasStopped ? EL::kAbortedNoAction : EL::kNoAction);
    }
    if (!log_.empty()) append(EL::separatorBlock());
  }
  result_.wroteEntries = writeToEventLog_;
  result_.eventLogText = log_;
  result_.needsOptimizing = needsOptimizing_;
  result_.outcome = wasStopped ? DuplicateOutcome::Aborted : DuplicateOutcome::Finished;

  // Follow-up: offer to optimize at once what the job left for a run. A
  // job the user stopped (or the quit stopped) asks nothing more: the log's
  // notice tells how to optimize those files later.
  if (needsOptimizing_ && !wasStopped) {
    bool extraCancelButton = false;
    result_.startOptimizeRun = ConfirmModule::Confirm(
        dialogs_, extraCancelButton,
        "The log shows files which need to be optimized yet. Do you want to optimize them now?",
        "", "Optimize", "Cancel", static_cast<int>(DialogIcon::Note));
  }
  if (!result_.startOptimizeRun && mode_ == DuplicateMode::Synchronize)
    result_.restoreSmartMode = true;
}

// ---------------------------------------------------------------------------

void DuplicateJob::status(std::string_view text) { observer_.status(text); }

void DuplicateJob::progress(long value, long maximum) {
  progressMax_ = maximum;
  observer_.progress(value, maximum);
}

void DuplicateJob::measure(long total) {
  progress(0, total);
  countersTotal_ = total;
  countersShown_ = true;
  observer_.counters("0", std::to_string(total));
  nextCounters_ = {};  // the first item shows at once
}

void DuplicateJob::progressValue(long value) {
  observer_.progress(value, progressMax_);
  if (!countersShown_) return;
  // The count changes with every item; the display needs it only now and
  // then.
  const auto now = std::chrono::steady_clock::now();
  if (now < nextCounters_) return;
  nextCounters_ = now + kCountersInterval;
  observer_.counters(std::to_string(value), std::to_string(countersTotal_));
}

void DuplicateJob::hideCounters() {
  countersShown_ = false;
  observer_.counters("", "");
}

void DuplicateJob::append(std::string_view text) {
  log_.append(text);
  observer_.eventLog(text);
}

void DuplicateJob::startLog(std::string_view jobWord) {
  headed_ = true;
  result_.showEventLog = true;
  append(dup::EventLog::header(jobWord, tag_, startTime_));
}

void DuplicateJob::entry(std::string line) {
  // A job that keeps no log of its own (a duplication) begins one with
  // the first thing it has to say.
  if (!headed_) startLog("");
  writeToEventLog_ = true;
  line = dup::EventLog::duplicateShortForm(line, outputShort_);
  line.push_back('\n');
  append(line);
}

void DuplicateJob::alert(std::string_view text, std::string_view explanation) {
  MessageModule::Message(dialogs_, text, explanation, "", static_cast<int>(DialogIcon::Caution));
}

std::string DuplicateJob::dupTopName() const {
  return RunPaths::duplicateName(paths_.WebFolderName);
}

std::string DuplicateJob::dupName() const {
  std::string name = platform::findChildCaseFree(outputPath_, dupTopName());
  if (name.empty()) return {};
  dup::Entry e;
  if (!dup::statEntry(platform::joinPath(outputPath_, name), e) || !e.isFolder())
    throw std::runtime_error("The duplicate web folder " + name + " is not a folder.");
  return name;
}

std::string DuplicateJob::dupRoot() const {
  const std::string name = dupName();
  return name.empty() ? std::string() : platform::joinPath(outputPath_, name);
}

std::string DuplicateJob::incompleteMark() const {
  return unfinishedMark(outputPath_, paths_.WebFolderName);
}

void DuplicateJob::markNotStarted(const DuplicateJobPaths& paths) {
  const std::string output = withoutSlash(paths.RerozovarOutputPath);
  if (output.empty() || output.front() != '/' || !dup::isSingleName(paths.WebFolderName) ||
      !platform::isDirectory(output))
    return;
  if (!platform::findChildCaseFree(output, RunPaths::duplicateName(paths.WebFolderName)).empty())
    return;
  (void)platform::writeFileAtomic(unfinishedMark(output, paths.WebFolderName), kMarkCopying);
}

void DuplicateJob::setUnfinished(Unfinished state) {
  if (state == Unfinished::No)
    ::unlink(incompleteMark().c_str());
  else
    (void)platform::writeFileAtomic(
        incompleteMark(), state == Unfinished::Deleting ? kMarkDeleting : kMarkCopying);
}

DuplicateJob::Unfinished DuplicateJob::unfinished() const {
  std::string text;
  if (!platform::readFile(incompleteMark(), text)) return Unfinished::No;
  return text == kMarkDeleting ? Unfinished::Deleting : Unfinished::Copying;
}

std::string DuplicateJob::backupFolder() const {
  std::string root = platform::backupRoot(paths_.dataFolder);
  if (!root.empty()) root.pop_back();  // the folder's own path, as the walks join it
  return root;
}

void DuplicateJob::capitalizeDuplicate() {
  if (!settings_.getBool("CapDupWebFolderName")) return;
  const std::string name = dupName();
  if (name.empty()) return;
  const std::string upper = text::toUpperAscii(name);
  if (upper != name) (void)dup::renameEntry(outputPath_, name, upper);
}

// The whole copy of the web folder, marked unfinished until the caller
// clears the mark, so a later job completes it; true when it ran to its end
// without a failed copy.
bool DuplicateJob::copyWebFolder(const std::string& targetName) {
  markNotWritten(notWrittenBefore_, alertedBefore_);
  copyFailed_ = false;
  notWritten_.clear();
  Guard guard;
  if (guard.enterTop(webPath_)) DuplicateWebFolder(webPath_, outputPath_, targetName, guard);
  return !stopped() && !copyFailed_;
}

void DuplicateJob::settleNotWritten() {
  if ((!notWritten_.empty() || !alertedNow_.empty()) && unfinished() == Unfinished::Copying) {
    // The mark keeps what did not arrive and what was alerted; a stopped
    // copy keeps what it had not met yet too.
    std::set<std::string> items, alerted = alertedNow_;
    for (const auto& failure : notWritten_) items.insert(failure.first);
    if (stopped()) {
      items.insert(notWrittenBefore_.begin(), notWrittenBefore_.end());
      alerted.insert(alertedBefore_.begin(), alertedBefore_.end());
    }
    markNotWritten(items, alerted);
  }
  alertNotWritten();
}

void DuplicateJob::markNotWritten(const std::set<std::string>& items,
                                  const std::set<std::string>& alerted) {
  std::string mark(kMarkCopying);
  for (const std::string& item : items) mark += markLine(item);
  for (const std::string& key : alerted) mark += std::string(kMarkAlerted) + markLine(key);
  (void)platform::writeFileAtomic(incompleteMark(), mark);
}

void DuplicateJob::readMark() {
  notWrittenBefore_.clear();
  alertedBefore_.clear();
  std::string text;
  if (!platform::readFile(incompleteMark(), text) || text.rfind(kMarkCopying, 0) != 0) return;
  for (std::size_t start = kMarkCopying.size(); start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(start, end - start);
    if (line.rfind(kMarkAlerted, 0) == 0)
      alertedBefore_.insert(fromMarkLine(line.substr(kMarkAlerted.size())));
    else if (!line.empty())
      notWrittenBefore_.insert(fromMarkLine(line));
    start = end + 1;
  }
}

bool DuplicateJob::metBefore(std::string_view text, const std::string& item) {
  std::string key = alertKey(text, withoutSlash(item));
  const bool before = alertedBefore_.count(key) != 0;
  alertedNow_.insert(std::move(key));
  return before;
}

void DuplicateJob::alertOnce(std::string_view text, const std::string& item) {
  if (!metBefore(text, item)) alert(text);
}

bool DuplicateJob::holdsAWebFolder(const std::string& folder) const {
  auto meets = [&](const std::string& web) { return RunPaths::meetsWebFolder(folder, web); };
  return meets(paths_.thisWebFolderPath) ||
         std::any_of(paths_.webFolderPaths.begin(), paths_.webFolderPaths.end(), meets);
}

bool DuplicateJob::removeChild(const std::string& parent, const std::string& name) {
  if (!dup::isSingleName(name)) return false;
  if (parent != outputPath_ && parent != backupFolder()) return false;
  const std::string path = platform::joinPath(parent, name);
  // Whatever its name, a web folder is never the program's to delete.
  if (holdsAWebFolder(path)) return false;
  dup::Entry e;
  if (!dup::statEntry(path, e)) return true;
  if (!e.isFolder()) {
    if (dup::removeFile(path) != 0) return false;
    ++result_.itemsDeleted;
    return true;
  }
  return RemoveDuplicateWebFolder(path);
}

}  // namespace trimora
