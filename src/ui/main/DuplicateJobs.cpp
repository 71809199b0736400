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

namespace {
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
       .finished = [result, done = std::move(done), &c] {
         // The file row comes back, with no file of an earlier run in it.
         c.CurrentFileString->setText(QString());
         c.CurrentFile->show();
         c.CurrentFileString->show();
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
