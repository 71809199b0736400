#include "ui/main/LogListPart.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <memory>
#include <vector>

#include "logs/LogArea.h"
#include "logs/LogLines.h"
#include "logs/RowKinds.h"
#include "logs/RowTexts.h"
#include "text/Text.h"
#include "ui/app/EventHook.h"
#include "ui/app/QtText.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

namespace {

// "82%,13%,5%": one percentage of the list's width per column; a string
// that does not give one for every column gives the function's default.
std::vector<int> percentages(const std::string& stored, int columns) {
  std::vector<int> out;
  for (std::size_t i = 1; i <= text::countFieldsBytes(stored, ","); ++i) {
    const std::string_view field = text::trim(text::nthFieldBytes(stored, ",", i));
    int n = 0;
    for (char ch : field)
      if (ch >= '0' && ch <= '9') n = n * 10 + (ch - '0');
      else if (ch != '%') return columns == 3 ? std::vector<int>{82, 13, 5} : std::vector<int>{50, 50};
    out.push_back(n);
  }
  // Nor one that leaves a column no room or gives them more than the list.
  int sum = 0;
  bool empty = false;
  for (int n : out) {
    sum += n;
    empty = empty || n == 0;
  }
  if (static_cast<int>(out.size()) != columns || empty || sum > 100)
    return columns == 3 ? std::vector<int>{82, 13, 5} : std::vector<int>{50, 50};
  return out;
}

}  // namespace

LogListPart::LogListPart(MainWindow& w) : MainWindowPart(w), model_(new LogListModel(w.controls().LogList)) {
  QTableView* list = w.controls().LogList;
  QAbstractItemModel* placeholder = list->model();
  list->setModel(model_);
  if (placeholder && placeholder->parent() == list) placeholder->deleteLater();
  // Rows of one height, so a long log costs the view nothing per row.
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + LogListDelegate::kRowPadding);
  keepFiveRows();
  list->setWordWrap(false);
  delegate_ = new LogListDelegate(*list, *model_);
  list->setItemDelegate(delegate_);
  QObject::connect(list->horizontalHeader(), &QHeaderView::sectionResized, list,
                   [this](int column, int, int) {
                     if (column == 0) fitSummaryRows(0);
                   });
  QObject::connect(model_, &QAbstractItemModel::rowsInserted, list,
                   [this](const QModelIndex&, int first, int) { fitSummaryRows(static_cast<std::size_t>(first)); });
  QObject::connect(model_, &QAbstractItemModel::modelReset, list, [this] { fitSummaryRows(0); });
  list->horizontalHeader()->setSectionsClickable(true);
  list->horizontalHeader()->setSortIndicatorShown(false);
  // Headings stay as they are when every row is selected (bold ones would
  // no longer fit their columns).
  list->horizontalHeader()->setHighlightSections(false);
  list->setSortingEnabled(false);
  QObject::connect(list->horizontalHeader(), &QHeaderView::sectionClicked, list,
                   [this](int) { headerPressed(); });
  QObject::connect(list, &QTableView::doubleClicked, list,
                   [this](const QModelIndex& index) { copyRow(index.row()); });
  new EventHook(list->viewport(), [this](QEvent* e) {
    if (e->type() == QEvent::Resize) applyColumnWidths();
    return false;
  });
  new EventHook(list, [this](QEvent* e) {
    return e->type() == QEvent::KeyPress && keyPressed(*static_cast<QKeyEvent*>(e));
  });

  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(0);
  QObject::connect(&flushTimer_, &QTimer::timeout, list, [this] { flushRows(); });
  feedTimer_.setSingleShot(true);
  feedTimer_.setInterval(0);
  QObject::connect(&feedTimer_, &QTimer::timeout, list, [this] { feedBatch(); });
  copiedLabel_.setSingleShot(true);
  copiedLabel_.setInterval(3000);
  QObject::connect(&copiedLabel_, &QTimer::timeout, w.controls().LogLineCopied, &QWidget::hide);

  applyTextSize();
  layoutColumns();
}

void LogListPart::DefineColumnWidths() {
  const AppState& app = window.services().state;
  MainWindowState& st = window.state();
  const int f = app.FunctionIndex;
  if (!st.initialRun)
    window.controls().Hints->setText(
        qs(logs::functionHint(f, window.services().settings.getBool("ExternalLinkChecking"))));
  st.initialRun = false;
  layoutColumns();
}

void LogListPart::layoutColumns() {
  const AppState& app = window.services().state;
  const int f = app.FunctionIndex;
  const int columns = f == 0 ? 3 : 2;
  if (f == 0) model_->setColumns(3, "Bytes Saved", "%");
  else model_->setColumns(2, f == 1 ? "Result" : "Broken Links");
  widths_ = percentages(f == 0 ? app.ColumnWidths1 : f == 1 ? app.ColumnWidths2 : app.ColumnWidths3,
                        columns);
  applyColumnWidths();
}

