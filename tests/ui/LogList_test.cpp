// The log list and the log area on the real window: columns by function,
// the heading press, the copy of a row, selection, the contextual menu,
// Hide and Show of the current log, the update/sync log in the code field,
// and a run of ten thousand rows.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <atomic>
#include <thread>

#include "logs/LogArea.h"
#include "ui/LogWindow.h"
#include "ui/app/QueuedObserver.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/LogListMenuPart.h"

namespace trimora::ui {
namespace {

using Rows = std::vector<LogListRow>;

Rows sevenRows() {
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

struct LogListTest : LogWindowTest {
  void fill(Rows r) { window->part<LogListPart>()->appendRows(std::move(r)); }
  void pressHeading(int section) {
    QHeaderView* header = c().LogList->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
  }
};

TEST_F(LogListTest, ColumnsAndHintFollowTheFunction) {
  fill(sevenRows());
  EXPECT_EQ(rows().columnCount(), 3);
  EXPECT_EQ(heading(1), "Bytes Saved");
  EXPECT_EQ(heading(2), "%");
  const int wide = c().LogList->columnWidth(0);
  EXPECT_GT(wide, 4 * c().LogList->columnWidth(1)) << "82%, 13%, 5%";

  t.state.FunctionIndex = 1;
  window->part<LogListPart>()->DefineColumnWidths();
  EXPECT_EQ(rows().columnCount(), 2);
  EXPECT_EQ(heading(1), "Result");
  EXPECT_EQ(c().Hints->text(),
            "You have selected the Check Tags function.\n"
            "In Preferences - under the Miscellaneous tab - you can choose additional options.");
  EXPECT_EQ(rows().rowCount(), 7) << "the rows stay";
  EXPECT_NEAR(c().LogList->columnWidth(0), c().LogList->columnWidth(1), 2) << "50%, 50%";

  t.state.FunctionIndex = 2;
  t.settings.set("ExternalLinkChecking", true);
  window->part<LogListPart>()->DefineColumnWidths();
  EXPECT_EQ(heading(1), "Broken Links");
  EXPECT_EQ(c().Hints->text(), "You have selected the Check for Broken Links function.\n"
                               "Broken external links will be displayed in bold text.");
  // After the first-run wizard its hint stays once.
  window->state().initialRun = true;
  c().Hints->setText("wizard");
  window->part<LogListPart>()->DefineColumnWidths();
  EXPECT_EQ(c().Hints->text(), "wizard");
  window->part<LogListPart>()->DefineColumnWidths();
  EXPECT_NE(c().Hints->text(), "wizard");
}

// The stored widths lay out the list unless they leave a column no room or
// ask for more than the list; a long figure widens its column for its own
// log only, and a message in that column widens nothing.
TEST_F(LogListTest, StoredWidthsAndFiguresNeverCrowdTheFileColumn) {
  QTableView* list = c().LogList;
  const auto share = [&](int column) { return 100.0 * list->columnWidth(column) / list->viewport()->width(); };
  struct Case {
    const char* stored;
    double file;  // per cent of the list
  };
  for (const Case& k : {Case{"82%,13%,5%", 82}, Case{"60%,30%,10%", 60}, Case{"0%,95%,5%", 82},
                        Case{"200%,13%,5%", 82}, Case{"82%,13%", 82}}) {
    SCOPED_TRACE(k.stored);
    t.state.ColumnWidths1 = k.stored;
    window->part<LogListPart>()->DefineColumnWidths();
    EXPECT_NEAR(share(0), k.file, 1.5);
  }
  t.state.ColumnWidths1 = "82%,13%,5%";
  window->part<LogListPart>()->DefineColumnWidths();
  const int file = list->columnWidth(0);
  fill({{{"images/trunc.png", "(unreadable: the file ends too early, well before its end)", " 0"}, ""}});
  EXPECT_EQ(list->columnWidth(0), file) << "a message is no figure";
  fill({{{"Original Total Size (Web Files): 5000   Total Bytes Saved & Percentage Saved: ",
          "123456789012345678901234567890", "31"},
         ""}});
  EXPECT_LT(list->columnWidth(0), file) << "a long total is shown whole";
  window->part<LogListPart>()->clearRows();
  EXPECT_EQ(list->columnWidth(0), file) << "for its own log only";
}

// A narrow first column: the totals row takes a second line rather than
// being cut, and a cell its column still cuts shows its whole text as a
// tooltip, as written; a cell shown whole has none.
TEST_F(LogListTest, ACutCellShowsItsWholeTextAndTheTotalsRowTakesTwoLines) {
  Rows rows = sevenRows();
  const QString longName = QString("<b>") + QString("deep/").repeated(30) + "page.html";
  rows.push_back({{longName.toStdString(), "  10", " 1"}, ""});
  fill(std::move(rows));
  QTableView* list = c().LogList;
  list->setColumnWidth(0, 330);
  EXPECT_GT(list->rowHeight(4), list->rowHeight(1) + list->fontMetrics().height() / 2)
      << "the totals row takes a second line";
  EXPECT_EQ(list->rowHeight(7), list->rowHeight(1)) << "a file row keeps one line";
  {
    // Drawn as two lines: the first ends with the size, where the gap was.
    const QRect cell = list->visualRect(list->model()->index(4, 0));
    const QImage drawn = list->viewport()->grab(cell).toImage();
    int inkRight = 0;
    for (int y = 0; y < drawn.height() / 2; ++y)
      for (int x = 0; x < drawn.width(); ++x)
        if (qGray(drawn.pixel(x, y)) < 128) inkRight = std::max(inkRight, x);
    const int firstLine = list->fontMetrics().horizontalAdvance("Original Total Size (Web Files): 5000");
    EXPECT_GT(inkRight, firstLine / 2);
    EXPECT_LT(inkRight, firstLine + 8) << "the size ends the first line; " << firstLine;
  }

  const auto tipOver = [&](int row) {
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    list->scrollTo(list->model()->index(row, 0));
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    QHelpEvent tip(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(list->viewport(), &tip);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  const QString whole = tipOver(7);
  EXPECT_TRUE(whole.contains(longName.toHtmlEscaped())) << whole.toStdString();
  EXPECT_TRUE(tipOver(1).isEmpty()) << "a.html is shown whole";
  EXPECT_TRUE(tipOver(4).isEmpty()) << "the totals are shown whole, on two lines";
  QToolTip::hideText();
}

TEST_F(LogListTest, HeadingPressKeepsTheFileRowsAndRefusesOnAHistoryLog) {
  fill(sevenRows());
  pressHeading(1);
  EXPECT_EQ(column(0), (std::vector<std::string>{"a.html", "b.css"}));

  fill(sevenRows());
  window->state().HistoryLogVisible = true;
  pressHeading(0);
  EXPECT_EQ(t.dialogs.lastMessage(), "There is no point in sorting the whole History Log.");
  EXPECT_EQ(t.dialogs.shown().back().icon, 2);
  EXPECT_EQ(rows().rowCount(), 9) << "the history log is not touched";
}

TEST_F(LogListTest, DoubleClickCopiesTheRowOrTheLink) {
  fill(sevenRows());
  QTableView* list = c().LogList;
  const auto doubleClick = [&](int row) {
    const QPoint at = list->visualRect(rows().index(row, 0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  };
  const auto laidOut = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); };
  laidOut();
  const QRect listBefore = list->geometry();
  doubleClick(1);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "File:  a.html\nBytes Saved:  1200\nPercentage Saved:  12%");
  EXPECT_TRUE(c().LogLineCopied->isVisible());
  EXPECT_EQ(c().LogLineCopied->text(), "Log Line Copied");
  laidOut();
  EXPECT_EQ(list->geometry(), listBefore) << "the label above the list moves nothing";

  // A link check's bold row: its first link.
  window->part<LogListPart>()->clearRows();
  t.state.FunctionIndex = 2;
  window->part<LogListPart>()->DefineColumnWidths();
  fill({{{"MySite/a.html", " Found 1 broken link:  href=\"http://x.test/a\""}, ""}});
  window->observer().logCellBold(0, 1);
  doubleClick(0);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://x.test/a");
  EXPECT_EQ(c().LogLineCopied->text(), "URL Copied");
  // The label hides on a timer of its own, three seconds after the copy
  // (shortened here so the test need not wait them out).
  QTimer& hide = window->part<LogListPart>()->copiedLabelTimer();
  EXPECT_TRUE(hide.isActive());
  EXPECT_EQ(hide.interval(), 3000);
  hide.start(20);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !c().LogLineCopied->isVisible(); }, 4000));
  laidOut();
  EXPECT_EQ(list->geometry(), listBefore);
}

TEST_F(LogListTest, SelectionNamesThePlaceAndSetsTheViewButtons) {
  // The tag checker's completion: the page it wrote into the duplicate.
  t.state.FunctionIndex = 1;
  window->part<LogListPart>()->DefineColumnWidths();
  fill({{{"- MySite", ""}, ""},
        {{"MySite/a.html", " Added 1 missing alt attribute"}, ""},
        {{"MySite/b.html", " Found 2 unbalanced tags"}, ""}});
  clickRow(1);
  EXPECT_EQ(heading(0), "File (in duplicate web folder)");
  EXPECT_TRUE(c().ViewButton->isEnabled());
  EXPECT_TRUE(c().ViewCodeButton->isEnabled());
  EXPECT_EQ(window->state().LogItem, "MySite/a.html");
  EXPECT_FALSE(window->state().FileInOrigWF);
  EXPECT_EQ(c().Hints->text(), "You may press the Edit Code button to edit the code in a resizable "
                               "text window and save the changes.");
  clickRow(2);
  EXPECT_EQ(heading(0), "File (in original web folder)");
  EXPECT_TRUE(window->state().FileInOrigWF);

  // A heading row leaves the selection at once.
  clickRow(0);
  EXPECT_EQ(selectedRows(), 0);
  EXPECT_EQ(heading(0), "File");
  EXPECT_FALSE(c().ViewButton->isEnabled());
  EXPECT_FALSE(c().ViewCodeButton->isEnabled());
  EXPECT_TRUE(c().Hints->isEnabled());

  // An image under the optimizer: View Image, no code.
  window->part<LogListPart>()->clearRows();
  t.state.FunctionIndex = 0;
  window->part<LogListPart>()->DefineColumnWidths();
  fill({{{"MySite/img/LOGO.PNG", "  5000", "40"}, ""}, {{"MySite/a.html", "  1200", " 12"}, ""}});
  clickRow(0);
  EXPECT_EQ(c().ViewButton->text(), "View Ima&ge");
  EXPECT_TRUE(c().ViewButton->isEnabled());
  EXPECT_FALSE(c().ViewCodeButton->isEnabled());
  EXPECT_EQ(heading(0), "File (in duplicate web folder)");
  clickRow(1);
  EXPECT_EQ(c().ViewButton->text(), "View &Page");
  EXPECT_TRUE(c().ViewCodeButton->isEnabled());
}

TEST_F(LogListTest, ContextMenuStandsForTheViewButtons) {
  fill(sevenRows());
  LogListMenuPart& menus = *window->part<LogListMenuPart>();
  EXPECT_EQ(menus.LogList_ConstructContextualMenu({}), nullptr) << "no row selected";
  clickRow(1);
  QMenu* menu = menus.LogList_ConstructContextualMenu({});
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), "View Code");
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text(), "View Page");
  QSignalSpy viewPage(c().ViewButton, &QPushButton::clicked);
  items[2]->trigger();
  EXPECT_EQ(viewPage.count(), 1);
  menu->close();

  // An item is off while its button is.
  c().ViewCodeButton->setEnabled(false);
  menu = menus.LogList_ConstructContextualMenu({});
  QSignalSpy viewCode(c().ViewCodeButton, &QPushButton::clicked);
  EXPECT_FALSE(menu->actions()[0]->isEnabled());
  menu->actions()[0]->trigger();
  EXPECT_EQ(viewCode.count(), 0);
  menu->close();
}

