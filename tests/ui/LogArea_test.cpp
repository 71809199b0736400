// The log area after ordinary steps, on the real window: the place the
// first heading names after Hide and Show, the view buttons after the
// preferences close and after a dial-up update wait, a history row of
// another web folder, the rebuild of a long current log and what waits for
// it, the controls held under the preferences window, and the list
// following a run's rows.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QAction>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSemaphore>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <thread>

#include "support/TestHttpServer.h"
#include "ui/LogWindow.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/QueuedObserver.h"
#include "ui/editor/CodeEditField.h"
#include "ui/editor/EditCodeWindow.h"
#include "ui/guidance/UpdateChecker.h"
#include "app/ControlEnabling.h"
#include "ui/main/DropPart.h"
#include "ui/main/EditorPart.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/PreferencesPart.h"
#include "ui/main/UpdatePart.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {
namespace {

using testing::Site;

struct LogAreaTest : LogWindowTest {
  using LogWindowTest::LogWindowTest;

  int rowOf(const std::string& cell0) const {
    for (std::size_t i = 0; i < rows().size(); ++i)
      if (rows().cell(i, 0) == cell0) return static_cast<int>(i);
    ADD_FAILURE() << "no row " << cell0;
    return 0;
  }
  bool rebuilding() const { return window->part<LogListPart>()->feeding(); }
  QScrollBar* scrollBar() const { return c().LogList->verticalScrollBar(); }
};

// The save path the run ends with is the one the area keeps: after Hide
// and Show an optimizer row still names its copy in the duplicate, and
// that copy is what View Code shows.
TEST_F(LogAreaTest, TheHeadingAfterHideThenShowNamesTheCopyThatIsShown) {
  site.file("Sites/MySite/a.html", "<html>\n  <body>\n    <p>hello   world</p>\n  </body>\n</html>\n");
  runWholeWebFolder(RunFunction::Optimize);
  EXPECT_EQ(t.state.savedSavePath, site.output);

  click(c().HideButton);
  click(c().HideButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rebuilding(); }));
  EXPECT_EQ(c().HideButton->text(), "Hi&de Current Log");
  EXPECT_EQ(t.state.savePath, site.output);
  clickRow(rowOf("MySite/a.html"));
  EXPECT_EQ(heading(0), "File (in duplicate web folder)");
  click(c().ViewCodeButton);
  EXPECT_EQ(c().CodeField->toPlainText().toStdString(), Site::read(site.output + "MySite/a.html"));
  EXPECT_NE(Site::read(site.output + "MySite/a.html"), Site::read(site.web + "a.html"));
}

// Opening the preferences switches the view buttons off; Save and Cancel
// bring them back for the row still selected.
TEST_F(LogAreaTest, ViewButtonsComeBackWhenThePreferencesClose) {
  site.file("Sites/MySite/a.html", "<p>a</p>\n");
  runWholeWebFolder(RunFunction::Optimize);
  PrefsWindow& prefs = window->part<PreferencesPart>()->prefs();
  for (const char* close : {"SavePrefButton", "CancelPrefButton"}) {
    clickRow(rowOf("MySite/a.html"));
    ASSERT_TRUE(c().ViewCodeButton->isEnabled());
    click(c().PrefButton);
    ASSERT_TRUE(prefs.isVisible());
    EXPECT_FALSE(c().ViewButton->isEnabled());
    EXPECT_FALSE(c().ViewCodeButton->isEnabled());
    prefs.findChild<QPushButton*>(close)->click();
    EXPECT_FALSE(prefs.isVisible());
    EXPECT_EQ(selectedRows(), 1);
    EXPECT_TRUE(c().ViewButton->isEnabled()) << close;
    EXPECT_TRUE(c().ViewCodeButton->isEnabled()) << close;
    EXPECT_EQ(c().ViewCodeButton->text(), "&View Code");
    EXPECT_FALSE(c().Hints->isEnabled());
  }
}

// A dial-up update check that waits for the connection locks the view
// buttons too; Stop gives them back for the row still selected.
TEST_F(LogAreaTest, ViewButtonsComeBackWhenADialUpUpdateWaitIsStopped) {
  site.file("Sites/MySite/a.html", "<p>a</p>\n");
  runWholeWebFolder(RunFunction::Optimize);
  UpdateChecker& updates = window->part<UpdatePart>()->checker();
  updates.options().retryDelay = std::chrono::milliseconds(20);
  t.settings.set("DirectConnect", false);
  t.settings.set("UpdateServer", "http://" + testing::TestHttpServer::closedHost());
  clickRow(rowOf("MySite/a.html"));
  ASSERT_TRUE(c().ViewCodeButton->isEnabled());
  t.actions.action("AppleCheckforUpdate")->trigger();
  // The check's start already turns the view buttons off; the wait is
  // reached once it locks the other controls too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c().PrefButton->isEnabled(); }, 3000));
  EXPECT_FALSE(c().ViewCodeButton->isEnabled());
  EXPECT_FALSE(c().ViewButton->isEnabled());
  click(c().StopProcessButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !updates.isChecking(); }, 2000));
  EXPECT_EQ(selectedRows(), 1);
  EXPECT_TRUE(c().ViewButton->isEnabled());
  EXPECT_TRUE(c().ViewCodeButton->isEnabled());
}

