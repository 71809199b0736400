// The main window's menu bar, built from the application's shared items,
// and the window's share of the state that decides which items are on.

#include <QAbstractItemModel>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>

#include "ui/main/MainWindow.h"

namespace trimora::ui {

void MainWindow::createMenus() {
  Actions& actions = services_.actions;
  setMenuBar(actions.buildMenuBar(MenuBarKind::Main, this));
  actions.registerWindow(this, FrontWindow::Main);
  actions.addStateSource(this, [this](MenuState& s) { fillMenuState(s); });
  connect(&actions, &Actions::applied, this, &MainWindow::applyMenuResult);
}

std::string MainWindow::currentLog() const {
  if (!state_.eventLogCurrent.empty()) return state_.eventLogCurrent;
  const AppState& app = services_.state;
  return state_.currentLogs.get(app.thisWebFolderPath, app.FunctionIndex);
}

void MainWindow::fillMenuState(MenuState& s) const {
  const AppState& app = services_.state;
  s.functionIndex = app.FunctionIndex;
  s.webFolderRows = c_.CurrentWebFolderMenu->count();
  s.logListVisible = c_.LogList->isVisibleTo(this);
  s.logListRows = c_.LogList->model() ? c_.LogList->model()->rowCount() : 0;
  s.historyLogVisible = state_.HistoryLogVisible;
  s.codeFieldVisible = c_.CodeField->isVisibleTo(this);
  s.codeFieldKind = state_.codeFieldKind;
  s.textFound = state_.TextFound;
  s.currentLogEmpty = currentLog().empty();
  s.isUpdateLog = state_.isUpdateLog;
  s.dontShowTextEditLogMsg = state_.DontShowTextEditLogMsg;
  s.dontShowBrokenLinksMsg = state_.DontShowBrokenLinksMsg;
  s.mainWindowClosed = app.MainWindowClosed;
  s.lowerPartHidden = lowerPartHidden();
  tellParts([&s](const MainWindowPart& part) { part.fillMenuState(s); });
}

void MainWindow::applyMenuResult(const MenuEnabling& result) {
  // Using the menus during a job switches Stop on, whatever it was; a
  // question switches it off while it waits.
  if (result.stopButtonOff) c_.StopProcessButton->setEnabled(false);
  else if (result.enableStopButton) c_.StopProcessButton->setEnabled(true);
  // The controls go off when a job starts or the preferences window opens,
  // and come back once neither holds any longer.
  if (result.controlsLocked != controlsLocked_) {
    controlsLocked_ = result.controlsLocked;
    if (controlsLocked_) {
      DisableControls();
      showProgress();
    } else {
      EnableControls();
    }
  }
  if (result.lowerPartShown && lowerPartHidden()) ShowControls();
}

// Where the window scrolls (a small screen, a large font), a job brings
// its progress bar and Stop into view: the keyboard may have left them
// scrolled away.
void MainWindow::showProgress() {
  for (QScrollArea* area : {c_.centralArea, c_.lowerArea})
    if (area) {
      area->ensureWidgetVisible(c_.ProgressBar1, 0, 0);
      area->ensureWidgetVisible(c_.StopProcessButton, 0, 0);
    }
}

bool MainWindow::controlsLocked() const { return services_.actions.current().controlsLocked; }

void MainWindow::setControlEnabled(QWidget* control, bool enabled) {
  control->setEnabled(enabled && !services_.actions.current().controlsHeld);
}

}  // namespace trimora::ui