TEST_F(LogListTest, HideAndShowAfterARunRebuildTheCurrentLog) {
  site.file("Sites/MySite/a.html", "<html>\n  <body>\n    <p>hello   world</p>\n  </body>\n</html>\n");
  site.file("Sites/MySite/css/b.css", "body  {\n  color :  red ;\n}\n\n\n");
  runWholeWebFolder(RunFunction::Optimize);
  const std::vector<std::string> labels = column(0);
  const std::vector<std::string> saved = column(1);
  ASSERT_GE(labels.size(), 2u);
  EXPECT_EQ(c().HideButton->text(), "Hi&de Current Log");
  ASSERT_FALSE(window->part<LogAreaPart>()->storedCurrentLog().empty());

  click(c().HideButton);
  EXPECT_EQ(rows().rowCount(), 0);
  EXPECT_TRUE(c().LogList->isVisible()) << "emptied, still shown";
  EXPECT_EQ(c().HideButton->text(), "Show C&urrent Log");

  click(c().HideButton);
  EXPECT_EQ(c().HideButton->text(), "Hi&de Current Log");
  // The run's file and summary rows come back; the heading row was the
  // run's own notice and is not part of the log.
  std::vector<std::string> fileRows;
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (labels[i].rfind("MySite/", 0) == 0) {
      fileRows.push_back(labels[i]);
      ASSERT_GE(saved[i].size(), 6u);
      EXPECT_EQ(saved[i].front(), ' ') << "padded byte count: " << saved[i];
    }
  std::vector<std::string> rebuilt;
  for (std::size_t i = 0; i < rows().size(); ++i)
    if (rows().cell(i, 0).rfind("MySite/", 0) == 0) {
      rebuilt.push_back(rows().cell(i, 0));
      EXPECT_EQ(rows().cell(i, 1).size(), 6u) << "cell 1 keeps its leading blanks";
    }
  EXPECT_EQ(rebuilt, fileRows);
  EXPECT_EQ(c().Hints->text(), "Select the line in the Log that refers to the file you want to view.");
}