// A history log holds the rows of every web folder. A row of the second
// web folder, which lies elsewhere than the first, finds its copy in the
// duplicate of its name (in whatever letter case the run gave it) and its
// own page in that web folder.
struct TwoWebFoldersTest : LogAreaTest {
  TwoWebFoldersTest() : LogAreaTest("Sites/MySite", {"Elsewhere/Other"}) {}
};

TEST_F(TwoWebFoldersTest, AHistoryRowOfTheSecondWebFolderOpensItsFile) {
  site.file("Rerozovar Output/OTHER/sub/b.html", "<p>the copy of b</p>");
  site.file("Elsewhere/Other/c.html", "<p>the page c</p>");
  site.file("config/Trimora/Trimora Logs/RerozovarLog",
            "- LOG  x -\n\nMySite/a.html     \t   100\t 10\nOther/sub/b.html  \t   200\t 20\n");
  site.file("config/Trimora/Trimora Logs/LinkCheckerLog",
            "- LOG  x -\n\nOther/c.html     \t Found 1 broken link:  href=\"gone.html\"\n");
  ASSERT_EQ(c().CurrentWebFolderMenu->count(), 2);

  click(c().HistoryLogButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rebuilding(); }));
  clickRow(rowOf("Other/sub/b.html"));
  EXPECT_EQ(heading(0), "File (in duplicate web folder)");
  click(c().ViewCodeButton);
  EXPECT_EQ(t.dialogs.count(), 0u) << t.dialogs.lastMessage();
  EXPECT_TRUE(c().CodeField->isVisible());
  EXPECT_EQ(c().CodeField->toPlainText(), "<p>the copy of b</p>");
  click(c().ViewButton);
  ASSERT_FALSE(t.desktop.openedPages.empty());
  EXPECT_EQ(t.desktop.openedPages.back(), site.output + "OTHER/sub/b.html");
  click(c().HideButton);
  EXPECT_EQ(c().HideButton->text(), "Hi&de History Log");

  c().FunctionButton->setCurrentIndex(2);
  click(c().HistoryLogButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rebuilding(); }));
  clickRow(rowOf("Other/c.html"));
  EXPECT_EQ(heading(0), "File (in original web folder)");
  click(c().ViewCodeButton);
  EditCodeWindow* editor = window->part<EditorPart>()->editor();
  ASSERT_NE(editor, nullptr) << t.dialogs.lastMessage();
  EXPECT_EQ(editor->file(), site.root + "Elsewhere/Other/c.html");
  EXPECT_EQ(editor->field()->pageText(), "<p>the page c</p>");
  EXPECT_EQ(editor->windowTitle(), "c.html   (Original File)");
  editor->close();
}

