// Locking the main window's controls while a job runs or the preferences
// window is open, and giving them back.

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "app/ControlEnabling.h"
#include "ui/app/ProgressWheel.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

namespace {
// Searches all descendants by objectName, so a control inside a nested scroll area is found too. A
// name without a widget gives null, which both callers skip.
QWidget* control(const QObject* window, std::string_view name) {
  return window->findChild<QWidget*>(
      QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}
}  // namespace

// Keeps no record of what was on before; EnableControls works the states out afresh from the
// window's state at unlock.
void MainWindow::DisableControls() {
  for (std::string_view name : controlsToDisable())
    if (QWidget* w = control(this, name)) w->setEnabled(false);
}

void MainWindow::EnableControls() {
  const AppState& app = services_.state;
  ControlState s;
  s.historyLogVisible = state_.HistoryLogVisible;
  s.selectAFileOn = c_.SelectAFile->isChecked();
  s.selectAFolderOn = c_.SelectAFolder->isChecked();
  s.smartHandlingOn = c_.SmartHandlingOn->isChecked();
  s.logListEmpty = !c_.LogList->model() || c_.LogList->model()->rowCount() == 0;
  s.codeFieldVisible = c_.CodeField->isVisibleTo(this);
  // Reads the stored log directly, not through currentLog(), so an event log held in
  // eventLogCurrent does not count here.
  s.currentLogEmpty = state_.currentLogs.get(app.thisWebFolderPath, app.FunctionIndex).empty();
  s.hideButtonCaption = c_.HideButton->text().toStdString();

  const ControlEnabling result = controlsToEnable(s);
  for (const auto& [name, enabled] : result.enabled)
    if (QWidget* w = control(this, name)) w->setEnabled(enabled);
  // Without a caption in the result, the button keeps its text.
  if (result.hideButtonCaption) c_.HideButton->setText(QString::fromStdString(*result.hideButtonCaption));
  // Ends a busy display too: Qt animates a bar whose range is 0 to 0, while 0 of 1 shows empty.
  c_.ProgressBar1->setRange(0, 1);
  c_.ProgressBar1->setValue(0);
  c_.ProgressWheel1->hide();
}

}  // namespace trimora::ui