TEST_F(LogListTest, TheUpdateLogOfADuplicateJob) {
  window->observer().eventLog("SYNCHRONIZE DUPLICATE WEB FOLDER LOG  1/2/24 - 10:00 -\n\n");
  window->observer().eventLog("Copied MySite/a.html\n");
  EXPECT_TRUE(c().CodeField->isVisible());
  EXPECT_FALSE(c().LogList->isVisible());
  window->observer().finished();
  window->part<LogAreaPart>()->eventLogEnded(logs::kHideSyncLog);  // as a synchronize ends
  EXPECT_EQ(c().HideButton->text(), "Hi&de Sync Log");
  EXPECT_TRUE(c().Triangle->isVisible());
  EXPECT_EQ(window->state().codeFieldKind, CodeFieldKind::UpdateLog);

  // A click into the log starts at its top.
  QTextCursor end = c().CodeField->textCursor();
  end.movePosition(QTextCursor::End);
  c().CodeField->setTextCursor(end);
  QTest::mouseClick(c().CodeField->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(c().CodeField->textCursor().position(), 0);

  click(c().HideButton);
  EXPECT_FALSE(c().CodeField->isVisible());
  EXPECT_TRUE(c().LogList->isVisible());
  EXPECT_EQ(c().HideButton->text(), "Hide/Show");
  EXPECT_FALSE(c().HideButton->isEnabled());
  EXPECT_NE(window->state().tempCode.find("Copied MySite/a.html"), std::string::npos);

  QAction* show = t.actions.action("ExtraShowUpdateSyncLog");
  ASSERT_TRUE(show->isEnabled());
  show->trigger();
  EXPECT_TRUE(c().CodeField->isVisible());
  EXPECT_EQ(c().HideButton->text(), "Hi&de Sync Log");
  EXPECT_TRUE(c().CodeField->toPlainText().startsWith("SYNCHRONIZE"));

  // A command of the window goes back to the current log first.
  window->part<LogAreaPart>()->CheckTextLogCodeField();
  EXPECT_FALSE(c().CodeField->isVisible());
  EXPECT_FALSE(c().Triangle->isVisible());
}

TEST_F(LogListTest, AltClickPutsTheTrianglesHelpTagAway) {
  window->observer().eventLog("REFRESH DUPLICATE WEB FOLDER LOG  1/2/24 - 10:00 -\n");
  window->observer().finished();
  window->part<LogAreaPart>()->eventLogEnded(logs::kHideRefreshLog);  // as a refresh ends
  EXPECT_EQ(c().HideButton->text(), "Hi&de Refresh Log");
  EXPECT_FALSE(window->helpTag(c().Triangle).isEmpty());
  QTest::mouseClick(c().Triangle, Qt::LeftButton, Qt::AltModifier);
  EXPECT_TRUE(window->state().noTriangleTag);
  EXPECT_TRUE(window->helpTag(c().Triangle).isEmpty());
  EXPECT_FALSE(c().Triangle->isChecked());
  EXPECT_FALSE(window->lowerPartHidden()) << "nothing else changes";
  // Afterwards an Alt-click is a plain click: the field expands.
  QTest::mouseClick(c().Triangle, Qt::LeftButton, Qt::AltModifier);
  EXPECT_TRUE(c().Triangle->isChecked());
  EXPECT_TRUE(window->lowerPartHidden());
}

// Without the Alt key, which the window manager may take: the triangle's
// right-click menu puts the tag away, and offers nothing once it is gone.
TEST_F(LogListTest, ARightClickPutsTheTrianglesHelpTagAway) {
  window->observer().eventLog("REFRESH DUPLICATE WEB FOLDER LOG  1/2/24 - 10:00 -\n");
  window->observer().finished();
  window->part<LogAreaPart>()->eventLogEnded(logs::kHideRefreshLog);  // as a refresh ends
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_TRUE(c().Triangle->isVisible());
  auto* menu = c().Triangle->findChild<QMenu*>("TriangleMenu");
  ASSERT_NE(menu, nullptr);
  // What a right-click (or the menu key) gives the triangle.
  auto rightClick = [&] {
    const QPoint at = c().Triangle->rect().center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, c().Triangle->mapToGlobal(at));
    QApplication::sendEvent(c().Triangle, &e);
  };

  rightClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
  QAction* hide = menu->findChild<QAction*>("HideTriangleTag");
  ASSERT_NE(hide, nullptr);
  EXPECT_EQ(hide->text(), "Hide This Help Tag");
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(hide).center());
  EXPECT_TRUE(window->state().noTriangleTag);
  EXPECT_TRUE(window->helpTag(c().Triangle).isEmpty());
  EXPECT_FALSE(c().Triangle->isChecked());
  EXPECT_FALSE(window->lowerPartHidden()) << "nothing else changes";

  rightClick();
  QTest::qWait(50);
  EXPECT_FALSE(menu->isVisible());
}

// A run's rows posted from its thread, one queued call each, as the job
// runner's observer posts them: the window keeps answering its timers.
TEST_F(LogListTest, TenThousandRowsFromARunKeepTheWindowResponsive) {
  QueuedObserver queued(window->observer(), window.get());
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, longestGap = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, clock.elapsed() - last);
    last = clock.elapsed();
  });
  tick.start(5);
  std::thread run([&] {
    for (int i = 0; i < 10000; ++i)
      queued.logRow({{"MySite/pages/page" + std::to_string(i) + ".html", "  1200", " 12"}, ""});
  });
  const bool all = QTest::qWaitFor([&] { return rows().rowCount() == 10000; }, 30000);
  run.join();
  const qint64 took = clock.elapsed();
  EXPECT_TRUE(all) << rows().rowCount() << " rows";
  // Budgets far above what it takes (about a tenth of a second here).
  EXPECT_LT(longestGap, 1000) << "the event loop stood still for " << longestGap << " ms";
  EXPECT_LT(took, 15000);
  EXPECT_EQ(rows().cell(9999, 0), "MySite/pages/page9999.html");
}

}  // namespace
}  // namespace trimora::ui
