#include "processing/Run.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <set>
#include <unordered_set>
#include <utility>

#include "app/AppState.h"
#include "app/FileKinds.h"
#include "app/GlobalThings.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ResourceFork.h"
#include "platform/System.h"
#include "platform/TreeWalk.h"
#include "processing/DuplicateTree.h"
#include "processing/FileOK.h"
#include "processing/RunEnd.h"
#include "processing/RunLog.h"
#include "processing/RunPaths.h"
#include "processing/WorkerPool.h"
#include "settings/ExclusionList.h"
#include "text/Text.h"

namespace trimora {

namespace {

// A file this long may be handed to a worker ahead of its turn.
constexpr std::uint64_t kLongFileBytes = 1 << 20;

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool isKnown(RunFunction f) {
  const int i = static_cast<int>(f);
  return i >= 0 && i <= 2;
}

// What the workers say while they work: the status and file labels, one
// call at a time. Rows reach the run through each file's context.
class SerialObserver : public RunObserver {
 public:
  explicit SerialObserver(RunObserver& to) : to_(to) {}
  void status(std::string_view text) override {
    std::lock_guard lock(mutex_);
    to_.status(text);
  }
  void fileLabel(std::string_view text) override {
    std::lock_guard lock(mutex_);
    to_.fileLabel(text);
  }

 private:
  std::mutex mutex_;
  RunObserver& to_;
};

// A file's messages, kept until its results join the run: a worker never
// shows a dialog itself. Only notices are shown while a file is handled.
class RecordedDialogs : public Dialogs {
 public:
  DialogButton show(const DialogRequest& request) override {
    shown.push_back(request);
    return DialogButton::Action;
  }
  std::vector<DialogRequest> shown;
};

}  // namespace

struct Run::Impl {
  Run& run;
  RunContext& ctx;
  const RunInput& in;
  std::stop_token stop;

  Eligibility rules;
  bool runAborted = false;
  long long prg = 0;       // files handed on so far in the walk
  std::size_t ap = 0;      // path fields of the folder the count met last
  std::string level;  // relative path of the last single file that passed
  std::string preferencesFolder;
  std::string canonOutput;
  std::vector<std::string> canonFolders;  // per menu row; "" for a missing folder
  std::size_t currentIndex = std::string::npos;
  std::unordered_set<std::string> countSeen, walkSeen;
  RunPaths::WalkDuplicateNames walkNames;
  std::string statusText;

  // The workers of a folder walk (none: the files are handled one after
  // another on the run's thread) and the files handed to them whose
  // results have not joined the run yet, in the walk's order.
  struct FileTask;
  std::unique_ptr<SerialObserver> workerObserver;
  std::unique_ptr<WorkerPool> pool;
  std::deque<std::shared_ptr<FileTask>> inFlight;
  std::size_t window = 0;
  bool discarding = false;  // a file stopped or failed: the results after it are dropped
  // Files of the walk handed on so far, and the last of them a worker has
  // begun; a stop skips only files after that one.
  std::size_t handedOn = 0;
  std::size_t lastBegun = 0;
  std::mutex beginMutex;
  // For a function that writes only in its turn, a long page may begin
  // ahead of files before it. The files kept are then those up to
  // lastBegun, every file up to which had begun before any stop; the ones
  // begun after it (begunAhead) wait for that before they write.
  bool inTurn = false;
  std::set<std::size_t> begunAhead;
  std::condition_variable turnMoved;
  bool abandoned = false;  // the walk ended unfinished: no turn comes any more

  Impl(Run& r, RunContext& c, std::stop_token s)
      : run(r), ctx(c), in(r.input_), stop(std::move(s)) {}

  RunObserver& obs() { return ctx.observer; }
  Dialogs& dialogs() { return ctx.dialogs; }
  RunEndReport& report() { return ctx.report; }
  RunPlaces& places() { return ctx.places; }
  const Settings& settings() const { return ctx.settings(); }
  PerFileCall* call() const { return run.calls_[static_cast<std::size_t>(ctx.function)]; }
  bool optimizing() const { return ctx.function == RunFunction::Optimize; }
  bool stopped() const { return stop.stop_requested(); }
  bool halted() const { return stopped() || ctx.saveOptFileError; }

  void setStatus(std::string_view text) {
    statusText = std::string(text);
    obs().status(text);
  }
  void message(std::string_view msg, std::string_view explanation, std::string_view button,
               int icon) {
    MessageModule::Message(dialogs(), msg, explanation, button, icon);
  }
  bool confirm(std::string_view msg, std::string_view explanation, std::string_view action,
               std::string_view other, int icon) {
    bool extra = false;
    return ConfirmModule::Confirm(dialogs(), extra, msg, explanation, action, other, icon);
  }
  // A row of the run's own: a file it could not hand on, or (notice) a
  // status row.
  void addRunRow(std::string cell0, std::string cell1, bool notice = false) {
    LogListRow row;
    row.cells.assign(static_cast<std::size_t>(ctx.columnCount()), "");
    row.cells[0] = std::move(cell0);
    row.cells[1] = std::move(cell1);
    ctx.addRow(std::move(row), notice);
  }

  // ---------------------------------------------------------------- phases

