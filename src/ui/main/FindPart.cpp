/*
 * Searches the text of the code field and selects all file rows of the log or the whole field. The
 * find window hands its text to FindString for a search from the start, and Find Next repeats the
 * stored text from where the last hit left off. Both share FoundText, FoundAtChar and TextFound in
 * the window's state, which a change of the field's text or a failed search resets.
 */
#include "ui/main/FindPart.h"

#include <QItemSelection>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>

#include "logs/RowKinds.h"
#include "ui/app/QtText.h"
#include "ui/main/FindWindow.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

FindPart::FindPart(MainWindow& w) : MainWindowPart(w) {
  Actions& actions = w.services().actions;
  actions.setHandler("EditFind", [this] { EditFind(); }, &w);
  actions.setHandler("EditFindNext", [this] { EditFindNext(); }, &w);
  actions.setHandler("EditSelectAll", [this] { EditSelectAll(); }, &w);
  // Other text in the field: a search starts again from its beginning.
  QObject::connect(w.controls().CodeField, &QPlainTextEdit::textChanged, w.controls().CodeField, [this] {
    MainWindowState& st = window.state();
    // With nothing to reset, text changes pass without a stateChanged call.
    if (!st.TextFound && st.FoundAtChar == 0) return;
    st.TextFound = false;
    st.FoundAtChar = 0;
    window.stateChanged();
  });
}

void FindPart::EditFind() {
  MainWindowState& st = window.state();
  if (findWindow_) findWindow_->close();
  // What is typed goes to currentString as it changes, so the next find window opens with it.
  findWindow_ = new FindWindow(
      qs(st.currentString), [this](const QString& typed) { window.state().currentString = utf8(typed); },
      [this](const QString& text) { FindString(text, false); }, &window);
  window.services().actions.registerWindow(findWindow_, FrontWindow::Other);
  findWindow_->open();
}

void FindPart::EditFindNext() { FindString(qs(window.state().FoundText), true); }

void FindPart::FindString(const QString& text, bool continued) {
  QPlainTextEdit* field = window.controls().CodeField;
  MainWindowState& st = window.state();
  qsizetype at = -1;
  // A hidden field or an empty text leaves `at` at -1 and so ends in the "not found" message.
  if (field->isVisibleTo(&window) && !text.isEmpty()) {
    const QString code = field->toPlainText();
    const qsizetype from = continued ? std::min<qsizetype>(st.FoundAtChar, code.size()) : 0;
    at = code.indexOf(text, from, Qt::CaseInsensitive);
  }
  st.FoundText = utf8(text);
  if (at < 0) {
    st.TextFound = false;
    st.FoundAtChar = 0;
    window.stateChanged();
    MessageModule::Message(window.services().dialogs,
                           continued ? "No more occurrences of \"" + utf8(text) + "\" were found."
                                     : "\"" + utf8(text) + "\" not found.",
                           "", "OK", static_cast<int>(DialogIcon::Note));
    return;
  }
  QTextCursor hit(field->document());
  hit.setPosition(static_cast<int>(at));
  hit.setPosition(static_cast<int>(at + text.size()), QTextCursor::KeepAnchor);
  // The hit's line at the top: from the end, the field scrolls back just
  // far enough to show it.
  field->verticalScrollBar()->setValue(field->verticalScrollBar()->maximum());
  field->setTextCursor(hit);
  field->ensureCursorVisible();
  st.TextFound = true;
  // One past the hit's start, so Find Next also finds overlapping hits: "aa" in "aaa" is found at
  // 0, then from 1 at 1. Zero means no hit.
  st.FoundAtChar = static_cast<long>(at) + 1;
  window.stateChanged();
}

void FindPart::EditSelectAll() {
  const MainWindowControls& c = window.controls();
  MainWindowState& st = window.state();
  // An update log in the field is passed over, and the command goes on to the log list.
  if (c.CodeField->isVisibleTo(&window) && st.codeFieldKind != CodeFieldKind::UpdateLog) {
    c.CodeField->setFocus();
    c.CodeField->selectAll();
    return;
  }
  if (!c.LogList->isVisibleTo(&window) || st.HistoryLogVisible) return;
  const LogListModel& model = window.part<LogListPart>()->model();
  // One selection of every file row, made in one step.
  QItemSelection rows;
  std::string items;
  const int last = model.columnCount() - 1;
  for (std::size_t i = 0; i < model.size(); ++i) {
    const std::string& cell0 = model.cell(i, 0);
    if (!logs::isFileRow(cell0)) continue;
    if (!items.empty()) items += '\n';
    items += cell0;
    std::size_t end = i;
    // Adjacent file rows become one range: with file rows 0, 1, 2 and 4, the selection holds 0 to
    // 2 and 4 to 4. The outer loop then goes on after the range's end.
    while (end + 1 < model.size() && logs::isFileRow(model.cell(end + 1, 0))) {
      ++end;
      items += '\n';
      items += model.cell(end, 0);
    }
    rows.select(model.index(static_cast<int>(i), 0), model.index(static_cast<int>(end), last));
    i = end;
  }
  c.LogList->selectionModel()->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // The first cells of the file rows, one to a line in row order; empty when the log has no file
  // row.
  st.LogItem = items;
  c.LogList->setFocus();
}

}  // namespace trimora::ui
