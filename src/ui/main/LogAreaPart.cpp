#include "ui/main/LogAreaPart.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <climits>

#include "app/ControlEnabling.h"
#include "duplicate/EventLog.h"
#include "logs/LogArea.h"
#include "logs/LogLines.h"
#include "settings/SmartHandling.h"
#include "text/Text.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/EventHook.h"
#include "ui/app/QtText.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RowSelectionPart.h"

namespace trimora::ui {

LogAreaPart::LogAreaPart(MainWindow& w) : MainWindowPart(w) {
  const MainWindowControls& c = w.controls();
  QObject::connect(c.HideButton, &QPushButton::clicked, c.HideButton, [this] { HideButton_Action(); });
  w.services().actions.setHandler("ExtraShowUpdateSyncLog", [this] { ExtraShowUpdateSyncLog(); }, &w);

  // The code field shows the arrow; a click into the update/sync log
  // starts at its top.
  c.CodeField->viewport()->setCursor(Qt::ArrowCursor);
  new EventHook(c.CodeField->viewport(), [this](QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress && window.state().codeFieldKind == CodeFieldKind::UpdateLog)
      window.controls().CodeField->moveCursor(QTextCursor::Start);
    return false;
  });
  // Alt-click on the triangle: its help tag goes until quit, the triangle
  // shows collapsed, and nothing else changes.
  new EventHook(c.Triangle, [this](QEvent* e) {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease &&
        e->type() != QEvent::MouseButtonDblClick)
      return false;
    if (!(static_cast<QMouseEvent*>(e)->modifiers() & Qt::AltModifier) || window.state().noTriangleTag)
      return false;
    if (e->type() == QEvent::MouseButtonRelease) {
      window.state().noTriangleTag = true;
      QToolButton* t = window.controls().Triangle;
      const QSignalBlocker quiet(t);
      t->setChecked(false);
      t->setArrowType(Qt::RightArrow);
    }
    return true;
  });
  // The same from the triangle's right-click menu, which needs no Alt key
  // (most window managers take Alt-clicks for moving the window).
  auto* menu = new QMenu(c.Triangle);
  menu->setObjectName("TriangleMenu");
  QAction* hideTag = menu->addAction("Hide This Help Tag");
  hideTag->setObjectName("HideTriangleTag");
  QObject::connect(hideTag, &QAction::triggered, c.Triangle, [this] {
    window.state().noTriangleTag = true;
    QToolTip::hideText();
  });
  c.Triangle->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(c.Triangle, &QWidget::customContextMenuRequested, c.Triangle,
                   [this, menu](const QPoint& at) {
                     // Offered only while the tag is there to hide.
                     if (window.helpTag(window.controls().Triangle).isEmpty()) return;
                     menu->popup(window.controls().Triangle->mapToGlobal(at));
                   });
}

bool LogAreaPart::caption(std::string_view text) const {
  return window.controls().HideButton->text().compare(qs(text), Qt::CaseInsensitive) == 0;
}

void LogAreaPart::setHideButton(std::string_view text, bool enabled) {
  window.controls().HideButton->setText(qs(text));
  window.setControlEnabled(window.controls().HideButton, enabled && text != kHideShowCaption);
}

void LogAreaPart::fillMenuState(MenuState& s) const { s.logRebuilding = rebuilding_; }

std::string LogAreaPart::storedCurrentLog() const {
  const AppState& app = window.services().state;
  return window.state().currentLogs.get(app.thisWebFolderPath, app.FunctionIndex);
}

void LogAreaPart::showCodeField(bool shown) {
  if (!shown) return window.hideCodeField();
  window.controls().CodeField->show();
  window.stateChanged();
}

void LogAreaPart::backToTheLogList() {
  const MainWindowControls& c = window.controls();
  {
    // Collapsed with the field it expanded; the lower part comes back
    // with the field's going (MainWindow::applyMenuResult).
    const QSignalBlocker quiet(c.Triangle);
    c.Triangle->setChecked(false);
    c.Triangle->setArrowType(Qt::RightArrow);
  }
  showCodeField(false);
  c.Triangle->hide();
  c.LogList->show();
  c.LogList->setFocus();
}