  void execute() {
    if (!isKnown(in.function))
      throw std::logic_error("no such function: " + std::to_string(static_cast<int>(in.function)));
    ctx.function = in.function;
    ctx.isDupSmartHandling = in.isDupSmartHandling;
    ctx.followRows = settings().getBool("LiveScroll");
    places().scope = in.scope;
    places().smartHandlingOn = in.smartHandlingOn;
    places().outputPath = RunPaths::asFolder(in.outputPath);
    places().foldersWithin = std::make_shared<platform::FoldersWithin>();
    preferencesFolder =
        in.preferencesFolder.empty() ? std::string() : RunPaths::asFolder(in.preferencesFolder);
    setWebFolder(in.webFolderPath);
    report().logPath = in.logPath;
    report().chosenItem = in.chosenItem;
    if (!prepare()) return;

    // 13. The scope.
    if (in.scope == RunScope::File || in.draggingItems) {
      if (singleFiles()) return;  // stopped inside a list: already finished
    } else if (in.scope == RunScope::Folder && !in.chosenFolder.empty()) {
      folderScope();
    } else if (in.scope == RunScope::WebFolder) {
      webFolderScope();
    }
    // 14. The end of the run.
    obs().stopEnabled(false);
    if (runAborted)
      abortDisplay();
    else
      finishProcess();
  }

  // Phases 1 to 12; false when the run ended in them.
  bool prepare() {
    // 1. Start display.
    if (in.scope == RunScope::WebFolder) {
      obs().stopEnabled(true);
      obs().progress(0, 0);
      setStatus("Preparing...");
    }
    // 2. What the function must know before anything is prepared (the
    // link check tests the internet connection).
    if (PerFileCall* c = call()) {
      const FileOutcome ready = c->startRun(ctx);
      if (ready != FileOutcome::Done) {
        endEarly(ready == FileOutcome::Stopped ? RunEndReport::Ending::Stopped
                                               : RunEndReport::Ending::Failed);
        return false;
      }
    }
    // 3. to 6. The duplicate's folder tree.
    if (!duplicateReady()) {
      endEarly(RunEndReport::Ending::Failed);
      return false;
    }
    // 7. The web folders of the menu.
    checkWebFolders();
    // 9. The backup tree for smart handling by file size.
    if (in.smartHandlingOn && in.scope != RunScope::File && settings().getBool("FileSize") &&
        !places().backupRoot.empty()) {
      setStatus("Measuring the size of your web pages and images");
      obs().progress(0, 0);
      platform::makeDirectories(places().backupRoot);
      DuplicateTree::CreateTempFolder(places().canonicalWebFolder, places().backupFolder, stop,
                                      dialogs());
      obs().progress(1, 0);
    }
    // 10. and 11. Totals and the log list.
    prg = 0;
    ctx.webSize = 0;
    places().totalLevels = 1;
    ap = 0;
    ctx.clearRows();
    // 12. The function's own preparation (the link check lists the site's files).
    if (PerFileCall* c = call(); c && c->beginRun(ctx) == FileOutcome::Stopped) {
      endEarly(RunEndReport::Ending::Stopped);
      return false;
    }
    return true;
  }

  // The web folder and the output folder exist apart from each other, and
  // the duplicate has the web folder's tree; else a message says why not.
  bool duplicateReady() {
    canonOutput = RunPaths::canonicalFolder(places().outputPath);
    if (places().canonicalWebFolder.empty()) {
      message("Your web folder " + quoted(places().webFolderPath) + " could not be found.", "", "",
              2);
      return false;
    }
    if (canonOutput.empty()) {
      message("The Rerozovar Output folder " + quoted(places().outputPath) + " could not be found.",
              "", "", 2);
      return false;
    }
    // Output inside the site (or the site inside the output) would make the
    // duplicate a part of what it copies.
    if (platform::isSameOrInsideAsWritten(canonOutput, places().canonicalWebFolder) ||
        platform::isSameOrInsideAsWritten(places().canonicalWebFolder, canonOutput)) {
      message("The Rerozovar Output folder and your web folder may not lie inside each other.",
              places().outputPath + "\n" + places().webFolderPath, "", 2);
      return false;
    }
    if (!mirrorDuplicate()) {
      message("Could not make the duplicate of your web folder in the Rerozovar Output folder.",
              places().duplicatePath, "", 2);
      return false;
    }
    return true;
  }

  // Where a run in the web folder at path reads and writes; the duplicate
  // is found by mirrorDuplicate().
  void setWebFolder(const std::string& path) {
    RunPlaces& p = places();
    p.webFolderPath = path.empty() ? std::string() : RunPaths::asFolder(path);
    p.webFolderName = platform::baseName(p.webFolderPath);
    p.canonicalWebFolder = RunPaths::canonicalFolder(p.webFolderPath);
    p.duplicatePath.clear();
    p.backupRoot = preferencesFolder.empty() ? std::string() : preferencesFolder + "Trimora Backup/";
    p.backupFolder = p.backupRoot.empty() || p.webFolderName.empty()
                         ? std::string()
                         : p.backupRoot + RunPaths::duplicateName(p.webFolderName) + "/";
  }

  // Mirrors the web folder's tree into its duplicate, which gives the
  // duplicate's top folder, and renews the eligibility rules that depend on
  // it and on the settings.
  bool mirrorDuplicate() {
    places().duplicatePath = DuplicateTree::UpdateDupWebFolderDirectory(
        places().canonicalWebFolder, canonOutput, places().webFolderName,
        DuplicateTree::mirrorOptions(settings()));
    rules.settings = &settings();
    rules.smartHandlingOn = in.smartHandlingOn;
    rules.selectAFile = in.scope == RunScope::File;
    rules.isDupSmartHandling = in.isDupSmartHandling;
    rules.notOptimizeFiles = settings().getBool("NotOptimizeSpecialFiles");
    rules.dateCheck = in.dateCheck ? in.dateCheck : sinceDateNumber(settings().getText("RealDateField"));
    rules.duplicatePath = places().duplicatePath;
    return !places().duplicatePath.empty();
  }

