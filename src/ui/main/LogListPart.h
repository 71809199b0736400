#pragma once
// The log list: its columns, headings and widths by function with the
// function's hint, the text size of the logs, a heading press (which never
// sorts: it keeps the file rows of a current log, and is refused on a
// history log), the copy of a row on a double-click with the short-lived
// "Log Line Copied" label, and the rows a job sends.
//
// Rows from a job arrive one queued call at a time; they are gathered and
// put into the list once per turn of the event loop, so a run of ten
// thousand files costs the list a few insertions. Other code that has a
// batch of rows calls appendRows.

#include <QTimer>

#include <functional>
#include <vector>

#include "ui/main/LogListModel.h"
#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class LogListPart : public MainWindowPart {
 public:
  explicit LogListPart(MainWindow& window);

  LogListModel& model() { return *model_; }
  // Hides "Log Line Copied" some seconds after a copy.
  QTimer& copiedLabelTimer() { return copiedLabel_; }

  // The columns, widths and headings 1 and 2 of the chosen function, and
  // its hint (kept after the first-run wizard). Rows and heading 0 stay.
  void DefineColumnWidths();

  // Rows into the list at once, after any gathered ones.
  void appendRows(std::vector<LogListRow> rows);
  // Gathered rows into the list now.
  void flushRows();
  // Empties the list (gathered rows too) and ends a feed.
  void clearRows();

  // Rows from a long source, one batch per turn of the event loop, so the
  // window keeps answering while a large log loads. `next` fills a batch
  // and returns false once the source is spent; `done` runs after the last
  // batch. Emptying the list, or a new feed, ends a feed early (`done`
  // does not run then).
  using RowSource = std::function<bool(std::vector<LogListRow>& batch)>;
  void feedRows(RowSource next, std::function<void()> done);
  bool feeding() const { return static_cast<bool>(feed_); }

  void logRow(const LogListRow& row) override;
  void logCellBold(std::size_t row, int column) override;
  void clearLog() override;
  void scrollLogToEnd() override;
  void stateChanged() override;

 private:
  void headerPressed();
  void copyRow(int row);
  void layoutColumns();  // DefineColumnWidths without the hint
  void applyColumnWidths();
  void applyTextSize();

  LogListModel* model_;
  void feedBatch();

  std::vector<LogListRow> pending_;
  QTimer flushTimer_;   // zero-time: the next turn of the event loop
  RowSource feed_;
  std::function<void()> feedDone_;
  QTimer feedTimer_;    // zero-time: the feed's next batch
  QTimer copiedLabel_;  // hides "Log Line Copied"; used by nothing else
  std::vector<int> widths_;  // percentages of the list's width
  int textSize_ = 0;
};

}  // namespace trimora::ui