int LogListPart::figureWidth(int column) const {
  const std::string& text = model_->widestFigure(column);
  if (text.empty()) return 0;
  QTableView* list = window.controls().LogList;
  QFont bold = list->font();
  bold.setBold(true);
  const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 8;
  return QFontMetrics(bold).horizontalAdvance(QString::fromStdString(text)) + margin;
}

void LogListPart::widenForFigures() {
  if (window.services().state.FunctionIndex != 0) return;
  QTableView* list = window.controls().LogList;
  for (int i = 1; i < model_->columnCount(); ++i)
    if (list->columnWidth(i) < figureWidth(i)) {
      applyColumnWidths();
      widenedForFigures_ = true;
      return;
    }
}

void LogListPart::applyColumnWidths() {
  const int f = window.services().state.FunctionIndex;
  QTableView* list = window.controls().LogList;
  const int room = list->viewport()->width();
  const int columns = std::min(static_cast<int>(widths_.size()), model_->columnCount());
  // Each column after the first at least as wide as its heading ("Bytes
  // Saved" in a large font); the first gives them the room.
  std::vector<int> px(static_cast<std::size_t>(std::max(columns, 0)));
  int others = 0;
  for (int i = 0; i < columns; ++i) {
    px[static_cast<std::size_t>(i)] = room * widths_[static_cast<std::size_t>(i)] / 100;
    if (i == 0) continue;
    px[static_cast<std::size_t>(i)] =
        std::max(px[static_cast<std::size_t>(i)], list->horizontalHeader()->sectionSizeHint(i));
    // An optimize run's figures are shown whole, also a large site's total
    // in bold.
    if (f == 0) px[static_cast<std::size_t>(i)] = std::max(px[static_cast<std::size_t>(i)], figureWidth(i));
    others += px[static_cast<std::size_t>(i)];
  }
  // The first column gives up no more than the others need, and keeps the
  // room of its own heading.
  if (columns > 1)
    px[0] = std::max(std::min(px[0], room - others), list->horizontalHeader()->sectionSizeHint(0));
  for (int i = 0; i < columns; ++i) list->setColumnWidth(i, px[static_cast<std::size_t>(i)]);
  widenedForFigures_ = false;
}

void LogListPart::applyTextSize() {
  // The first of the three sizes that is on; none: 11 points.
  const Settings& s = window.services().settings;
  const int size = s.getBool("FontSize12") ? 12 : s.getBool("FontSize11") ? 11 : s.getBool("FontSize10") ? 10 : 11;
  if (size == textSize_) return;
  textSize_ = size;
  const MainWindowControls& c = window.controls();
  for (QWidget* w : {static_cast<QWidget*>(c.LogList), static_cast<QWidget*>(c.CodeField)}) {
    QFont font = w->font();
    font.setPointSize(size);
    w->setFont(font);
  }
  c.LogList->verticalHeader()->setDefaultSectionSize(c.LogList->fontMetrics().height() + LogListDelegate::kRowPadding);
  keepFiveRows();
  fitSummaryRows(0);
}

void LogListPart::fitSummaryRows(std::size_t first) {
  QTableView* list = window.controls().LogList;
  const int width = list->columnWidth(0);
  for (const std::size_t row : model_->summaryRowsFrom(first)) {
    const int height = delegate_->summaryRowHeight(row, width);
    if (list->rowHeight(static_cast<int>(row)) != height) list->setRowHeight(static_cast<int>(row), height);
  }
}

void LogListPart::keepFiveRows() {
  // The log gives up height to the controls below it on a short screen, but
  // never its last five rows: they go on scrolling instead. The code field
  // that takes its place keeps as much.
  QTableView* list = window.controls().LogList;
  const int least = 2 * list->frameWidth() + list->horizontalHeader()->sizeHint().height() +
                    5 * list->verticalHeader()->defaultSectionSize() +
                    list->horizontalScrollBar()->sizeHint().height();
  list->setMinimumHeight(least);
  window.controls().CodeField->setMinimumHeight(least);
}

void LogListPart::appendRows(std::vector<LogListRow> rows) {
  flushRows();
  model_->appendRows(std::move(rows));
  widenForFigures();
  window.stateChanged();
}

void LogListPart::flushRows() {
  flushTimer_.stop();
  if (!pending_.empty()) {
    std::vector<LogListRow> rows;
    rows.swap(pending_);
    model_->appendRows(std::move(rows));
    widenForFigures();
    window.stateChanged();
  }
  if (scrollPending_) {
    scrollPending_ = false;
    window.controls().LogList->scrollToBottom();
  }
}