  // A row naming a folder that is gone is reported; the run goes on
  // without it.
  void checkWebFolders() {
    std::vector<std::string> missing;
    canonFolders.clear();
    for (std::size_t i = 0; i < in.webFolders.size(); ++i) {
      canonFolders.push_back(RunPaths::canonicalFolder(in.webFolders[i].path));
      if (canonFolders.back().empty())
        missing.push_back(in.webFolders[i].path);
      else if (canonFolders.back() == places().canonicalWebFolder &&
               currentIndex == std::string::npos)
        currentIndex = i;
    }
    if (missing.empty()) return;
    std::string list;
    for (const auto& m : missing) list += (list.empty() ? "" : "\n") + m;
    message(missing.size() == 1 ? "One of your web folders could not be found."
                                : "Some of your web folders could not be found.",
            list + "\nItems of a missing web folder are not handled in this run.", "", 1);
  }

  // Ends the run before its scope: nothing was logged.
  void endEarly(RunEndReport::Ending ending) {
    obs().stopEnabled(false);
    obs().progress(0, 1);
    if (ending == RunEndReport::Ending::Stopped || in.scope == RunScope::WebFolder) setStatus("");
    report().ending = ending;
  }

  // ------------------------------------------------------------- ownership

  struct Owner {
    std::size_t index = std::string::npos;  // menu row; npos: the current one, not in the menu
    std::string folder;                     // canonical, "/" at the end
    bool found = false;
  };

  Owner ownerOf(const std::string& canonItem) const {
    Owner o;
    const std::string& current = ctx.places.canonicalWebFolder;
    if (platform::isSameOrInsideAsWritten(canonItem, current)) {
      o.found = true;
      o.index = currentIndex;
      o.folder = current;
      return o;
    }
    for (std::size_t i = 0; i < canonFolders.size(); ++i) {
      const std::string& f = canonFolders[i];
      if (platform::isSameOrInsideAsWritten(canonItem, f)) {
        o.found = true;
        o.index = i;
        o.folder = f;
        return o;
      }
    }
    return o;
  }

  bool isCurrent(const Owner& o) const { return o.folder == ctx.places.canonicalWebFolder; }

  // Makes the owner's web folder current: its settings, where it reads and
  // writes, its duplicate's tree.
  void switchTo(const Owner& o) {
    if (isCurrent(o) || o.index == std::string::npos) return;
    const WebFolderEntry& entry = in.webFolders[o.index];
    if (in.settingsForWebFolder) {
      run.switchedSettings_ = in.settingsForWebFolder(entry);
      ctx.setSettings(run.switchedSettings_);
    }
    setWebFolder(entry.path);  // the menu's form: the current logs are keyed by it
    currentIndex = o.index;
    mirrorDuplicate();
    obs().webFolderSwitched(o.index, entry.path);
  }

  // ----------------------------------------------------------- single files

  // Returns true when a stopped list was finished here.
  bool singleFiles() {
    std::vector<std::string> list = in.droppedFiles;
    if (in.filesDropped && in.sameAgainPressed && !in.againDropList.empty())
      list = in.againDropList;
    const bool useChosen = list.empty();
    report().againDropList = list;
    const std::size_t n = useChosen ? 1 : list.size();

    if (optimizing() && n == 1) obs().progress(0, 0);
    else if (!useChosen) obs().progress(0, static_cast<long>(n));
    if (n > 1) obs().stopEnabled(true);

    Skipped skipped;
    for (std::size_t i = 1; i <= n; ++i) {
      const EntryEnd end = singleFile(useChosen ? in.chosenFile : list[i - 1], i, n, skipped);
      if (end == EntryEnd::Finished) return true;
      if (end == EntryEnd::EndOfList) break;
    }
    if (skipped.missing)
      message("Files that could not be found have been skipped.",
              "They were moved, renamed or deleted after they were chosen.", "", 1);
    if (skipped.outside)
      message("Files outside your web folders have been skipped.",
              "Only files inside one of your web folders can be handled.", "", 1);
    return false;
  }

  struct Skipped {
    bool missing = false;  // entries that are gone
    long outside = 0;      // entries outside every web folder
  };
  enum class EntryEnd {
    Next,       // go on with the next entry
    EndOfList,  // the user asked to skip the rest
    Finished,   // a stopped list: the run has finished
  };

  // Entry i of n single files.
  EntryEnd singleFile(const std::string& path, std::size_t i, std::size_t n, Skipped& skipped) {
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0) {
      skipped.missing = true;
      return EntryEnd::Next;
    }
    if (S_ISDIR(st.st_mode)) {
      runAborted = true;
      return EntryEnd::Next;
    }
    const std::string name = platform::baseName(path);
    const std::string canon = RunPaths::canonicalItem(path);
    const bool inOutput = platform::isSameOrInsideAsWritten(canon, canonOutput);
    const Owner owner = inOutput ? Owner{} : ownerOf(canon);
    const std::string written = owner.found ? RunPaths::relativeTo(canon, owner.folder) : name;
    const std::string relPath = RunPaths::duplicateRelPath(written);
    if (RunPaths::nameTakenInDuplicate(owner.found ? owner.folder : platform::parentPath(path),
                                       written)) {
      addRunRow(written, "Not handled: another item has this name in the duplicate web folder (" +
                             relPath + ")");
      return EntryEnd::Next;
    }