void LogAreaPart::HideButton_Action() {
  const MainWindowControls& c = window.controls();
  MainWindowState& st = window.state();
  LogListPart& list = *window.part<LogListPart>();
  const bool leavingCode = caption(logs::kHideCode);

  if (caption(logs::kHideHistoryLog)) {
    list.DefineColumnWidths();
    st.HistoryLogVisible = false;
    if (!storedCurrentLog().empty()) setHideButton(logs::kShowCurrentLog, true);
    else setHideButton(kHideShowCaption, false);
    window.setControlEnabled(c.HistoryLogButton, true);
    c.ViewButton->setEnabled(false);
    c.ViewCodeButton->setEnabled(false);
    window.setControlEnabled(c.Hints, true);
    list.clearRows();
  } else if (caption(logs::kHideCurrentLog)) {
    // The list is emptied but stays; the stored text rebuilds it on Show.
    list.DefineColumnWidths();
    setHideButton(logs::kShowCurrentLog, true);
    window.setControlEnabled(c.HistoryLogButton, true);
    c.ViewButton->setEnabled(false);
    c.ViewCodeButton->setEnabled(false);
    window.setControlEnabled(c.Hints, true);
    list.clearRows();
  } else if (caption(logs::kHideSyncLog) || caption(logs::kHideRefreshLog) ||
             caption(logs::kHideDuplicateLog)) {
    {
      const QSignalBlocker quiet(c.Triangle);
      c.Triangle->setChecked(false);
      c.Triangle->setArrowType(Qt::RightArrow);
    }
    c.Triangle->hide();
    st.eventLogCurrent.clear();  // the stored current log is the current log again
    showCodeField(false);
    const auto shown = [this] {
      window.controls().LogList->show();
      viewButtonsBySelection();
      if (window.part<LogListPart>()->model().size() > 0)
        setHideButton(window.state().HistoryLogVisible ? logs::kHideHistoryLog : logs::kHideCurrentLog, true);
      else
        setHideButton(kHideShowCaption, false);
    };
    if (list.model().size() == 0) {
      c.LogList->show();
      RefreshLog([this, shown] {
        shown();
        closePress(false);
      });
      return;
    }
    shown();
  } else if (caption(logs::kShowCurrentLog)) {
    c.CurrentProcess->setText("Process:");
    c.CurrentProcessString->setText(qs(logs::kRetrievingCurrentLog));
    setHideButton(logs::kHideCurrentLog, true);
    window.setControlEnabled(c.Hints, true);
    c.LogList->show();
    const auto shown = [this] {
      const MainWindowControls& c = window.controls();
      const UiServices& services = window.services();
      c.CurrentProcess->setText("Status:");
      viewButtonsBySelection();
      c.ViewCodeButton->setText(qs(logs::viewCodeCaption(
          services.state.FunctionIndex, services.settings.getBool("AddAltAttributesToOpt"))));
      if (services.settings.getBool("LiveScroll")) c.LogList->scrollToBottom();
    };
    if (list.model().size() == 0) {
      RefreshLog([this, shown] {
        shown();
        closePress(false);
      });
      return;
    }
    shown();
  }
  closePress(leavingCode);
}

void LogAreaPart::viewButtonsBySelection() {
  if (window.controls().LogList->selectionModel()->hasSelection())
    window.part<RowSelectionPart>()->SetViewButtonsEnabled();
}

// The end of every press (after a rebuild of the list, once it is done).
void LogAreaPart::closePress(bool leavingCode) {
  const MainWindowControls& c = window.controls();
  MainWindowState& st = window.state();
  AppState& app = window.services().state;
  LogListPart& list = *window.part<LogListPart>();
  if (leavingCode) {
    setHideButton(kHideShowCaption, false);
    window.setCodeFieldText(qs(st.tempCode),
                            st.tempCode.empty() ? CodeFieldKind::PageCode : CodeFieldKind::UpdateLog);
    backToTheLogList();
    if (st.HistoryLogVisible) setHideButton(logs::kHideHistoryLog, true);
    // A row was selected when its code was asked for, unless the rows
    // have gone since (a cleared history log).
    const bool selected = c.LogList->selectionModel()->hasSelection();
    window.setControlEnabled(c.ViewButton, selected);
    window.setControlEnabled(c.ViewCodeButton, selected);
    window.setControlEnabled(c.Hints, !selected);
  }

  app.savePath = app.savedSavePath;
  const LogListModel& rows = list.model();
  c.Hints->setText(qs(logs::closingHint(st.HistoryLogVisible, rows.size(),
                                        rows.size() ? rows.cell(0, 0) : std::string(), app.FunctionIndex)));
  c.CurrentProcessString->setText(QString());
  if (c.LogList->isVisibleTo(&window)) c.LogList->setFocus();
  window.stateChanged();
}

