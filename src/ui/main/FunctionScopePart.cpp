/*
 * Turns changes of the function pop-up, the scope radios and the two boxes into application state
 * and fits the neighbouring controls to them. Clicks and the setters reach the same handlers
 * through the controls' signals; opened and setFunction call a handler directly where no signal
 * would come. The choices live in AppState, while tempHints in the window state carries the hint
 * from a function change to a later switch to the file scope.
 */
#include "ui/main/FunctionScopePart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "text/Text.h"
#include "ui/app/Fonts.h"
#include "ui/app/QtText.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

FunctionScopePart::FunctionScopePart(MainWindow& w) : MainWindowPart(w) {
  const MainWindowControls& c = w.controls();
  QObject::connect(c.FunctionButton, &QComboBox::currentIndexChanged, &w,
                   [this](int) { FunctionButton_Change(); });
  for (QRadioButton* r : {c.SelectAFile, c.SelectAFolder, c.SelectWebFolder})
    QObject::connect(r, &QRadioButton::toggled, &w, [this, r](bool on) { scopeAction(r, on); });
  QObject::connect(c.doRecursive, &QCheckBox::toggled, &w,
                   [this](bool on) { doRecursive_Action(on); });
  // The box's value as last set while it could be used; the file scope,
  // which disables it, shows that value.
  QObject::connect(c.SmartHandlingOn, &QCheckBox::toggled, &w, [this](bool on) {
    if (window.controls().SmartHandlingOn->isEnabled()) window.services().state.smartHandlingStatus = on;
  });
}

RunScope FunctionScopePart::scope() const {
  const MainWindowControls& c = window.controls();
  if (c.SelectAFile->isChecked()) return RunScope::File;
  if (c.SelectAFolder->isChecked()) return RunScope::Folder;
  return RunScope::WebFolder;
}

// A radio that is already on emits no toggled signal, so its handler is run here by hand.
void FunctionScopePart::opened() {
  const MainWindowControls& c = window.controls();
  for (QRadioButton* r : {c.SelectAFile, c.SelectAFolder, c.SelectWebFolder})
    if (r->isChecked()) scopeAction(r, true);
}

void FunctionScopePart::setScope(RunScope s) {
  const MainWindowControls& c = window.controls();
  QRadioButton* r = s == RunScope::File     ? c.SelectAFile
                    : s == RunScope::Folder ? c.SelectAFolder
                                            : c.SelectWebFolder;
  if (!r->isChecked()) r->setChecked(true);
}

void FunctionScopePart::setFunction(int index) {
  QComboBox* f = window.controls().FunctionButton;
  // Selecting the index already chosen emits no signal, so the handler is then called directly.
  if (f->currentIndex() != index) f->setCurrentIndex(index);
  else FunctionButton_Change();
}

void FunctionScopePart::FunctionButton_Change() {
  const MainWindowControls& c = window.controls();
  MainWindowState& st = window.state();
  AppState& app = window.services().state;
  // No selection (-1) counts as function 0. The index must be set before CheckTextLogCodeField,
  // which looks up the stored current log by it.
  app.FunctionIndex = std::max(0, c.FunctionButton->currentIndex());
  st.eventLogCurrent.clear();  // the function's own current log
  LogListPart& list = *window.part<LogListPart>();
  // Emptied before CheckTextLogCodeField, which picks the Hide button's caption by whether the
  // list has rows: with the former function's rows still there, it would offer to hide a log that
  // is not this function's.
  list.clearRows();
  window.part<LogAreaPart>()->CheckTextLogCodeField();
  list.DefineColumnWidths();
  // Set only after CheckTextLogCodeField, which may still put in the default hint above; while the
  // flag holds, later calls leave the hint alone.
  app.noHintChange = true;
  st.tempHints = utf8(c.Hints->text());
  c.doRecursive->setEnabled(c.SelectAFolder->isChecked());
  c.HistoryLogButton->setEnabled(true);
  if (app.FunctionIndex == 0) c.ViewCodeButton->setText("&View Code");
  if (c.SelectAFile->isChecked()) c.SmartHandlingOn->setEnabled(false);
  window.stateChanged();
}

// A switch from one radio to another calls this twice, once for the radio going off and once for
// the one going on.
void FunctionScopePart::scopeAction(QRadioButton* radio, bool on) {
  const MainWindowControls& c = window.controls();
  AppState& app = window.services().state;
  c.SameAgainButton->setEnabled(false);
  const bool webFolder = radio == c.SelectWebFolder;
  if (!on) {
    if (webFolder) app.recursiveFolder = false;
    return;  // the radio that goes on does the rest
  }
  c.SelectButton->setText(webFolder ? "&Start" : "&Select...");
  const bool dateDefined = window.services().settings.getBool("DateDefined");
  if (radio == c.SelectAFile) {
    if (!c.doRecursive->isChecked()) app.recursiveFolder = false;
    c.doRecursive->setEnabled(false);
    c.SmartHandlingOn->setEnabled(false);
    {
      // The disabled box takes the stored value without its toggled handlers running.
      const QSignalBlocker quiet(c.SmartHandlingOn);
      c.SmartHandlingOn->setChecked(app.smartHandlingStatus);
    }
    c.SmartModeDisplay->setEnabled(false);
    setTextColour(c.SmartModeDisplay, QColor(120, 120, 120));
    if (!window.state().tempHints.empty()) c.Hints->setText(qs(window.state().tempHints));
    c.Hints->setEnabled(true);
  } else {
    // The web folder scope counts as recursive whatever the Recursive box shows, and the box is
    // disabled for it.
    if (webFolder) app.recursiveFolder = true;
    else if (!c.doRecursive->isChecked()) app.recursiveFolder = false;
    c.doRecursive->setEnabled(!webFolder);
    c.SmartHandlingOn->setEnabled(true);
    if (c.SmartHandlingOn->isChecked()) {
      c.SmartModeDisplay->setEnabled(true);
      setTextColour(c.SmartModeDisplay, QColor(0, 0, 255));
      if (dateDefined) {
        c.SinceButton->show();
        c.SinceButton->setEnabled(true);
      }
    }
  }
  app.smartHandlingStatus = c.SmartHandlingOn->isChecked();
  window.stateChanged();
}

void FunctionScopePart::doRecursive_Action(bool checked) {
  window.services().state.recursiveFolder = checked;
  window.controls().SameAgainButton->setEnabled(false);
}

}  // namespace trimora::ui