// A long current log comes back in batches: the status names the work,
// the bar shows how far it has got, the controls wait, and the window's
// timers run in between. Afterwards the area is as a short log leaves it,
// scrolled to the end only with LiveScroll.
TEST_F(LogAreaTest, ALongCurrentLogIsRebuiltWithItsProgress) {
  constexpr int kRows = 20000;
  std::string log;
  for (int i = 0; i < kRows; ++i)
    log += (i ? "\n" : "") + ("MySite/pages/p" + std::to_string(i) + ".html") + "     \t  1200\t 12";
  for (const bool liveScroll : {true, false}) {
    t.settings.set("LiveScroll", liveScroll);
    window->state().currentLogs.set(site.web, 0, log);
    c().SameAgainButton->setEnabled(true);
    window->part<LogAreaPart>()->CheckTextLogCodeField();
    ASSERT_EQ(c().HideButton->text(), "Show C&urrent Log");

    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(1);
    click(c().HideButton);
    ASSERT_TRUE(rebuilding());
    EXPECT_EQ(c().CurrentProcess->text(), "Process:");
    EXPECT_EQ(c().CurrentProcessString->text(), "Retrieving your current log...");
    EXPECT_EQ(c().ProgressBar1->maximum(), kRows);
    EXPECT_GT(c().ProgressBar1->value(), 0);
    EXPECT_LT(c().ProgressBar1->value(), kRows);
    EXPECT_EQ(static_cast<int>(rows().size()), c().ProgressBar1->value());
    for (QWidget* w : {static_cast<QWidget*>(c().HideButton), static_cast<QWidget*>(c().SelectButton),
                       static_cast<QWidget*>(c().HistoryLogButton), static_cast<QWidget*>(c().PrefButton)})
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    const int ticksBefore = ticks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rebuilding(); }));
    EXPECT_GT(ticks, ticksBefore) << "the window answered during the rebuild";

    EXPECT_EQ(rows().size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(rows().row(kRows - 1).cells, (std::vector<std::string>{"MySite/pages/p19999.html", "  1200", " 12"}));
    EXPECT_EQ(c().CurrentProcess->text(), "Status:");
    EXPECT_EQ(c().CurrentProcessString->text(), "");
    EXPECT_EQ(c().ProgressBar1->maximum(), 1);
    EXPECT_EQ(c().ProgressBar1->value(), 0);
    EXPECT_EQ(c().HideButton->text(), "Hi&de Current Log");
    for (QWidget* w : {static_cast<QWidget*>(c().HideButton), static_cast<QWidget*>(c().SelectButton),
                       static_cast<QWidget*>(c().HistoryLogButton), static_cast<QWidget*>(c().PrefButton),
                       static_cast<QWidget*>(c().SameAgainButton)})
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(c().Hints->text(), "Select the line in the Log that refers to the file you want to view.");
    EXPECT_GT(scrollBar()->maximum(), 0);
    EXPECT_EQ(scrollBar()->value(), liveScroll ? scrollBar()->maximum() : 0) << liveScroll;
    click(c().HideButton);
  }
}

// The rebuild is part of the window's one state, as a job is: while the
// rows come back, what the buttons cannot start the menus cannot either (a
// drop waits for its end), the preferences window does not open over it by
// its menu item or its key, and its end leaves the area as a rebuild does.
TEST_F(LogAreaTest, WhileTheLogIsRebuiltNothingElseTakesTheWindow) {
  site.file("Sites/MySite/a.html", "<p>a</p>\n");
  std::string log;
  for (int i = 0; i < 60000; ++i)
    log += (i ? "\n" : "") + ("MySite/p" + std::to_string(i) + ".html") + "     \t  1200\t 12";
  window->state().currentLogs.set(site.web, 0, log);
  window->part<LogAreaPart>()->CheckTextLogCodeField();
  ASSERT_EQ(c().HideButton->text(), "Show C&urrent Log");

  click(c().HideButton);
  ASSERT_TRUE(rebuilding());
  EXPECT_FALSE(t.actions.now().mayStartRun);
  for (const char* item : {"EditPreferences", "ConfigureAddWebFolder", "ExtraSynchronizeDuplicateWebFolder",
                           "AppleCheckforUpdate", "FileSaveCurrentLog"})
    EXPECT_FALSE(t.actions.action(item)->isEnabled()) << item;
  window->part<DropPart>()->Hints_DropObject({site.web + "a.html"});
  t.actions.action("EditPreferences")->trigger();
  QTest::keyClick(c().LogList, Qt::Key_Comma, Qt::ControlModifier);
  PrefsWindow& prefs = window->part<PreferencesPart>()->prefs();
  EXPECT_FALSE(prefs.isVisible());
  EXPECT_TRUE(t.jobs.started.empty()) << "a run began during the rebuild";

  ASSERT_TRUE(QTest::qWaitFor([&] { return !rebuilding(); }, 10000));
  EXPECT_EQ(rows().size(), 60000u);
  EXPECT_EQ(c().CurrentProcess->text(), "Status:");
  EXPECT_EQ(c().CurrentProcessString->text(), "");
  EXPECT_EQ(c().HideButton->text(), "Hi&de Current Log");
  EXPECT_TRUE(c().PrefButton->isEnabled());
  EXPECT_TRUE(t.actions.action("EditPreferences")->isEnabled());
  // The drop that waited goes once the rebuild is over.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !t.jobs.started.empty(); }, 2000));
  EXPECT_EQ(t.jobs.started.front(), "collect dropped items");
}

