// The log list's rows as a table model: columns by function, bold cells,
// the heading press's removal of the rows that name no file, the drag.

#include "ui/main/LogListModel.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QMimeData>
#include <QSignalSpy>

#include "ui/TestApp.h"

namespace trimora::ui {
namespace {

// Checks the table model by itself, with no view: rows go in through appendRows and come back
// through data, headerData and mimeData. The seven rows mimic a finished log, with two file rows,
// at 1 and 2, among a heading, blanks and summary lines, so a test can tell file rows from the
// rest by position. Bold marks, columns and rows are separate state in the model, and the tests
// check that changing one leaves the others right. Signal spies count what a view would be told.
std::vector<LogListRow> sevenRows() {
  return {{{"- MySite", "", ""}, ""},
          {{"a.html", "  1200", " 12"}, ""},
          {{"b.css", "   340", " 8"}, ""},
          {{"", "", ""}, ""},
          {{"Original Total Size (Web Files): 5000   Total Bytes Saved & Percentage Saved: ", "1540",
            "31"},
           ""},
          {{"", "", ""}, ""},
          {{"Average load and display time of your site is 48% faster", "", ""}, ""}};
}

QString text(const LogListModel& m, int row, int column) {
  return m.data(m.index(row, column), Qt::DisplayRole).toString();
}

TEST(LogListModel, ColumnsRowsAndBoldCells) {
  testApp();
  LogListModel m;
  m.appendRows(sevenRows());
  ASSERT_EQ(m.rowCount(), 7);
  EXPECT_EQ(m.columnCount(), 3);
  EXPECT_EQ(text(m, 1, 1), "  1200") << "the padding stays";
  EXPECT_TRUE(m.data(m.index(1, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);

  m.setBold(6, 0);
  m.setBold(99, 0);  // no such row: nothing
  EXPECT_TRUE(m.data(m.index(6, 0), Qt::FontRole).value<QFont>().bold());
  // A cell not marked bold answers the font role with an invalid value rather than a plain font,
  // which leaves the choice of font to the view.
  EXPECT_FALSE(m.data(m.index(6, 1), Qt::FontRole).isValid());

  // Function 1: two columns; the rows and heading 0 stay.
  m.setHeading0("File (in duplicate web folder)");
  m.setColumns(2, "Result");
  EXPECT_EQ(m.columnCount(), 2);
  EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
            "File (in duplicate web folder)");
  EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Result");
  EXPECT_EQ(m.rowCount(), 7);
  EXPECT_TRUE(m.isBold(6, 0));
}

TEST(LogListModel, HeadingPressKeepsTheFileRowsInOrder) {
  testApp();
  LogListModel m;
  m.appendRows(sevenRows());
  // The mark is set on b.css at row 2. Once the heading row above is removed, b.css stands at row
  // 1, so a mark kept by row number would be lost or land on another row.
  m.setBold(2, 1);
  m.keepFileRows();
  ASSERT_EQ(m.rowCount(), 2);
  EXPECT_EQ(text(m, 0, 0), "a.html");
  EXPECT_EQ(text(m, 1, 0), "b.css");
  EXPECT_TRUE(m.isBold(1, 1)) << "bold cells move with their rows";
  EXPECT_FALSE(m.isBold(0, 1));

  LogListModel empty;
  QSignalSpy reset(&empty, &QAbstractItemModel::modelReset);
  empty.keepFileRows();
  EXPECT_EQ(reset.count(), 0);
}

TEST(LogListModel, BatchesAreOneInsertionEach) {
  testApp();
  LogListModel m;
  QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
  std::vector<LogListRow> batch(5000, LogListRow{{"MySite/a.html", "  1200", " 12"}, ""});
  m.appendRows(batch);
  m.appendRows(std::move(batch));
  // An empty batch emits no rowsInserted, so the three calls give two signals and 5000 + 5000
  // rows.
  m.appendRows({});
  EXPECT_EQ(inserted.count(), 2);
  EXPECT_EQ(m.rowCount(), 10000);
}

TEST(LogListModel, DragCarriesTheSelectedRowsAsText) {
  testApp();
  LogListModel m;
  m.appendRows(sevenRows());
  // Both cells of row 2 and row 1, in any order: rows 1 and 2, top to bottom.
  std::unique_ptr<QMimeData> mime(
      m.mimeData({m.index(2, 0), m.index(1, 0), m.index(2, 1), m.index(1, 2)}));
  const QString widest = "Original Total Size (Web Files): 5000   Total Bytes Saved & Percentage Saved: ";
  const int w = static_cast<int>(widest.size());
  // The first column is padded to the widest cell of the whole model, here the totals text in row
  // 4, although that row is not dragged. "a.html" has 6 characters and "b.css" 5, so w - 6 + 4 and
  // w - 5 + 4 blanks bring both to w + 4. Lines are joined by a newline, with none after the last.
  EXPECT_EQ(mime->text(), "a.html" + QString(w - 6 + 4, ' ') + "  1200    12\n" + "b.css" +
                              QString(w - 5 + 4, ' ') + "   340    8");
  EXPECT_TRUE(m.flags(m.index(0, 0)) & Qt::ItemIsDragEnabled);
}

}  // namespace
}  // namespace trimora::ui