void LogAreaPart::CheckTextLogCodeField() {
  const MainWindowControls& c = window.controls();
  MainWindowState& st = window.state();
  AppState& app = window.services().state;
  LogListPart& list = *window.part<LogListPart>();

  // The list comes back in place of the code field (expanded or not), as
  // its own return does: the rows of what follows go into it.
  if (!c.LogList->isVisibleTo(&window)) backToTheLogList();
  else showCodeField(false);
  if (c.FunctionButton->currentIndex() < 0) {
    const QSignalBlocker quiet(c.FunctionButton);
    c.FunctionButton->setCurrentIndex(0);
    app.FunctionIndex = 0;
  }
  if (st.HistoryLogVisible) {
    if (!app.FilesDropped) app.savePath = app.savedSavePath;
    // The history log goes, and with it the flag that says it is shown.
    list.clearRows();
    st.HistoryLogVisible = false;
    window.setControlEnabled(c.HistoryLogButton, true);
  }
  if (storedCurrentLog().empty()) {
    c.LogList->show();
    setHideButton(kHideShowCaption, false);
  } else {
    const bool shown = c.LogList->isVisibleTo(&window) && list.model().size() > 0;
    setHideButton(shown ? logs::kHideCurrentLog : logs::kShowCurrentLog, true);
  }
  if (!text::startsWithCI(utf8(c.CurrentProcessString->text()), "Preparing")) {
    c.CurrentProcessString->setText(QString());
    c.ProgressBar1->setRange(0, 1);
    c.ProgressBar1->setValue(0);
  }
  c.ViewButton->setEnabled(false);
  c.ViewCodeButton->setEnabled(false);
  // While a job is at work (or the preferences window is open) the
  // function pop-up and the drop spot stay off: they come back with the
  // other controls.
  const bool locked = window.controlsLocked();
  if (!locked) c.FunctionButton->setEnabled(true);
  c.Triangle->hide();
  c.Triangle->setChecked(false);
  if (!app.noHintChange) c.Hints->setText(qs(kDefaultHint));
  if (!locked) c.Hints->setEnabled(true);
  window.stateChanged();  // the lower part comes back with the code field's going
}

void LogAreaPart::RefreshLog(std::function<void()> then) {
  LogListPart& list = *window.part<LogListPart>();
  QProgressBar* bar = window.controls().ProgressBar1;
  QPushButton* sameAgain = window.controls().SameAgainButton;
  // The window keeps answering; its controls and commands wait for the
  // rows, as the window's state says while rebuilding_ holds.
  const bool sameAgainOn = sameAgain->isEnabled();
  rebuilding_ = true;
  list.clearRows();  // and the controls go off with the state's change
  list.feedLines(
      storedCurrentLog(), &logs::currentLogRow,
      [bar](std::size_t done, std::size_t lines) {
        bar->setRange(0, static_cast<int>(std::min<std::size_t>(lines, INT_MAX)));
        bar->setValue(static_cast<int>(std::min<std::size_t>(done, INT_MAX)));
      },
      [this, bar, sameAgain, sameAgainOn, then = std::move(then)](bool complete) {
        rebuilding_ = false;
        bar->setRange(0, 1);
        bar->setValue(0);
        window.stateChanged();  // the controls come back, unless something else holds them
        if (!window.controlsLocked()) sameAgain->setEnabled(sameAgainOn);
        if (complete) {
          if (then) then();
          return;
        }
        // Ended early by what emptied the list: what said the log was on
        // its way goes.
        const MainWindowControls& c = window.controls();
        if (c.CurrentProcessString->text() == qs(logs::kRetrievingCurrentLog)) {
          c.CurrentProcess->setText("Status:");
          c.CurrentProcessString->setText(QString());
        }
      });
}

