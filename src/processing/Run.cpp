#include "processing/Run.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "processing/DuplicateTree.h"
#include "processing/RunEnd.h"
#include "processing/RunScopes.h"
#include "processing/RunState.h"
#include "processing/RunWebFolders.h"

namespace trimora {

namespace {

bool isKnown(RunFunction f) {
  const int i = static_cast<int>(f);
  return i >= 0 && i <= 2;
}

}  // namespace

struct Run::Impl {
  RunState state;
  RunWebFolders folders;
  RunScopes scopes;
  RunEnd end;

  Impl(Run& run, RunContext& ctx)
      : state(ctx, run.input_, run.calls_),
        folders(state, run.switchedSettings_),
        scopes(state, folders),
        end(state) {}

  RunContext& ctx() { return state.ctx; }
  const RunInput& in() const { return state.in; }
  RunObserver& obs() { return state.obs(); }
  const Settings& settings() const { return state.settings(); }

  void execute() {
    const RunInput& input = in();
    if (!isKnown(input.function))
      throw std::logic_error("no such function: " +
                             std::to_string(static_cast<int>(input.function)));
    ctx().function = input.function;
    ctx().isDupSmartHandling = input.isDupSmartHandling;
    ctx().followRows = settings().getBool("LiveScroll");
    folders.start();
    state.report().logPath = input.logPath;
    state.report().chosenItem = input.chosenItem;
    if (!prepare()) return;

    // 13. The scope.
    bool stoppedList = false;
    if (input.scope == RunScope::File || input.draggingItems)
      stoppedList = scopes.singleFiles();
    else if (input.scope == RunScope::Folder && !input.chosenFolder.empty())
      scopes.folderScope();
    else if (input.scope == RunScope::WebFolder)
      scopes.webFolderScope();
    // 14. The end of the run; a stopped list is finished whatever its
    // entries refused.
    obs().stopEnabled(false);
    if (scopes.runAborted() && !stoppedList) {
      end.abortDisplay();
      return;
    }
    try {
      end.finishProcess(scopes.level());
    } catch (const std::exception& e) {
      end.failedFinishing(e.what());
    } catch (...) {
      end.failedFinishing("");
    }
  }

  // Phases 1 to 12; false when the run ended in them.
  bool prepare() {
    const RunInput& input = in();
    // 1. Start display.
    if (input.scope == RunScope::WebFolder) {
      obs().stopEnabled(true);
      obs().progress(0, 0);
      state.setStatus("Preparing...");
    }
    // 2. What the function must know before anything is prepared (the
    // link check tests the internet connection).
    if (PerFileCall* c = state.call()) {
      const FileOutcome ready = c->startRun(ctx());
      if (ready != FileOutcome::Done) {
        endEarly(ready == FileOutcome::Stopped ? RunEndReport::Ending::Stopped
                                               : RunEndReport::Ending::Failed);
        return false;
      }
    }
    // 3. to 6. The duplicate's folder tree.
    if (!folders.duplicateReady()) {
      endEarly(RunEndReport::Ending::Failed);
      return false;
    }
    // 7. The web folders of the menu.
    folders.checkWebFolders();
    // 9. The backup tree for smart handling by file size.
    const RunPlaces& places = state.places();
    if (input.smartHandlingOn && input.scope != RunScope::File && settings().getBool("FileSize") &&
        !places.backupRoot.empty()) {
      state.setStatus("Measuring the size of your web pages and images");
      obs().progress(0, 0);
      platform::makeDirectories(places.backupRoot);
      DuplicateTree::CreateTempFolder(places.canonicalWebFolder, places.backupFolder, ctx().stop,
                                      state.dialogs());
      obs().progress(1, 0);
    }
    // 10. and 11. Totals and the log list.
    ctx().webSize = 0;
    state.places().totalLevels = 1;
    state.places().walkTop.clear();
    ctx().clearRows();
    // 12. The function's own preparation (the link check lists the site's files).
    if (PerFileCall* c = state.call(); c && c->beginRun(ctx()) == FileOutcome::Stopped) {
      endEarly(RunEndReport::Ending::Stopped);
      return false;
    }
    return true;
  }

  // Ends the run before its scope: nothing was logged.
  void endEarly(RunEndReport::Ending ending) {
    obs().stopEnabled(false);
    obs().progress(0, 1);
    if (ending == RunEndReport::Ending::Stopped || in().scope == RunScope::WebFolder)
      state.setStatus("");
    state.report().ending = ending;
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
  in.dataFolder = app.dataFolder;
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
  Impl impl(*this, *context_);
  try {
    impl.execute();
  } catch (const std::exception& e) {
    impl.end.failed(e.what());
  } catch (...) {
    impl.end.failed("");
  }
  if (PerFileCall* call = isKnown(input_.function) ? impl.state.call() : nullptr) {
    try {
      call->endRun(*context_);
    } catch (...) {
      // The run has ended; what the function tidies up afterwards cannot change that.
    }
  }
  impl.end.recordTheEnd();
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
