#pragma once
// How the log list draws its cells. A cell whose text its column cuts
// shows the whole text as a tooltip, whether or not help tags are on (it
// is the row's own text, not help). A run's summary row that one line of
// its column does not hold takes more: its totals text breaks at the gap
// before "Total Bytes Saved & Percentage Saved:" (and wraps at words where
// even that is too wide), its figures standing beside the last line; the
// columns keep their widths.

#include <QStyledItemDelegate>

class QFontMetrics;
class QTableView;

namespace trimora::ui {

class LogListModel;

class LogListDelegate : public QStyledItemDelegate {
 public:
  // A row of the list is its text's height and this.
  static constexpr int kRowPadding = 4;

  LogListDelegate(QTableView& list, const LogListModel& model);

  // Cell 0 of a summary row as shown in a cell whose text has `width`:
  // the text itself when one line holds it, else with a line break for
  // its first gap of blanks; `lines` says whether it takes more than one.
  static QString summaryText(const QString& text, const QFontMetrics& fm, int width, bool* lines = nullptr);
  // The height of a summary row whose first column is `columnWidth` wide.
  int summaryRowHeight(std::size_t row, int columnWidth) const;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  // The room for a cell's text: the cell less the style's margins.
  int textWidth(int cellWidth) const;
  QFont fontOf(const QModelIndex& index) const;

  QTableView& list_;
  const LogListModel& model_;
};

}  // namespace trimora::ui
