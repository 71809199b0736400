#include "ui/main/UpdatePart.h"

#include <QPushButton>

#include "ui/app/ElidedLabel.h"
#include "ui/guidance/UpdateChecker.h"
#include "ui/guidance/VersionWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/QuitPart.h"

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
    checker_->checkForUpdate();
  });
  QObject::connect(updates, &UpdateChecker::statusChanged, &w, [&w, &s](const QString& text) {
    if (!s.jobs.busy()) w.controls().CurrentProcessString->setText(text);
  });
  QObject::connect(updates, &UpdateChecker::checkingChanged, &w, [&w, &s](bool checking) {
    if (!s.jobs.busy()) w.controls().StopProcessButton->setEnabled(checking);
  });
  QObject::connect(w.controls().StopProcessButton, &QPushButton::clicked, updates, [updates, &s] {
    if (!s.jobs.busy() && updates->isChecking()) updates->stop();
  });
}

UpdatePart::~UpdatePart() = default;

}  // namespace trimora::ui
