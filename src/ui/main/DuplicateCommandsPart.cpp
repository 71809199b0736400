#include "ui/main/DuplicateCommandsPart.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>

#include "duplicate/EventLog.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/QtText.h"
#include "ui/main/DuplicateJobs.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PreferencesPart.h"
#include "ui/main/RunControlPart.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {

DuplicateCommandsPart::DuplicateCommandsPart(MainWindow& w) : MainWindowPart(w) {
  Actions& actions = w.services().actions;
  actions.setHandler("ExtraSynchronizeDuplicateWebFolder", [this] { Synchronize(); }, &w);
  actions.setHandler("ExtraRefreshDuplicateWebFolder", [this] { Refresh(); }, &w);
}

void DuplicateCommandsPart::Synchronize() { start(true); }
void DuplicateCommandsPart::Refresh() { start(false); }

void DuplicateCommandsPart::start(bool synchronize) {
  UiServices& s = window.services();
  if (s.jobs.busy()) return;
  if (synchronize) {
    // A lost web folder is explained (and its row dropped) by the check
    // before the log area changes; startDuplicateJob checks both folders
    // for either command.
    if (!window.part<RunControlPart>()->WebFolderPathOK()) return;
  }
  // The field shows the log the job will save: an earlier log it goes on
  // from, or nothing. A job that finds no thread leaves the area as it was.
  const bool keepsField = jobKeepsCodeField(window);
  if (startDuplicateJob(window, synchronize ? DuplicateMode::Synchronize : DuplicateMode::Refresh,
                        [this](const DuplicateJobResult& r) { jobEnded(r); }) !=
      DuplicateStart::NoThread) {
    if (!keepsField) window.setCodeFieldText(QString(), CodeFieldKind::UpdateLog);
    window.part<LogAreaPart>()->CheckTextLogCodeField();
    window.state().isUpdateLog = true;
  }
  window.stateChanged();
}

void DuplicateCommandsPart::jobEnded(const DuplicateJobResult& r) {
  UiServices& s = window.services();
  const MainWindowControls& c = window.controls();
  if (r.outcome == DuplicateOutcome::Refused && !r.failure.empty())
    c.CurrentProcessString->setText(qs(r.failure));
  else if (r.outcome == DuplicateOutcome::Failed)
    MessageModule::Message(s.dialogs, "An unexpected error occurred while updating your duplicate web folder.",
                           r.failure, "", 1);

  PrefsWindow& prefs = window.part<PreferencesPart>()->prefs();
  auto turnOn = [&prefs](const std::string& radio) {
    if (auto* r = prefs.findChild<QRadioButton*>(qs(radio))) r->setChecked(true);
  };
  // A quit asked meanwhile (the answer may have come just before it) starts
  // nothing: the program ends once this job has.
  if (r.startOptimizeRun && !s.state.isQuitting) {
    // The files the job left are optimized at once, judged by date and time.
    turnOn("DateTime");
    c.FunctionButton->setCurrentIndex(0);
    s.state.FunctionIndex = 0;
    c.CodeField->show();
    c.LogList->hide();
    c.SelectWebFolder->setChecked(true);
    s.state.isDupSmartHandling = true;
    // Its rows show like any run's, the function changed or not.
    if (window.part<RunControlPart>()->SelectProcess()) {
      QString log = c.CodeField->toPlainText();
      log += qs(dup::EventLog::optimizedNowNotice(s.settings.getBool("OptimizeJPEGimages")));
      window.setCodeFieldText(log, window.state().codeFieldKind);
      window.putUpdateLogAside();  // the field is hidden under the run's rows
    } else {
      s.state.isDupSmartHandling = false;
    }
  } else if (r.restoreSmartMode && !r.initialTimeDate.empty()) {
    turnOn(smartModeFor(r.initialTimeDate));
    c.SmartModeDisplay->setText(qs(r.initialTimeDate));
  }
  window.stateChanged();
}

}  // namespace trimora::ui
