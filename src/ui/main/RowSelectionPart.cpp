#include "ui/main/RowSelectionPart.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

#include "logs/LogArea.h"
#include "logs/Selection.h"
#include "text/Text.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

RowSelectionPart::RowSelectionPart(MainWindow& w) : MainWindowPart(w) {
  QTableView* list = w.controls().LogList;
  QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list,
                   [this] { LogList_Change(); });
  // Rows emptied or replaced take their selection with them, without a
  // selection change: the state it recorded goes too, so no view button
  // acts on a row that is no longer there.
  QObject::connect(&w.part<LogListPart>()->model(), &QAbstractItemModel::modelReset, list,
                   [this] { LogList_Change(); });
}

void RowSelectionPart::LogList_Change() {
  const MainWindowControls& c = window.controls();
  MainWindowState& st = window.state();
  const AppState& app = window.services().state;
  LogListModel& model = window.part<LogListPart>()->model();
  QItemSelectionModel* selection = c.LogList->selectionModel();

  QModelIndexList rows = selection->selectedRows();
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  logs::SelectionInput in;
  in.functionIndex = app.FunctionIndex;
  for (const QModelIndex& r : rows) {
    in.selectedCell0.push_back(model.cell(static_cast<std::size_t>(r.row()), 0));
    in.selectedCell1.push_back(model.cell(static_cast<std::size_t>(r.row()), 1));
  }
  in.savePathDiffers = !text::equalsCI(app.savePath, app.RerozovarOutputPath);
  in.sweep = !window.services().jobs.busy() && !st.HistoryLogVisible;
  const logs::SelectionOutcome out = logs::selectionOutcome(in);

  if (!out.deselect.empty()) {
    // Rows that name no file leave the selection in this same pass.
    const QSignalBlocker quiet(selection);
    for (std::size_t i : out.deselect)
      selection->select(rows[static_cast<int>(i)], QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    c.LogList->viewport()->update();
  }
  st.LogItem = out.logItem;
  st.LogItemOut = out.logItemOut;
  st.FileInOrigWF = out.fileInOrigWF;
  model.setHeading0(QString::fromStdString(out.heading));
  c.ViewButton->setText(QString::fromUtf8(out.viewCaption));
  // The window's state may hold them off (the preferences window open
  // over the window): the row is chosen all the same, for when it ends.
  window.setControlEnabled(c.ViewButton, out.viewEnabled);
  window.setControlEnabled(c.ViewCodeButton, out.viewCodeEnabled);
  if (out.editCodeAdvice) c.Hints->setText(QString::fromUtf8(logs::kEditCodeAdvice));
  window.setControlEnabled(c.Hints, out.hintsEnabled);
}

void RowSelectionPart::SetViewButtonsEnabled() {
  const MainWindowControls& c = window.controls();
  c.LogList->setFocus();
  const bool one = c.LogList->selectionModel()->selectedRows().size() == 1;
  window.setControlEnabled(c.ViewCodeButton, one && !c.CodeField->isVisibleTo(&window));
  window.setControlEnabled(c.ViewButton, one);
  if (one) c.Hints->setEnabled(false);
  // The checkers' code is always edited: their caption stays.
  if (c.LogList->isVisibleTo(&window) && window.services().state.FunctionIndex == 0 &&
      !window.services().settings.getBool("AddAltAttributesToOpt"))
    c.ViewCodeButton->setText(QString::fromUtf8(logs::kViewCode.data(),
                                                static_cast<qsizetype>(logs::kViewCode.size())));
}

}  // namespace trimora::ui