// The preferences window holds the main window's controls: no row clicked
// or chosen by the keys beneath it, no log-area command (the update
// check's first step) and no end of the code editor switches one on.
// Its close gives the view buttons back for the row chosen meanwhile.
TEST_F(LogAreaTest, UnderThePreferencesNothingSwitchesTheMainWindowsControlsOn) {
  site.file("Sites/MySite/a.html", "<p>a</p>\n");
  site.file("Sites/MySite/b.html", "<p>b</p>\n");
  runWholeWebFolder(RunFunction::Optimize);
  t.settings.set("UpdateServer", "http://" + testing::TestHttpServer::closedHost());
  click(c().PrefButton);
  PrefsWindow& prefs = window->part<PreferencesPart>()->prefs();
  ASSERT_TRUE(prefs.isVisible());
  const auto noneOn = [&](const char* after) {
    for (std::string_view name : controlsToDisable()) {
      if (auto* w = window->findChild<QWidget*>(QString::fromLatin1(name.data(), name.size()))) {
        EXPECT_FALSE(w->isEnabled()) << name << " on after " << after;
      }
    }
  };

  clickRow(rowOf("MySite/a.html"));
  ASSERT_EQ(selectedRows(), 1);
  noneOn("a row click");
  c().LogList->setFocus();
  QTest::keyClick(c().LogList, Qt::Key_End);
  noneOn("End in the list");
  prefs.activateWindow();
  t.actions.action("AppleCheckforUpdate")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->part<UpdatePart>()->checker().isChecking(); }, 5000));
  noneOn("Check for Update");
  EXPECT_EQ(c().HideButton->text(), "Hi&de Current Log");
  // An editor open meanwhile: its Cancel would give View Code and Hide back.
  window->part<EditorPart>()->editFile(site.output + "MySite/a.html", editor::EditedFileKind::Optimized);
  EditCodeWindow* editor = window->part<EditorPart>()->editor();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->field()->isLoading(); }));
  editor->findChild<QPushButton*>("CancelEdit")->click();
  noneOn("the editor's Cancel");

  prefs.findChild<QPushButton*>("CancelPrefButton")->click();
  ASSERT_FALSE(prefs.isVisible());
  EXPECT_TRUE(c().ViewButton->isEnabled());
  EXPECT_TRUE(c().ViewCodeButton->isEnabled());
  EXPECT_TRUE(c().HideButton->isEnabled());
}

// Leaving a history log for a command of the window: the flag that says a
// history log is shown goes with its rows, so the current log shown next
// is treated as the current log (its heading press sorts, the History Log
// button comes back after the rebuild).
TEST_F(LogAreaTest, AfterAHistoryLogIsLeftByACommandTheCurrentLogIsTheCurrentLog) {
  site.file("config/Trimora/Trimora Logs/RerozovarLog", "- LOG  x -\n\nMySite/old.html  \t   100\t 10\n");
  window->state().currentLogs.set(site.web, 0, "MySite/a.html  \t   100\t 10\n\t\t\nAverage load and display time of your site is 10% faster\t\t");
  click(c().HistoryLogButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rebuilding(); }));
  EXPECT_EQ(c().HideButton->text(), "Hi&de History Log");

  window->part<LogAreaPart>()->CheckTextLogCodeField();
  EXPECT_EQ(rows().size(), 0u);
  EXPECT_FALSE(window->state().HistoryLogVisible);
  EXPECT_TRUE(c().HistoryLogButton->isEnabled());
  EXPECT_EQ(c().HideButton->text(), "Show C&urrent Log") << "the list is empty";
  click(c().HideButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rebuilding(); }));
  EXPECT_EQ(rows().size(), 3u);
  EXPECT_TRUE(c().HistoryLogButton->isEnabled());
  QHeaderView* header = c().LogList->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(5, header->height() / 2));
  EXPECT_EQ(t.dialogs.count(), 0u) << t.dialogs.lastMessage();
  EXPECT_EQ(column(0), (std::vector<std::string>{"MySite/a.html"}));
}

// A function whose every file's row is shown to the user before the next
// file begins: the test looks at the list between two rows.
class OneRowAtATime : public PerFileCall {
 public:
  // shown runs on window's thread, after the calls the row made there.
  OneRowAtATime(QObject* window, std::function<void(std::size_t rows)> shown)
      : window_(window), shown_(std::move(shown)) {}
  FileOutcome handle(const FileItem& file, std::string, std::string relPath, RunContext& context) override {
    context.addRow({{"MySite/" + relPath, "  1", " 1"}, file.path});
    const std::size_t n = context.rowCount();
    QSemaphore seen;
    QMetaObject::invokeMethod(
        window_, [&] {
          shown_(n);
          seen.release();
        },
        Qt::QueuedConnection);
    return seen.tryAcquire(1, 20000) ? FileOutcome::Done : FileOutcome::Failed;
  }

 private:
  QObject* window_;
  std::function<void(std::size_t)> shown_;
};

