#include "ui/main/DuplicateJobs.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <memory>

#include "ui/main/MainWindow.h"

namespace trimora::ui {

DuplicateJobPaths duplicatePathsFor(const MainWindow& window) {
  const AppState& app = window.services().state;
  const MainWindowControls& c = window.controls();
  DuplicateJobPaths p;
  p.thisWebFolderPath = app.thisWebFolderPath;
  p.WebFolderName = app.WebFolderName;
  p.RerozovarOutputPath = app.RerozovarOutputPath;
  p.delWebFolderName = app.delWebFolderName;
  p.preferencesFolder = app.preferencesFolder;
  p.CopyHiddenFiles = app.CopyHiddenFiles;
  p.FunctionIndex = app.FunctionIndex;
  p.webFolderMenuRows = std::max(1, c.CurrentWebFolderMenu->count());
  p.currentMenuRowText = c.CurrentWebFolderMenu->currentText().toStdString();
  p.codeFieldText = c.CodeField->toPlainText().toStdString();
  p.smartModeDisplay = c.SmartModeDisplay->text().toStdString();
  return p;
}

bool startDuplicateJob(MainWindow& window, DuplicateMode mode,
                       std::function<void(const DuplicateJobResult&)> done,
                       DuplicateJobPaths paths) {
  UiServices& s = window.services();
  auto result = std::make_shared<DuplicateJobResult>();
  result->mode = mode;
  Dialogs& dialogs = s.dialogs;
  return s.jobs.start(
      {.name = "duplicate",
       .work = [mode, paths = std::move(paths), result, &dialogs](JobRunner::JobContext& c) {
         DuplicateJob job(mode, c.settings, paths, c.observer, dialogs);
         *result = job.run(c.stop);
       },
       .observer = &window.observer(),
       .finished = [result, done = std::move(done)] {
         if (done) done(*result);
       }});
}

}  // namespace trimora::ui