    Eligibility r = rules;
    if (owner.found && !isCurrent(owner))
      r.duplicatePath = RunPaths::duplicateTop(canonOutput, platform::baseName(owner.folder),
                                               settings().getBool("CapDupWebFolderName"));
    if (!OptimizeModule::FileOK(path, relPath, r)) {
      if (n == 1) {
        refuseSingle(name, st);
        runAborted = true;
      }
      return EntryEnd::Next;
    }
    if (n > 1 && halted()) {
      finishAfterStop();
      return EntryEnd::Finished;
    }
    report().chosenItem = path;
    const long done = static_cast<long>(i), total = static_cast<long>(n);
    obs().counters(std::to_string(done), std::to_string(total));
    obs().progress(done, total);

    if (inOutput) {
      runAborted = true;
      // "Cancel" goes on with the next item; "Skip Alerts" ends the list.
      return confirm("You should not drag files from your duplicate web folder.", "", "Cancel",
                     "Skip Alerts", 0)
                 ? EntryEnd::Next
                 : EntryEnd::EndOfList;
    }
    if (!owner.found) {
      if (n == 1) {
        message("This file does not belong to any of your web folders.", "", "Cancel", 0);
        runAborted = true;
      } else {
        ++skipped.outside;
      }
      return EntryEnd::Next;
    }
    switchTo(owner);
    level = relPath;
    if (runAborted) return EntryEnd::Next;
    const std::uint64_t size =
        static_cast<std::uint64_t>(st.st_size) + platform::resourceForkSize(path);
    perFile(path, name, relPath, size);
    return EntryEnd::Next;
  }

  void refuseSingle(const std::string& name, const struct stat& st) {
    const bool notOptimize = rules.notOptimizeFiles;
    const std::string tested = RunPaths::duplicateName(name);  // as FileOK tests it
    if (text::equalsCI(tested, "Trimora Preferences") || S_ISLNK(st.st_mode) || tested.empty() ||
        tested.front() == '.')
      return;  // refused without a word
    const std::string prefs = GlobalThings::Prefs();
    if (notOptimize && tested.front() == '_' && !text::contains(tested, ".jp")) {
      message("The name of the file " + quoted(name) + " starts with an underscore.",
              "In Advanced " + prefs +
                  ", under the Filters tab, you have selected to not optimize files whose name "
                  "starts with an underscore.",
              "Cancel", 1);
    } else if (notOptimize && tested.front() == '-') {
      message("The name of the file " + quoted(name) + " starts with a hyphen.",
              "In Advanced " + prefs +
                  ", under the Filters tab, you have selected to not optimize files whose name "
                  "starts with a hyphen.",
              "Cancel", 1);
    } else {
      message("The file extension of the file " + quoted(name) +
                  " is not included in the 'File Extensions' list in Advanced " + prefs + ".",
              "", "Cancel", 1);
    }
  }

  void finishAfterStop() {
    obs().stopEnabled(false);
    finishProcess();
  }

  // ---------------------------------------------------------- folder scopes

  void folderScope() {
    const std::string folder = RunPaths::asFolder(in.chosenFolder);
    if (!platform::folderHasItems(folder)) {
      message("This folder is empty.", "", "OK", 0);
      runAborted = true;
      return;
    }
    obs().stopEnabled(true);
    report().chosenItem = folder;
    obs().progress(0, 0);
    const std::string canon = RunPaths::canonicalFolder(folder);
    const bool inOutput = platform::isSameOrInsideAsWritten(canon, canonOutput);
    const Owner owner = inOutput ? Owner{} : ownerOf(canon);
    if (!owner.found) {
      message("This folder does not belong to any of your web folders.", "", "Cancel", 0);
      runAborted = true;
      return;
    }
    if (!isCurrent(owner)) {
      const char* work = optimizing() ? "optimizing" : "processing";
      if (!confirm(std::string("This folder belongs to another web folder.\nDo you want to stop "
                               "or continue ") +
                       work + " the files in this folder?",
                   "The web folder drop down menu will automatically switch to this web folder.",
                   "Continue", "Stop", 0)) {
        runAborted = true;
        return;
      }
      switchTo(owner);
    }
    const std::string written = RunPaths::relativeTo(canon, owner.folder);
    std::string rel = RunPaths::duplicateRelPath(written);
    if (RunPaths::nameTakenInDuplicate(owner.folder, written)) {
      addRunRow(written, "Not handled: another item has this name in the duplicate web folder (" +
                             rel + ")");
      return;
    }
    if (!rel.empty()) rel += "/";
    countAndWalk(canon, rel);
  }

  void webFolderScope() {
    obs().progress(0, 0);
    obs().stopEnabled(true);
    ctx.totalWebFiles = 0;
    if (!platform::folderHasItems(places().canonicalWebFolder)) {
      setStatus("");
      message("This folder is empty.", "", "OK", 0);
      runAborted = true;
      return;
    }
    if (ExclusionList::excludesWebFolder(settings(), places().webFolderName)) {
      setStatus("");
      message("Your web folder has been excluded in " + GlobalThings::Prefs() + ".", "", "OK",
              2);
      runAborted = true;
      return;
    }
    countAndWalk(places().canonicalWebFolder, "");
  }

  void countAndWalk(const std::string& folder, const std::string& rel) {
    ctx.totalWebFiles = 0;
    setStatus("Preparing...");
    countFiles(folder, rel);
    if (ctx.totalWebFiles <= 0 || !platform::folderHasItems(folder)) return;
    prg = 0;
    obs().progress(0, static_cast<long>(ctx.totalWebFiles));
    obs().counters("", std::to_string(ctx.totalWebFiles));
    handleFiles(folder, rel);
  }

  // ------------------------------------------------------------ folder walk

  // The name of an item in the duplicate, below the folder's relative path.
  static std::string relOf(const platform::WalkItem& item) {
    return item.along + RunPaths::duplicateName(item.entry.name);
  }