// With LiveScroll each row is brought into view as it comes; without it
// the list stays where the user put it, to the end of the run.
TEST_F(LogAreaTest, TheListFollowsARunsRowsOnlyWithLiveScroll) {
  constexpr int kPages = 60;
  for (int i = 0; i < kPages; ++i) site.file("Sites/MySite/p" + std::to_string(100 + i) + ".html", "<p></p>");
  for (const bool liveScroll : {true, false}) {
    Settings settings = testing::runSettings();
    settings.set("LiveScroll", liveScroll);
    QueuedObserver queued(window->observer(), window.get());
    int atEnd = 0, elsewhere = 0, movedByUser = -1;
    OneRowAtATime call(window.get(), [&](std::size_t n) {
      // What the list shows once it has taken the rows sent so far.
      window->part<LogListPart>()->flushRows();
      ASSERT_EQ(rows().size(), n);
      if (n < 25) return;  // twice what the list shows
      if (!liveScroll && movedByUser < 0) {
        scrollBar()->setValue(2);  // the user looks at the first rows
        movedByUser = 2;
      }
      ++(scrollBar()->value() == scrollBar()->maximum() ? atEnd : elsewhere);
      if (!liveScroll) {
        EXPECT_EQ(scrollBar()->value(), movedByUser) << "row " << n;
      }
    });
    RunInput in = testing::webFolderRun(site, RunFunction::Optimize);
    in.webFolders = {{t.state.WebFolderName, site.web}};
    trimora::Run run(settings, in, queued, t.dialogs, {&call, nullptr, nullptr});
    // The event loop runs without pause until the run has ended.
    QEventLoop loop;
    QTimer::singleShot(60000, &loop, [&] { loop.exit(1); });
    std::thread worker([&] {
      run.run();
      QMetaObject::invokeMethod(&loop, [&] { loop.exit(0); }, Qt::QueuedConnection);
    });
    const int timedOut = loop.exec();
    worker.join();
    ASSERT_EQ(timedOut, 0);
    settle();
    ASSERT_GE(rows().size(), static_cast<std::size_t>(kPages));
    if (liveScroll) {
      EXPECT_GT(atEnd, 20);
      EXPECT_EQ(elsewhere, 0);
      EXPECT_EQ(scrollBar()->value(), scrollBar()->maximum());
    } else {
      EXPECT_GT(elsewhere, 20);
      EXPECT_EQ(scrollBar()->value(), 2);
    }
  }
}

// A function that logs a row for each file, then hands the row count to
// `after` (on the run's thread).
class AfterEachRow : public PerFileCall {
 public:
  explicit AfterEachRow(std::function<void(std::size_t rows)> after) : after_(std::move(after)) {}
  FileOutcome handle(const FileItem& file, std::string, std::string relPath, RunContext& context) override {
    context.addRow({{"MySite/" + relPath, "  1", " 1"}, file.path});
    after_(context.rowCount());
    return FileOutcome::Done;
  }

 private:
  std::function<void(std::size_t)> after_;
};

// Code viewed while a run goes on gives way to the run's log at its end,
// stopped or not, and the Hide button names that log.
TEST_F(LogAreaTest, CodeViewedDuringARunGivesWayToTheLogAtItsEnd) {
  for (int i = 0; i < 3; ++i) site.file("Sites/MySite/p" + std::to_string(i) + ".html", "<p>x</p>\n");
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "finished");
    window->part<LogListPart>()->clearRows();
    std::stop_source stop;
    // The user, between the run's first and second file, views the first row's code.
    AfterEachRow user([&](std::size_t rows) {
      if (rows != 1) return;
      window->part<LogListPart>()->flushRows();
      clickRow(0);
      click(c().ViewCodeButton);
      EXPECT_TRUE(c().CodeField->isVisible());
      if (stopped) stop.request_stop();
    });
    RunInput in = testing::webFolderRun(site, RunFunction::Optimize);
    in.webFolders = {{t.state.WebFolderName, site.web}};
    trimora::Run run(testing::runSettings(), in, window->observer(), t.dialogs, {&user, nullptr, nullptr});
    run.run(stop.get_token());
    settle();
    EXPECT_FALSE(c().CodeField->isVisible());
    EXPECT_EQ(c().HideButton->text(), "Hi&de Current Log");
    EXPECT_TRUE(c().HideButton->isEnabled());
    EXPECT_TRUE(c().LogList->isVisible());
    EXPECT_EQ(c().ViewCodeButton->isEnabled(), selectedRows() == 1);
  }
}

}  // namespace
}  // namespace trimora::ui
