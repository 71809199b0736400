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
                   [&s](QWidget* made) { s.actions.addMainMenuBar(made); });
  QObject::connect(w.controls().StopProcessButton, &QPushButton::clicked, updates, [updates, &s] {
    if (!s.jobs.busy() && updates->isChecking()) updates->stop();
  });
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

void UpdatePart::checkingShown() {
  const MainWindowControls& c = window.controls();
  if (!checker_->isChecking() || window.services().jobs.busy()) return;
  c.StopProcessButton->setEnabled(true);
  if (checker_->isManual() && !barTaken_) {
    c.ProgressBar1->setRange(0, 0);
    barTaken_ = true;
  }
}

void UpdatePart::awaitingConnection() {
  const MainWindowControls& c = window.controls();
  if (window.services().jobs.busy()) return;
  window.DisableControls();
  controlsLocked_ = true;
  c.StopProcessButton->setEnabled(true);
  c.ProgressBar1->setRange(0, 0);
  barTaken_ = true;
}

void UpdatePart::checkEnded() {
  const MainWindowControls& c = window.controls();
  const bool locked = std::exchange(controlsLocked_, false);
  const bool bar = std::exchange(barTaken_, false);
  // A job that began meanwhile has the controls now.
  if (window.services().jobs.busy()) return;
  c.StopProcessButton->setEnabled(false);
  if (locked) {
    window.EnableControls();  // the bar too
    // The view buttons come back as the log's selection allows.
    window.part<RowSelectionPart>()->SetViewButtonsEnabled();
    window.stateChanged();
  } else if (bar) {
    c.ProgressBar1->setRange(0, 1);
    c.ProgressBar1->setValue(0);
  }
}

}  // namespace trimora::ui
