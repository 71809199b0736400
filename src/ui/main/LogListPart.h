#pragma once
// The log list: its columns, headings and widths by function with the
// function's hint, the text size of the logs, a heading press (which never
// sorts: it keeps the file rows of a current log, and is refused on a
// history log), the copy of a row on a double-click with the short-lived
// "Log Line Copied" label, the keys of a list (Home and End go to the first
// and last file row, Space selects a row before any was current), and the
// rows a job sends.
//
// Rows from a job arrive one queued call at a time; they are gathered and
// put into the list once per turn of the event loop, so a run of ten
// thousand files costs the list a few insertions; a job's request to show
// the end of the list is met with the batch it came with. Other code that
// has a batch of rows calls appendRows.

#include <QTimer>

class QKeyEvent;

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/main/LogListDelegate.h"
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
  // and returns false once the source is spent. `done` runs once the feed
  // has ended: complete after the last batch, or not when emptying the
  // list or a new feed ended it early.
  using RowSource = std::function<bool(std::vector<LogListRow>& batch)>;
  using FeedDone = std::function<void(bool complete)>;
  void feedRows(RowSource next, FeedDone done);
  // The rows of a text's lines (split as logs::splitLines splits them),
  // made by rowOf; `progress` (may be empty) hears, with each batch, the
  // lines done and their number.
  void feedLines(std::string text, LogListRow (*rowOf)(std::string_view line),
                 std::function<void(std::size_t done, std::size_t lines)> progress, FeedDone done);
  bool feeding() const { return static_cast<bool>(feed_); }

  void logRow(const LogListRow& row) override;
  void logCellBold(std::size_t row, int column) override;
  void clearLog() override;
  void scrollLogToEnd() override;
  void stateChanged() override;

 private:
  // Home, End and Space as a list takes them; true when the key was used.
  bool keyPressed(const QKeyEvent& key);
  void headerPressed();
  void copyRow(int row);
  void layoutColumns();  // DefineColumnWidths without the hint
  void applyColumnWidths();
  int figureWidth(int column) const;  // the widest text of an optimize column, in bold
  void widenForFigures();             // after rows came: no figure cut short
  void applyTextSize();
  void keepFiveRows();  // the list's least height
  // The summary rows from `first` on as high as their text needs in the
  // first column's width now.
  void fitSummaryRows(std::size_t first);

  LogListModel* model_;
  LogListDelegate* delegate_ = nullptr;
  void feedBatch();

  std::vector<LogListRow> pending_;
  bool scrollPending_ = false;  // the end of the list is shown at the flush
  QTimer flushTimer_;   // zero-time: the next turn of the event loop
  void endFeed(bool complete);

  RowSource feed_;
  FeedDone feedDone_;
  QTimer feedTimer_;    // zero-time: the feed's next batch
  QTimer copiedLabel_;  // hides "Log Line Copied"; used by nothing else
  std::vector<int> widths_;  // percentages of the list's width
  bool widenedForFigures_ = false;  // by the rows of the log shown now
  int textSize_ = 0;
};

}  // namespace trimora::ui