void LogAreaPart::ExtraShowUpdateSyncLog() {
  const MainWindowControls& c = window.controls();
  MainWindowState& st = window.state();
  window.setCodeFieldText(qs(st.tempCode), CodeFieldKind::UpdateLog);
  showCodeField(true);
  {
    const QSignalBlocker quiet(c.Triangle);
    c.Triangle->setChecked(false);
    c.Triangle->setArrowType(Qt::RightArrow);
  }
  c.Triangle->show();
  setHideButton(logs::kHideSyncLog, true);
  if (!window.services().state.noHintChange) c.Hints->setText(qs(kDefaultHint));
  window.stateChanged();
}

void LogAreaPart::showLogList() {
  const MainWindowControls& c = window.controls();
  if (c.CodeField->isVisibleTo(&window)) {
    c.Triangle->hide();
    showCodeField(false);
  }
  c.LogList->show();
}

void LogAreaPart::currentLog(std::string_view webFolderPath, int functionIndex, std::string_view text) {
  window.state().eventLogCurrent.clear();  // the run's log is the current log now
  if (text.empty()) window.state().currentLogs.clear(std::string(webFolderPath), functionIndex);
  else window.state().currentLogs.set(std::string(webFolderPath), functionIndex, std::string(text));
  window.stateChanged();
}

void LogAreaPart::eventLog(std::string_view text) {
  const MainWindowControls& c = window.controls();
  MainWindowState& st = window.state();
  if (!writingEventLog_) {
    // A job's first lines: the field shows the event log from here on.
    writingEventLog_ = true;
    if (st.codeFieldKind != CodeFieldKind::UpdateLog) window.setCodeFieldText(QString(), CodeFieldKind::UpdateLog);
    st.isUpdateLog = true;
    st.HistoryLogVisible = false;
    c.LogList->hide();
    showCodeField(true);
  }
  // The lines go at the end; the view follows them only with live
  // scrolling, else it stays where the user scrolled it.
  QScrollBar* bar = c.CodeField->verticalScrollBar();
  const int at = bar->value();
  QTextCursor end(c.CodeField->document());
  end.movePosition(QTextCursor::End);
  end.insertText(qs(text));
  if (window.services().settings.getBool("LiveScroll")) bar->setValue(bar->maximum());
  else bar->setValue(at);
}

void LogAreaPart::eventLogEnded(std::string_view hideCaption) {
  if (!writingEventLog_) return;
  writingEventLog_ = false;
  const MainWindowControls& c = window.controls();
  if (window.services().settings.getBool("LiveScroll"))
    c.CodeField->verticalScrollBar()->setValue(c.CodeField->verticalScrollBar()->maximum());
  {
    const QSignalBlocker quiet(c.Triangle);
    c.Triangle->setChecked(false);
    c.Triangle->setArrowType(Qt::RightArrow);
  }
  c.Triangle->show();
  setHideButton(hideCaption, true);
  window.stateChanged();
}

void LogAreaPart::runEnded(const RunEndReport& report) {
  LogListPart& list = *window.part<LogListPart>();
  list.flushRows();
  list.model().setHeading0("File");
  if (!report.hideButtonCaption.empty()) setHideButton(report.hideButtonCaption, report.hideButtonEnabled);
  if (!report.viewCodeCaption.empty()) window.controls().ViewCodeButton->setText(qs(report.viewCodeCaption));
  // Code viewed during the run: a run that went through its finishing
  // (stopped in its walk too) shows its log again; one that ended before
  // keeps the code, and the button says how to leave it.
  const MainWindowControls& c = window.controls();
  if (c.CodeField->isVisibleTo(&window)) {
    if (report.ending == RunEndReport::Ending::Finished) {
      backToTheLogList();
      viewButtonsBySelection();
    } else {
      setHideButton(logs::kHideCode, true);
    }
  }
  window.stateChanged();
}

}  // namespace trimora::ui
