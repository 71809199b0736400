#include "ui/main/UpdatePart.h"

#include <QProgressBar>
#include <QPushButton>

#include <utility>

#include "ui/app/ElidedLabel.h"
#include "ui/guidance/UpdateChecker.h"
#include "ui/guidance/VersionWindow.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/QuitPart.h"
#include "ui/main/RowSelectionPart.h"

namespace trimora::ui {

UpdatePart::UpdatePart(MainWindow& w) : MainWindowPart(w) {
  UiServices& s = w.services();
  checker_ = std::make_unique<UpdateChecker>(s.settings, s.dialogs, s.desktop);
  UpdateChecker* updates = checker_.get();
  updates->setParentWindow(&w);
  updates->setVersionText(s.state.thisVersionNumber);
  updates->setQuit([&w] {
    if (auto* quit = w.part<QuitPart>()) quit->quit();
  });
  s.actions.setHandler("AppleCheckforUpdate", [this, &s] {
    s.state.ManualUpdateCheck = true;
    CheckForUpdate(true);
  });
  QObject::connect(updates, &UpdateChecker::statusChanged, &w, [&w, &s](const QString& text) {
    if (!s.jobs.busy()) w.controls().CurrentProcessString->setText(text);
  });
  QObject::connect(updates, &UpdateChecker::checkingChanged, &w, [this](bool checking) {
    if (checking) checkingShown();
    else checkEnded();
  });
  QObject::connect(updates, &UpdateChecker::awaitingConnection, &w, [this] { awaitingConnection(); });
  QObject::connect(updates, &UpdateChecker::versionWindowMade, &w,
                   [&s](QWidget* made) { s.actions.registerWindow(made, FrontWindow::Other); });
  QObject::connect(w.controls().StopProcessButton, &QPushButton::clicked, updates, [updates, &s] {
    if (!s.jobs.busy() && updates->isChecking()) updates->stop();
  });
  QObject::connect(&s.jobs, &JobRunner::busyChanged, &w, [this](bool busy) {
    if (busy) jobStarted();
  });
  // After the window's own handling of the job's end, which gives the
  // controls back.
  QObject::connect(&s.jobs, &JobRunner::busyChanged, &w, [this](bool busy) {
    if (!busy) jobEnded();
  }, Qt::QueuedConnection);
}

UpdatePart::~UpdatePart() = default;

void UpdatePart::CheckForUpdate(bool manual) {
  window.part<LogAreaPart>()->CheckTextLogCodeField();
  if (manual) checker_->checkForUpdate();
  else checker_->checkAtStartup();
  checkingShown();  // an automatic check asked for again is a manual one now
  // Shown, without counting as opened by the user.
  if (!window.isVisible()) window.show();
}

void UpdatePart::fillMenuState(MenuState& s) const { s.updateWait = checker_->isWaiting(); }

// What the running check shows while no job has the window: Stop, and the
// bar for a manual check or the wait.
void UpdatePart::checkingShown() {
  const MainWindowControls& c = window.controls();
  if (!checker_->isChecking() || window.services().jobs.busy()) return;
  c.StopProcessButton->setEnabled(true);
  if ((checker_->isWaiting() || checker_->isManual()) && !barTaken_) {
    c.ProgressBar1->setRange(0, 0);
    barTaken_ = true;
  }
}

void UpdatePart::awaitingConnection() {
  checkingShown();
  window.stateChanged();  // the wait locks the controls
}

// A job takes the window over; its end gives the controls back.
void UpdatePart::jobStarted() { barTaken_ = false; }

// The job is over and the check goes on: it is seen, and stoppable, again.
void UpdatePart::jobEnded() {
  if (!checker_->isChecking() || window.services().jobs.busy()) return;
  if (!checker_->status().isEmpty()) window.controls().CurrentProcessString->setText(checker_->status());
  checkingShown();
}

void UpdatePart::checkEnded() {
  const MainWindowControls& c = window.controls();
  const bool bar = std::exchange(barTaken_, false);
  // A job that began meanwhile has the controls now.
  if (window.services().jobs.busy()) {
    window.stateChanged();
    return;
  }
  c.StopProcessButton->setEnabled(false);
  const bool wasLocked = window.controlsLocked();
  window.stateChanged();  // the wait's lock goes, and with it the bar (EnableControls)
  if (wasLocked && !window.controlsLocked()) {
    // The view buttons come back as the log's selection allows.
    window.part<RowSelectionPart>()->SetViewButtonsEnabled();
  } else if (bar) {
    c.ProgressBar1->setRange(0, 1);
    c.ProgressBar1->setValue(0);
  }
}

}  // namespace trimora::ui