  // An item whose name loses blanks at its ends in the duplicate, where
  // another item of its folder gets that name, is not handled: the
  // duplicate's item of that name is the other one's.
  bool nameTakenBeside(const platform::WalkItem& item) {
    return walkNames.of(item).empty();
  }
  void nameTakenRow(const platform::WalkItem& item) {
    addRunRow(item.along + item.entry.name,
              "Not handled: another item has this name in the duplicate web folder (" +
                  relOf(item) + ")");
  }

  // Whether the folder holding item lists a file of the AppleDouble
  // companion's name beside it.
  static bool companionListed(const platform::WalkItem& item) {
    const std::string companion = "._" + item.entry.name;
    const auto it = std::lower_bound(
        item.siblings.begin(), item.siblings.end(), companion,
        [](const platform::FolderEntry& e, const std::string& name) { return e.name < name; });
    return it != item.siblings.end() && it->name == companion && it->isFile();
  }

  void countFiles(const std::string& folder, const std::string& rel) {
    platform::TreeWalk walk;
    // Files need no more than their kind unless their dates are compared.
    walk.detail = needsModified(rules) ? platform::ListDetail::Full : platform::ListDetail::Kinds;
    CounterpartFolders counterparts;
    walk.visit = [&](const platform::WalkItem& item, std::string& childRel) {
      if (halted()) return platform::WalkStep::Stop;
      const platform::FolderEntry& e = item.entry;
      if (nameTakenBeside(item)) return platform::WalkStep::Next;
      if (e.isFolder()) {
        const std::string sub = item.folder + e.name + "/";
        if (!item.canEnter || !platform::folderHasItems(sub)) return platform::WalkStep::Next;
        const std::size_t fields = text::countFieldsBytes(sub, "/");
        if (ap < fields) ++places().totalLevels;
        ap = fields;
        childRel = relOf(item) + "/";
        return platform::WalkStep::Enter;
      }
      if (!RunPaths::passesNameRules(RunPaths::duplicateName(e.name), rules.notOptimizeFiles))
        return platform::WalkStep::Next;
      const std::string relPath = relOf(item);
      if (!OptimizeModule::FileOK(item.path(), relPath, rules,
                                  {e, counterparts.exist(rules, relPath)}))
        return platform::WalkStep::Next;
      if (countSeen.insert(relPath).second) ++ctx.totalWebFiles;  // else the walk reports it
      return platform::WalkStep::Next;
    };
    platform::walkTree(folder, rel, walk);
  }

  void handleFiles(const std::string& folder, const std::string& rel) {
    platform::TreeWalk walk;
    CounterpartFolders counterparts;
    walk.unreadable = [&](const std::string& where, const std::string& along,
                          const std::string& why) {
      addRunRow(along.empty() ? where : along,
                "Not handled: the folder could not be read (" + why + ")");
    };
    walk.visit = [&](const platform::WalkItem& item, std::string& childRel) {
      if (halted()) return platform::WalkStep::Stop;
      const platform::FolderEntry& e = item.entry;
      if (e.isFolder()) {
        if (!ctx_recursive() || !item.canEnter) return platform::WalkStep::Next;
        if (nameTakenBeside(item)) {
          nameTakenRow(item);
          return platform::WalkStep::Next;
        }
        // A folder that cannot be read gets its row from the walk.
        childRel = relOf(item) + "/";
        return platform::WalkStep::Enter;
      }
      if (!RunPaths::passesNameRules(RunPaths::duplicateName(e.name), rules.notOptimizeFiles))
        return platform::WalkStep::Next;
      const std::string path = item.path();
      const std::string relPath = relOf(item);
      if (!OptimizeModule::FileOK(path, relPath, rules, {e, counterparts.exist(rules, relPath)}))
        return platform::WalkStep::Next;
      // Two names that differ only in blanks at their ends meet in the
      // duplicate: the one written as it is keeps its place; of two that
      // both lose blanks, the first.
      if (nameTakenBeside(item) || !walkSeen.insert(relPath).second) {
        nameTakenRow(item);
        return platform::WalkStep::Next;
      }
      const bool companion = companionListed(item);
      if (pool) {
        // The worker adds the resource fork's bytes.
        handOn(path, e.name, relPath, e.size, companion);
        return platform::WalkStep::Next;
      }
      countHandedOn();
      perFile(path, e.name, relPath, e.size + platform::resourceForkSize(path, companion));
      return platform::WalkStep::Next;
    };
    startWorkers();
    struct Abandon {  // a walk left by an exception: files waiting for their turn give up
      Impl& impl;
      ~Abandon() {
        if (!impl.pool) return;
        {
          std::lock_guard lock(impl.beginMutex);
          impl.abandoned = true;
        }
        impl.pool.reset();
        impl.inFlight.clear();
      }
    } abandon{*this};
    platform::walkTree(folder, rel, walk);
    while (!inFlight.empty()) joinOldest();
    pool.reset();
  }

  void countHandedOn() {
    ++prg;
    obs().progress(static_cast<long>(prg), static_cast<long>(ctx.totalWebFiles));
    obs().counters(std::to_string(prg), std::to_string(ctx.totalWebFiles));
  }

  // ------------------------------------------------------------- workers

  // The files of a walk go to workers when the setting asks for more than
  // one and the function can handle files side by side.
  void startWorkers() {
    PerFileCall* function = call();
    const unsigned n = workerCount(settings().getInt("WorkerThreads"));
    if (!function || !function->concurrent() || n <= 1) return;
    if (!workerObserver) workerObserver = std::make_unique<SerialObserver>(obs());
    pool = std::make_unique<WorkerPool>(n);
    // A file's text lives only while a worker handles it; what waits for
    // its turn to join the run is its rows (a few kB a file). So many
    // files may be ahead of the oldest: a long page or a large image does
    // not hold up the workers.
    window = std::max<std::size_t>(static_cast<std::size_t>(n) * 64, 4096);
    discarding = false;
    handedOn = 0;
    lastBegun = 0;
    inTurn = function->writesInTurn();
    begunAhead.clear();
    abandoned = false;
  }

