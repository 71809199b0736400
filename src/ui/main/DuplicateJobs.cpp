#include "ui/main/DuplicateJobs.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <memory>

#include "duplicate/EventLog.h"
#include "logs/LogArea.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/QtText.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RunControlPart.h"
#include "ui/main/WebFolderMenuAccess.h"

namespace trimora::ui {

DuplicateJobPaths duplicatePathsFor(const MainWindow& window) {
  const AppState& app = window.services().state;
  const MainWindowControls& c = window.controls();
  DuplicateJobPaths p;
  p.thisWebFolderPath = app.thisWebFolderPath;
  p.WebFolderName = app.WebFolderName;
  p.RerozovarOutputPath = app.RerozovarOutputPath;
  p.delWebFolderName = app.delWebFolderName;
  p.dataFolder = app.dataFolder;
  p.webFolderPaths = webFolderPaths(window);
  p.CopyHiddenFiles = app.CopyHiddenFiles;
  p.FunctionIndex = app.FunctionIndex;
  p.webFolderMenuRows = std::max(1, c.CurrentWebFolderMenu->count());
  p.currentMenuRowText = c.CurrentWebFolderMenu->currentText().toStdString();
  if (jobKeepsCodeField(window)) p.codeFieldText = c.CodeField->toPlainText().toStdString();
  p.smartModeDisplay = c.SmartModeDisplay->text().toStdString();
  return p;
}

bool jobKeepsCodeField(const MainWindow& window) {
  return window.state().codeFieldKind == CodeFieldKind::UpdateLog &&
         !dup::EventLog::emptiesCodeField(utf8(window.controls().CodeField->toPlainText()));
}

void reportDuplicateEnd(MainWindow& window, const DuplicateJobResult& result) {
  QLabel* status = window.controls().CurrentProcessString;
  if (result.outcome == DuplicateOutcome::Refused && !result.failure.empty()) {
    // The folder checks tell the user what to do; the status says why no
    // duplicate was made.
    status->setText(qs(result.failure));
    return;
  }
  status->clear();
  if (result.outcome == DuplicateOutcome::Failed)
    MessageModule::Message(window.services().dialogs, "Your web folder could not be duplicated.",
                           result.failure, "", 1);
}

namespace {
// The Hide button over the event log a job of that mode leaves.
std::string_view hideCaptionOf(DuplicateMode mode) {
  switch (mode) {
    case DuplicateMode::Synchronize: return logs::kHideSyncLog;
    case DuplicateMode::Refresh: return logs::kHideRefreshLog;
    case DuplicateMode::Duplicate:
    case DuplicateMode::Remove: break;
  }
  return logs::kHideDuplicateLog;
}

const char* noThreadAlertOf(DuplicateMode mode) {
  switch (mode) {
    case DuplicateMode::Synchronize:
    case DuplicateMode::Refresh: return kNoUpdateThread;
    case DuplicateMode::Remove: return kNoRemoveThread;
    case DuplicateMode::Duplicate: break;
  }
  return kNoDuplicateThread;
}
}  // namespace

DuplicateStart startDuplicateJob(MainWindow& window, DuplicateMode mode,
                                 std::function<void(const DuplicateJobResult&)> done,
                                 std::function<DuplicateJobPaths()> pathsFor,
                                 const char* noThreadAlert) {
  UiServices& s = window.services();
  if (s.jobs.busy()) return DuplicateStart::Busy;
  RunControlPart& checks = *window.part<RunControlPart>();
  if ((mode != DuplicateMode::Remove && !checks.WebFolderPathOK()) || !checks.RerozovarOutputPathOK())
    return DuplicateStart::FolderMissing;
  DuplicateJobPaths paths = pathsFor ? pathsFor() : duplicatePathsFor(window);
  auto result = std::make_shared<DuplicateJobResult>();
  result->mode = mode;
  Dialogs& dialogs = s.dialogs;
  const MainWindowControls& c = window.controls();
  bool noThread = false;
  auto couldNotStart = [&, paths] {
    noThread = true;
    MessageModule::Message(dialogs, noThreadAlert ? noThreadAlert : noThreadAlertOf(mode), "", "", 0);
    if (mode == DuplicateMode::Duplicate) DuplicateJob::markNotStarted(paths);
  };
  const bool started = s.jobs.start(
      {.name = "duplicate",
       .work = [mode, paths = std::move(paths), result, &dialogs](JobRunner::JobContext& c) {
         DuplicateJob job(mode, c.settings, paths, c.observer, dialogs);
         *result = job.run(c.stop);
       },
       .observer = &window.observer(),
       .finished = [result, done = std::move(done), &c, &window, mode] {
         // The file row comes back, with no file of an earlier run in it.
         c.CurrentFileString->setText(QString());
         c.CurrentFile->show();
         c.CurrentFileString->show();
         window.part<LogAreaPart>()->eventLogEnded(hideCaptionOf(mode));
         // The event log is the current log now, until something else
         // takes its place (MainWindow::currentLog).
         if (result->showEventLog &&
             (result->outcome == DuplicateOutcome::Finished || result->outcome == DuplicateOutcome::Aborted))
           window.state().eventLogCurrent = result->eventLogText;
         if (done) done(*result);
       },
       // Nothing has changed: the window stays as it was.
       .couldNotStart = std::move(couldNotStart)});
  if (!started) return noThread ? DuplicateStart::NoThread : DuplicateStart::Busy;
  c.Hints->setText(qs(logs::jobStartHint(s.state.FunctionIndex)));
  // A duplicate-folder job names no file: the file row goes while it works.
  c.CurrentFile->hide();
  c.CurrentFileString->hide();
  // Synchronize and Refresh show their event log as its lines come; the
  // other jobs show the log list.
  if (mode == DuplicateMode::Duplicate || mode == DuplicateMode::Remove)
    window.part<LogAreaPart>()->showLogList();
  return DuplicateStart::Started;
}

}  // namespace trimora::ui
