#pragma once
// The rows of the main window's log list: a table of two or three columns
// by function, rows kept in the order they came (nothing sorts them), bold
// cells as the run marks them, and the selected rows dragged out as
// aligned text.
//
// Rows arrive in batches: appendRows inserts a whole batch at once, so a
// run of ten thousand files or a history log of ten megabytes costs the
// view one insertion per batch, not one per row.

#include <QAbstractTableModel>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/RunObserver.h"

namespace trimora::ui {

class LogListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit LogListModel(QObject* parent = nullptr);

  // The layout of a function: 3 columns ("File", "Bytes Saved", "%") or 2
  // ("File", "Result" or "Broken Links"). The rows stay.
  void setColumns(int count, const QString& heading1, const QString& heading2 = QString());
  // The heading of the first column, which names where the selected
  // row's file lies.
  void setHeading0(const QString& heading);
  QString heading0() const { return headings_.value(0); }

  void appendRows(std::vector<LogListRow> rows);
  void setBold(std::size_t row, int column);
  void clear();
  // Drops every row that names no file (headings, blank and summary rows);
  // the file rows keep their order.
  void keepFileRows();

  std::size_t size() const { return rows_.size(); }
  // The longest figure (digits, padded with spaces) in a column after the
  // first since the list was emptied: the figures of a run's total grow
  // with the site. A message in that column ("(unreadable: ...)") is not
  // one.
  const std::string& widestFigure(int column) const;
  const LogListRow& row(std::size_t i) const { return rows_[i]; }
  const std::string& cell(std::size_t row, int column) const;
  bool isBold(std::size_t row, int column) const;
  // A run's totals or load-time row (logs::isSummary), and all of them
  // from `first` on, in order: the few rows whose text may take a second
  // line.
  bool isSummaryRow(std::size_t row) const;
  std::vector<std::size_t> summaryRowsFrom(std::size_t first) const;
  // The drag text of these rows (any order, duplicates allowed).
  std::string dragText(std::vector<std::size_t> rows) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

 private:
  std::vector<LogListRow> rows_;
  std::vector<std::uint8_t> bold_;  // per row, one bit per column
  std::vector<std::size_t> summary_;  // the summary rows, in order
  std::string widest_[2];           // columns 1 and 2
  QStringList headings_{"File", "Bytes Saved", "%"};
};

}  // namespace trimora::ui