  // The file at index begins (under beginMutex). False: the run was
  // stopped first, and the file is not handled.
  bool begin(std::size_t index) {
    const bool stopping = stop.stop_requested();
    if (!inTurn) {
      // A file before one that is already begun is done even after a stop,
      // as a run handling files one after another would have done it: the
      // files kept are always the first ones of the walk.
      if (index <= lastBegun) return true;
      if (stopping) return false;
      lastBegun = index;
      return true;
    }
    // Every file up to lastBegun had begun before the stop; no other begins
    // after it.
    if (stopping) return false;
    if (index != lastBegun + 1) {
      begunAhead.insert(index);
      return true;
    }
    std::size_t upTo = index;
    while (!begunAhead.empty() && *begunAhead.begin() == upTo + 1) {
      begunAhead.erase(begunAhead.begin());
      ++upTo;
    }
    // A stop that came meanwhile keeps the files before this one only.
    if (stop.stop_requested()) return true;
    lastBegun = upTo;
    turnMoved.notify_all();
    return true;
  }

  // Waits until the file at index may write: true once every file before
  // it has begun; false when the run stopped before that.
  bool waitForTurn(std::size_t index) {
    std::unique_lock lock(beginMutex);
    while (index > lastBegun) {
      if (stop.stop_requested() || abandoned) return false;
      turnMoved.wait_for(lock, std::chrono::milliseconds(10));
    }
    return true;
  }

  // One file handled on a worker: what perFile does on the run's thread,
  // with a context of its own.
  struct FileTask : WorkerPool::Job {
    Impl& impl;
    FileItem item;
    std::size_t index;      // its place in the walk, from 1
    bool skipped = false;   // the run was stopped before the file was begun
    bool ignored = false;   // a checker reads no images
    std::string readError;  // the file could not be read
    RecordedDialogs dialogs;
    std::unique_ptr<RunContext> context;
    FileOutcome outcome = FileOutcome::Done;
    bool threw = false;
    std::string what;
    // The stop had been requested when the file was done: a run that
    // handles files one after another would have begun no later file.
    bool stopAfter = false;

    bool companionListed;   // an AppleDouble companion may stand beside it
    bool turnTaken = false;  // every file before it had begun before any stop

    FileTask(Impl& i, FileItem f, std::size_t at, bool companion)
        : impl(i), item(std::move(f)), index(at), companionListed(companion) {}

    void work() override {
      handle();
      stopAfter = impl.stop.stop_requested();
    }

    // The file may write (or join the run) now; else it is dropped as one
    // the run never began.
    bool takeTurn() {
      if (!impl.inTurn || turnTaken) return true;
      turnTaken = impl.waitForTurn(index);
      if (!turnTaken) skipped = true;
      return turnTaken;
    }

    void handle() {
      {
        std::lock_guard lock(impl.beginMutex);
        if (!impl.begin(index)) {
          skipped = true;
          return;
        }
      }
      handleBegun();
      // Its rows join the run only in its turn, written or not.
      takeTurn();
    }

    void handleBegun() {
      if (!impl.optimizing() && item.isImage) {
        ignored = true;
        return;
      }
      item.size += platform::resourceForkSize(item.path, companionListed);
      std::string text;
      if (!item.isImage) {
        platform::FileResult r = platform::readFile(item.path, text);
        if (!r) {
          readError = r.error;
          return;
        }
      }
      RunContext& run = impl.ctx;
      context = std::make_unique<RunContext>(run.settings(), *impl.workerObserver, dialogs,
                                             impl.stop);
      context->function = run.function;
      context->places = run.places;
      context->isDupSmartHandling = run.isDupSmartHandling;
      context->totalWebFiles = run.totalWebFiles;
      context->runContext = &run;
      context->threads = impl.pool.get();
      if (impl.inTurn) context->writeTurn = [this] { return takeTurn(); };
      try {
        outcome = impl.call()->handle(item, std::move(text), item.relPath, *context);
      } catch (const std::exception& e) {
        threw = true;
        what = e.what();
        outcome = FileOutcome::Failed;
      } catch (...) {
        threw = true;
        outcome = FileOutcome::Failed;
      }
    }
  };

  // size: the file's data; the worker adds its resource fork's bytes.
  void handOn(const std::string& path, const std::string& name, const std::string& relPath,
              std::uint64_t size, bool companionListed) {
    auto task = std::make_shared<FileTask>(
        *this, FileItem{path, name, relPath, FileKinds::isImageName(name), size}, ++handedOn,
        companionListed);
    // A long page met late would be the last file at work, alone.
    task->isLong = inTurn && !task->item.isImage && size >= kLongFileBytes;
    inFlight.push_back(task);
    pool->submit(std::move(task));
    while (inFlight.size() >= window) joinOldest();
  }

