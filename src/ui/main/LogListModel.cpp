/*
 * Stores the log's rows and answers the view's questions about them. Three records are kept in
 * step with the rows as they arrive: a byte of bold bits per row, the ascending positions of
 * summary rows, and the longest figure of columns 1 and 2. The column count comes from the
 * headings alone, so switching the layout leaves the stored cells untouched. Changes are bracketed
 * by Qt's begin and end calls, and the side records must be complete before the end call, because
 * listeners query them from its signal.
 */
#include "ui/main/LogListModel.h"

#include <QFont>
#include <QMimeData>

#include <algorithm>
#include <string_view>

#include "logs/RowKinds.h"
#include "logs/RowTexts.h"

namespace trimora::ui {

namespace {

// "  2450819", " 33", "-12": a number as a run writes it, and no message.
bool isFigure(std::string_view cell) {
  bool digit = false;
  for (char ch : cell) {
    if (ch >= '0' && ch <= '9') digit = true;
    else if (ch != ' ' && ch != '-' && ch != '+' && ch != '.' && ch != ',') return false;
  }
  return digit;
}

}  // namespace

LogListModel::LogListModel(QObject* parent) : QAbstractTableModel(parent) {}

void LogListModel::setColumns(int count, const QString& heading1, const QString& heading2) {
  count = std::clamp(count, 2, 3);
  const QString heading0 = headings_.value(0, "File");
  // Another number of columns changes the table's shape, so views are reset and lose their
  // selection. With the same number only the headings are announced, sections 1 to 2 for three
  // columns.
  if (count != columnCount()) {
    beginResetModel();
    headings_ = count == 3 ? QStringList{heading0, heading1, heading2} : QStringList{heading0, heading1};
    endResetModel();
    return;
  }
  headings_[1] = heading1;
  if (count == 3) headings_[2] = heading2;
  emit headerDataChanged(Qt::Horizontal, 1, count - 1);
}

void LogListModel::setHeading0(const QString& heading) {
  if (headings_[0] == heading) return;
  headings_[0] = heading;
  emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void LogListModel::appendRows(std::vector<LogListRow> rows) {
  if (rows.empty()) return;
  const int first = rowCount();
  // Qt wants the first and last new row, both included: 3 rows added to 5 are 5 to 7. An empty
  // batch would make the last smaller than the first, hence the early return.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
  rows_.reserve(rows_.size() + rows.size());
  for (LogListRow& r : rows) {
    for (std::size_t c = 1; c < r.cells.size() && c <= 2; ++c)
      if (r.cells[c].size() > widest_[c - 1].size() && isFigure(r.cells[c])) widest_[c - 1] = r.cells[c];
    // Before the push, size() is the index this row is about to get. Appending in that order keeps
    // summary_ sorted, which the binary searches rely on.
    if (!r.cells.empty() && logs::isSummary(r.cells[0])) summary_.push_back(rows_.size());
    rows_.push_back(std::move(r));
  }
  bold_.resize(rows_.size(), 0);
  endInsertRows();
}

void LogListModel::setBold(std::size_t row, int column) {
  if (row >= rows_.size() || column < 0 || column > 2) return;
  // Column 2 sets bit 4 beside those already set, so marking a cell twice changes nothing.
  bold_[row] |= static_cast<std::uint8_t>(1u << column);
  const QModelIndex at = index(static_cast<int>(row), column);
  emit dataChanged(at, at, {Qt::FontRole});
}

void LogListModel::clear() {
  if (rows_.empty()) return;
  beginResetModel();
  rows_.clear();
  bold_.clear();
  summary_.clear();
  widest_[0].clear();
  widest_[1].clear();
  endResetModel();
}

void LogListModel::keepFileRows() {
  std::size_t to = 0;
  // Counted first, so a list that already holds nothing but file rows is spared a reset and keeps
  // its selection.
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (logs::isFileRow(cell(i, 0))) ++to;
  if (to == rows_.size()) return;
  beginResetModel();
  to = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!logs::isFileRow(cell(i, 0))) continue;
    // Rows close up in place. With files at 1 and 3, row 1 moves to 0 and row 3 to 1, then the
    // size becomes 2. As to never passes i, a row is read before anything overwrites it, and the
    // bold bits travel along.
    if (to != i) {
      rows_[to] = std::move(rows_[i]);
      bold_[to] = bold_[i];
    }
    ++to;
  }
  rows_.resize(to);
  bold_.resize(to);
  summary_.clear();  // no summary row names a file
  endResetModel();
}

// A row may have fewer cells than the table has columns, and such a cell reads as empty. The
// reference into a row holds only until the rows change.
const std::string& LogListModel::cell(std::size_t row, int column) const {
  static const std::string none;
  if (row >= rows_.size() || column < 0) return none;
  const auto& cells = rows_[row].cells;
  return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : none;
}

const std::string& LogListModel::widestFigure(int column) const {
  static const std::string none;
  return column == 1 || column == 2 ? widest_[column - 1] : none;
}

bool LogListModel::isBold(std::size_t row, int column) const {
  // The bits sit in one byte, so columns from 8 on have none. The shift binds before the &: a byte
  // of 4 shifted by 2 gives 1.
  return row < rows_.size() && column >= 0 && column < 8 && (bold_[row] >> column & 1u);
}

bool LogListModel::isSummaryRow(std::size_t row) const {
  return std::binary_search(summary_.begin(), summary_.end(), row);
}

std::vector<std::size_t> LogListModel::summaryRowsFrom(std::size_t first) const {
  // With summary rows 2, 5 and 9, asking from 5 gives 5 and 9.
  return {std::lower_bound(summary_.begin(), summary_.end(), first), summary_.end()};
}

std::string LogListModel::dragText(std::vector<std::size_t> rows) const {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return logs::dragText(rows_, rows, columnCount());
}

int LogListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a table have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LogListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole: {
      const std::string& text = cell(row, index.column());
      return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case Qt::FontRole:
      if (isBold(row, index.column())) {
        // Carries the bold attribute only, leaving family and size to whoever draws the cell.
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    case Qt::TextAlignmentRole:
      // The optimizer's byte counts and percentages line up on the right.
      if (columnCount() == 3 && index.column() > 0)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant LogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < headings_.size())
    return headings_[section];
  // Row headers and the other roles get Qt's defaults.
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags LogListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList LogListModel::mimeTypes() const { return {"text/plain"}; }

QMimeData* LogListModel::mimeData(const QModelIndexList& indexes) const {
  std::vector<std::size_t> rows;
  for (const QModelIndex& i : indexes)
    if (i.isValid()) rows.push_back(static_cast<std::size_t>(i.row()));
  auto* mime = new QMimeData;
  mime->setText(QString::fromStdString(dragText(std::move(rows))));
  return mime;
}

}  // namespace trimora::ui