void LogListPart::clearRows() {
  pending_.clear();
  scrollPending_ = false;
  flushTimer_.stop();
  const bool wasFeeding = feeding();
  feed_ = nullptr;
  feedTimer_.stop();
  model_->clear();
  // A run's large total widened its columns for that log only.
  if (widenedForFigures_) applyColumnWidths();
  if (wasFeeding) endFeed(false);
  window.stateChanged();
}

void LogListPart::feedRows(RowSource next, FeedDone done) {
  if (feeding()) {
    feed_ = nullptr;
    feedTimer_.stop();
    endFeed(false);
  }
  feed_ = std::move(next);
  feedDone_ = std::move(done);
  feedBatch();
}

namespace {
// Lines per batch: a few milliseconds of work per turn of the event loop.
constexpr std::size_t kBatchLines = 10000;
}  // namespace

void LogListPart::feedLines(std::string text, LogListRow (*rowOf)(std::string_view line),
                            std::function<void(std::size_t, std::size_t)> progress, FeedDone done) {
  // The text and how far the list has got in it.
  struct Lines {
    std::string text;
    std::vector<std::string_view> lines;
    std::size_t next = 0;
  };
  auto source = std::make_shared<Lines>();
  source->text = std::move(text);
  source->lines = logs::splitLines(source->text);
  feedRows(
      [source, rowOf, progress = std::move(progress)](std::vector<LogListRow>& batch) {
        const std::size_t total = source->lines.size();
        const std::size_t end = std::min(total, source->next + kBatchLines);
        batch.reserve(end - source->next);
        for (; source->next < end; ++source->next) batch.push_back(rowOf(source->lines[source->next]));
        if (progress) progress(end, total);
        return end < total;
      },
      std::move(done));
}

void LogListPart::feedBatch() {
  if (!feed_) return;
  std::vector<LogListRow> batch;
  const bool more = feed_(batch);
  flushRows();
  model_->appendRows(std::move(batch));
  widenForFigures();
  if (more) {
    feedTimer_.start();
    return;
  }
  feed_ = nullptr;
  endFeed(true);
  window.stateChanged();
}

void LogListPart::endFeed(bool complete) {
  const FeedDone done = std::move(feedDone_);
  feedDone_ = nullptr;
  if (done) done(complete);
}

void LogListPart::logRow(const LogListRow& row) {
  pending_.push_back(row);
  if (!flushTimer_.isActive()) flushTimer_.start();
}

void LogListPart::logCellBold(std::size_t row, int column) {
  flushRows();
  model_->setBold(row, column);
}

void LogListPart::clearLog() { clearRows(); }

void LogListPart::scrollLogToEnd() {
  // With the rows gathered in this turn: the list moves once per batch.
  scrollPending_ = true;
  if (!flushTimer_.isActive()) flushTimer_.start();
}

void LogListPart::stateChanged() { applyTextSize(); }

void LogListPart::headerPressed() {
  if (window.state().HistoryLogVisible) {
    MessageModule::Message(window.services().dialogs,
                           "There is no point in sorting the whole History Log.", "", "Cancel", 2);
    return;
  }
  flushRows();
  model_->keepFileRows();
  window.stateChanged();
}

bool LogListPart::keyPressed(const QKeyEvent& key) {
  QTableView* list = window.controls().LogList;
  const std::size_t rows = model_->size();
  if (rows == 0) return false;
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  const bool home = key.key() == Qt::Key_Home, end = key.key() == Qt::Key_End;
  std::size_t to = 0;
  if ((home || end) && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
    // A list's first or last row, with or without Ctrl: the one that names
    // a file (the log's blank, heading and summary rows name none), else
    // the very first or last.
    to = home ? 0 : rows - 1;
    for (std::size_t i = 0; i < rows; ++i) {
      const std::size_t r = home ? i : rows - 1 - i;
      if (logs::isFileRow(model_->cell(r, 0))) {
        to = r;
        break;
      }
    }
  } else if ((key.key() == Qt::Key_Space || key.key() == Qt::Key_Select) && mods == Qt::NoModifier &&
             !list->currentIndex().isValid()) {
    // No row has been current yet (the rows came after the list took the
    // focus): Space selects the first, as it selects the current one.
    to = 0;
  } else {
    return false;
  }
  const QModelIndex index = model_->index(static_cast<int>(to), 0);
  list->setCurrentIndex(index);
  list->scrollTo(index);
  return true;
}

void LogListPart::copyRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= model_->size()) return;
  const auto r = static_cast<std::size_t>(row);
  const bool boldLink = window.services().state.FunctionIndex == 2 && model_->isBold(r, 1);
  const logs::RowCopy copy = logs::copyText(model_->row(r).cells, model_->columnCount(), boldLink);
  if (copy.label.empty()) return;
  QGuiApplication::clipboard()->setText(qs(copy.text));
  QLabel* label = window.controls().LogLineCopied;
  label->setText(qs(copy.label));
  label->show();
  copiedLabel_.start();
}

}  // namespace trimora::ui