  // The oldest file's results join the run, as perFile would have left
  // them. After a file that failed, or that was done once the stop had
  // been requested, nothing more joins: those are the files a sequential
  // run would not have begun.
  void joinOldest() {
    std::shared_ptr<FileTask> task = std::move(inFlight.front());
    inFlight.pop_front();
    pool->waitFor(*task);
    if (discarding) return;
    if (task->skipped) {
      discarding = true;
      return;
    }
    countHandedOn();
    if (task->stopAfter) discarding = true;
    if (task->ignored) return;
    const std::string& relPath = task->item.relPath;
    if (!task->readError.empty()) {
      addRunRow(relPath, "Not handled: the file could not be read (" + task->readError + ")");
      return;
    }
    if (optimizing()) ctx.webSize += static_cast<long long>(task->item.size);
    RunContext& file = *task->context;
    if (file.commit) file.commit();
    for (const RunLogRow& row : file.rows()) {
      const std::size_t at = ctx.rowCount();
      ctx.addRow(row.row, row.notice);
      for (const int column : row.boldColumns) ctx.setBold(at, column);
    }
    if (file.report.badExtLink) report().badExtLink = true;
    ctx.filesExamined += file.filesExamined;
    for (const DialogRequest& request : task->dialogs.shown) dialogs().show(request);
    if (task->threw) unexpectedErrorMessage(relPath, task->what);
    if (task->outcome == FileOutcome::Failed) ctx.saveOptFileError = true;
    if (task->outcome != FileOutcome::Done) discarding = true;
  }

  void unexpectedErrorMessage(const std::string& relPath, const std::string& what) {
    static const char* const kWhat[] = {"optimizing", "checking tags", "checking links"};
    message(std::string("An unexpected error occurred while ") +
                kWhat[static_cast<int>(ctx.function)] + ".",
            relPath + ": " + what, "", 2);
  }

  bool ctx_recursive() const { return in.doRecursive || in.scope == RunScope::WebFolder; }

  // --------------------------------------------------------- per-file call

  void perFile(const std::string& path, const std::string& name, const std::string& relPath,
               std::uint64_t size) {
    FileItem item{path, name, relPath, FileKinds::isImageName(name), size};
    if (!optimizing() && item.isImage) return;  // the checkers read no images
    std::string textOfFile;
    if (!item.isImage) {
      platform::FileResult r = platform::readFile(path, textOfFile);
      if (!r) {
        addRunRow(relPath, "Not handled: the file could not be read (" + r.error + ")");
        return;
      }
    }
    // The run's figures count the files that were handed on.
    if (optimizing()) ctx.webSize += static_cast<long long>(size);
    PerFileCall* function = call();
    if (!function) throw std::logic_error("no function is registered for this run");
    obs().fileLabel(relPath);
    FileOutcome outcome = FileOutcome::Failed;
    try {
      outcome = function->handle(item, std::move(textOfFile), relPath, ctx);
    } catch (const std::exception& e) {
      unexpectedErrorMessage(relPath, e.what());
      outcome = FileOutcome::Failed;
    }
    if (outcome == FileOutcome::Failed) ctx.saveOptFileError = true;
  }

  // ---------------------------------------------------------------- ending

  // The summary or status rows; returns the number of rows of the logs.
  std::size_t startFinish() {
    const std::string suffix = RunLog::dateInfo(settings());
    if (PerFileCall* c = call()) c->finishRun(ctx);  // the function's closing rows
    obs().currentLog(places().webFolderPath, static_cast<int>(ctx.function), "");
    std::string status = stopped() ? "Aborted" : "Finished";
    obs().progress(0, 1);
    obs().counters("", "");
    const std::size_t lc = ctx.rowCount();
    if (lc == 0) {
      RunLog::StatusInput si;
      si.functionIndex = static_cast<int>(ctx.function);
      si.smartOn = in.smartHandlingOn && in.scope != RunScope::File;
      si.stopped = stopped();
      si.failed = ctx.saveOptFileError;
      si.nothingCounted = ctx.totalWebFiles == 0 || settings().getBool("FileSize");
      si.nothingExamined = ctx.filesExamined == 0;
      si.optimizeJPEG = settings().getBool("OptimizeJPEGimages");
      si.optimizePNG = settings().getBool("OptimizePNGimages");
      si.scopeFile = in.scope == RunScope::File;
      si.webFolderName = places().webFolderName;
      si.level = level;
      si.suffix = suffix;
      const RunLog::StatusRow row = RunLog::statusRow(si);
      addRunRow(row.cell0, row.cell1, true);
      if (!row.status.empty()) status = row.status;
    }
    setStatus(status);
    return lc;
  }

  void finishProcess() {
    const std::time_t now = in.clock ? in.clock() : std::time(nullptr);
    const std::size_t lc = startFinish();
    report().loggedRows = lc;
    if (lc > 0 && !ctx.isNotice(0)) writeLogs(now, lc);
    displayReset();
  }

  // The history log and the current log of the run's rows.
  void writeLogs(std::time_t now, std::size_t lc) {
    const int cc = ctx.columnCount();
    std::string logFolder = in.logPath.empty() ? std::string() : RunPaths::asFolder(in.logPath);
    if (logFolder.empty() || !platform::isDirectory(logFolder)) {
      if (!confirm("Could not append the current Log to the History Log. Do you want to create "
                   "a new History Log folder?",
                   "", "Create", "Cancel", 0) ||
          preferencesFolder.empty())
        return;
      logFolder = preferencesFolder + "Trimora Logs/";
      platform::makeDirectories(logFolder);
      report().logPath = logFolder;
    }
    // The rows of the run by their kind: file rows and summary rows;
    // status and notice rows are not part of the logs.
    std::vector<const LogListRow*> written;
    for (std::size_t i = 0; i < lc; ++i)
      if (!ctx.isNotice(i)) written.push_back(&ctx.rows()[i].row);
    const bool toHistory = settings().getBool("WriteToHistoryLog");
    const std::string keptStatus = statusText;
    obs().fileLabel("");
    obs().counters("", "");
    setStatus(toHistory ? "Writing data to the History Log - please wait"
                        : "Collecting data - please wait");
    const std::string abortRow = stopped()               ? "- Aborted by user -"
                                 : ctx.saveOptFileError ? "- Aborted by program -"
                                                        : "";
    const RunLog::Block block =
        RunLog::historyBlock(written, cc, RunLog::header(now), toHistory, abortRow);
    const std::string logFile = logFolder + GlobalThings::DefineLogType(static_cast<int>(ctx.function));
    const platform::FileResult wrote = RunLog::appendToFile(logFile, block.text);
    if (!wrote)
      message("Could not append the current Log to the History Log.",
              logFile + ": " + wrote.error, "", 1);
    obs().currentLog(places().webFolderPath, static_cast<int>(ctx.function), block.currentLog);
    setStatus(keptStatus);
    obs().progress(0, 1);
    if (!abortRow.empty()) {
      addRunRow(abortRow, "", true);
      ctx.setBold(ctx.rowCount() - 1, 0);
      if (settings().getBool("LiveScroll")) obs().scrollLogToEnd();
      setStatus("Aborted");
      report().stoppedByUser = stopped();
      report().abortedByProgram = !stopped();
    }
  }

  void displayReset() {
    obs().counters("", "");
    obs().fileLabel("");
    report().savedSavePath = places().outputPath;
    if (settings().getBool("LiveScroll")) obs().scrollLogToEnd();
    places().totalLevels = 0;
    obs().stopEnabled(false);
    report().ending = RunEndReport::Ending::Finished;
  }

  void abortDisplay() {
    obs().progress(0, 1);
    setStatus("Aborted");
    obs().counters("", "");
    obs().fileLabel("");
    report().savedSavePath = places().outputPath;
    report().ending = RunEndReport::Ending::Aborted;
  }

  void failed(const std::string& why) {
    message("An unexpected error occurred while processing the file(s).", why, "", 2);
    obs().stopEnabled(false);
    obs().counters("", "");
    setStatus("");
    obs().progress(0, 1);
    report().ending = RunEndReport::Ending::Failed;
    report().unexpectedError = true;
  }

  // What the window's end display is decided from.
  void recordTheEnd() {
    RunEndReport& r = report();
    r.function = ctx.function;
    r.scope = in.scope;
    r.webFolderPath = places().webFolderPath;
    r.status = statusText;
    r.clearDroppedItems = true;  // every exit uses the pending list up
    r.firstRowFile = ctx.cell(0, 0);
    r.firstRowResult = ctx.cell(0, 1);
    r.firstRowIsNotice = ctx.isNotice(0);
    r.externalLinkChecking = settings().getBool("ExternalLinkChecking");
    r.addAltAttributesToOpt = settings().getBool("AddAltAttributesToOpt");
  }
};

RunInput makeRunInput(const AppState& app, RunScope scope, std::vector<WebFolderEntry> menu) {
  RunInput in;
  in.function = static_cast<RunFunction>(app.FunctionIndex);
  in.scope = scope;
  in.isDupSmartHandling = app.isDupSmartHandling;
  in.draggingItems = app.draggingItems;
  in.filesDropped = app.FilesDropped;
  in.dateCheck = app.DateCheck;
  in.webFolderPath = app.thisWebFolderPath;
  in.webFolders = std::move(menu);
  in.outputPath = app.RerozovarOutputPath;
  in.preferencesFolder = app.preferencesFolder;
  in.logPath = app.LogPath;
  in.chosenFile = app.ChosenFile;
  in.chosenFolder = app.ChosenFolder;
  in.droppedFiles = app.droppedItems;
  return in;
}

Run::Run(Settings settings, RunInput input, RunObserver& observer, Dialogs& dialogs,
         std::array<PerFileCall*, 3> calls)
    : settings_(std::move(settings)),
      input_(std::move(input)),
      observer_(observer),
      dialogs_(dialogs),
      calls_(calls) {
  // A run that follows a duplicate-folder update compares dates and times.
  if (input_.isDupSmartHandling) settings_.setRadio("DateTime");
  context_ = std::make_unique<RunContext>(settings_, observer_, dialogs_, std::stop_token{});
}

Run::~Run() {
  if (thread_.joinable()) {
    thread_.request_stop();
    thread_.join();
  }
}

void Run::run(std::stop_token stop) {
  runBody(std::move(stop));
  observer_.finished();
}

void Run::runBody(std::stop_token stop) {
  context_ = std::make_unique<RunContext>(settings_, observer_, dialogs_, stop);
  Impl impl(*this, *context_, stop);
  try {
    impl.execute();
  } catch (const std::exception& e) {
    impl.failed(e.what());
  } catch (...) {
    impl.failed("");
  }
  if (PerFileCall* call = isKnown(input_.function) ? impl.call() : nullptr) {
    try {
      call->endRun(*context_);
    } catch (...) {
      // The run has ended; what the function tidies up afterwards cannot change that.
    }
  }
  impl.recordTheEnd();
  // What the pages used is not kept while the program waits for the next run.
  platform::releaseFreeMemory();
  RunEndReport& report = context_->report;
  decideEndDisplay(report);
  if (!report.hint.empty()) observer_.hint(report.hint);
  observer_.runEnded(report);
}

bool Run::start(JobGuard& guard) {
  JobGuard::Ticket ticket = guard.tryAcquire();
  if (!ticket) return false;
  if (thread_.joinable()) thread_.join();
  thread_ = std::jthread([this, t = std::move(ticket)](std::stop_token stop) mutable {
    runBody(std::move(stop));
    t.release();
    observer_.finished();
  });
  return true;
}

void Run::requestStop() { thread_.request_stop(); }

void Run::join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace trimora
