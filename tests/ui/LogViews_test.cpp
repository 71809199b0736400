// The log views on the real window: a history log read into the list, the
// current log saved, a history log saved and cleared, a row's page shown as
// code (read-only or in the editor), Find and Select All over the log area,
// and a history log handed to the desktop's text editor.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>
#include <QToolButton>

#include <sys/stat.h>

#include "logs/LogFiles.h"
#include "ui/LogWindow.h"
#include "ui/editor/CodeEditField.h"
#include "ui/editor/EditCodeWindow.h"
#include "ui/main/DropPart.h"
#include "ui/main/EditorPart.h"
#include "ui/main/FindPart.h"
#include "ui/main/FindWindow.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/TextEditLogWindow.h"

namespace trimora::ui {
namespace {

using Cells = std::vector<std::string>;
using testing::Site;

std::string fixtureLog(const char* name) {
  return Site::read(std::string(TRIMORA_FIXTURES "/logs/Trimora Logs/") + name);
}

struct LogViewsTest : LogWindowTest {
  using LogWindowTest::LogWindowTest;

  // Setting the index alone changes nothing on screen; DefineColumnWidths is what brings the
  // columns, headings and hint into line with it.
  void function(int f) {
    t.state.FunctionIndex = f;
    window->part<LogListPart>()->DefineColumnWidths();
  }
  // The press returns while later batches are still to come, so row counts mean nothing until
  // feeding() turns false. An ASSERT in a helper ends the helper and not the calling test, which
  // goes on after reporting the failure.
  void pressHistoryLog() {
    click(c().HistoryLogButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->part<LogListPart>()->feeding(); }, 20000));
  }
  QAction* action(const char* name) { return t.actions.action(name); }
  // The enabled state is brought up to date by refresh(), so it has to come before the check.
  // Triggering a disabled action does nothing, and without the assertion a test would fail later
  // for a reason that is hard to see.
  void trigger(const char* name) {
    t.actions.refresh();
    ASSERT_TRUE(action(name)->isEnabled()) << name;
    action(name)->trigger();
  }
  EditCodeWindow* editor() const { return window->part<EditorPart>()->editor(); }
  // The code field showing text, as the code view leaves it.
  void showCode(const QString& text) {
    // The kind counts as much as the text: Select All is offered for PageCode and is off for
    // UpdateLog, even when the field shows text in both cases.
    window->setCodeFieldText(text, CodeFieldKind::PageCode);
    c().LogList->hide();
    c().CodeField->show();
    window->stateChanged();
  }
  // Start and end are character positions with the end exclusive, and start is the lower one
  // whichever way the selection was made. With nothing selected both equal the cursor position.
  std::pair<int, int> codeSelection() const {
    const QTextCursor cur = c().CodeField->textCursor();
    return {cur.selectionStart(), cur.selectionEnd()};
  }
};

TEST_F(LogViewsTest, HistoryLogLoadsItsRowsAndLeavesAgain) {
  site.file("config/Trimora/Trimora Logs/RerozovarLog", fixtureLog("RerozovarLog"));
  // The log's text and its rows in the list are handed over separately. The row is there to be
  // selected before the history log replaces it; the stored text is what remains for the button to
  // offer once the history log is hidden.
  window->observer().currentLog(site.web, 0, "\nMySite/a.html\t  10\t 1");
  window->part<LogListPart>()->appendRows({{{"MySite/a.html", "  10", " 1"}, ""}});
  clickRow(0);
  ASSERT_EQ(heading(0), "File (in duplicate web folder)");
  pressHistoryLog();
  EXPECT_EQ(heading(0), "File") << "the selected row is gone";
  ASSERT_EQ(rows().size(), 17u);
  EXPECT_EQ(rows().row(0).cells, Cells{"- LOG  03/04/2024 - 10:11:12 -"});
  EXPECT_EQ(rows().row(2).cells, (Cells{"MySite/index.html", "  1200", " 12"}));
  EXPECT_EQ(rows().row(10).cells, Cells{" "});
  EXPECT_EQ(rows().row(14).cells, (Cells{"notes  draft.html*", "    15", " 1"}));
  EXPECT_EQ(c().HideButton->text(), "Hi&de History Log");
  EXPECT_TRUE(c().HideButton->isEnabled());
  EXPECT_FALSE(c().HistoryLogButton->isEnabled());
  EXPECT_TRUE(window->state().HistoryLogVisible);
  EXPECT_EQ(t.state.savePath, site.output);
  EXPECT_EQ(c().Hints->text(), "Select the line in the Log that refers to the file you want to view.");
  EXPECT_EQ(c().ViewCodeButton->text(), "&View Code");
  t.actions.refresh();
  EXPECT_FALSE(action("FileSaveCurrentLog")->isEnabled());
  EXPECT_FALSE(action("EditSelectAll")->isEnabled());

  // Hiding the history log empties the list but does not yet bring the current log back; that
  // takes a second press, as the new caption says.
  click(c().HideButton);
  EXPECT_EQ(rows().size(), 0u);
  EXPECT_FALSE(window->state().HistoryLogVisible);
  EXPECT_EQ(c().HideButton->text(), "Show C&urrent Log");
  EXPECT_TRUE(c().HistoryLogButton->isEnabled());
}

// The é is the single byte 8E in Mac Roman and the two bytes C3 A9 in UTF-8, so the finished file
// holds two encodings and no single decoding fits all of it. Read as Mac Roman throughout, the new
// block's C3 would come out as √, which the loop looks for in every label.
TEST_F(LogViewsTest, AHistoryLogBeganByAnOlderVersionShowsEveryRunsNamesAsWritten) {
  // The older version wrote its block in Mac Roman; a run now adds its own
  // in UTF-8.
  site.file("config/Trimora/Trimora Logs/RerozovarLog",
            "- LOG  01/02/2009 - 10:11:12 -\r\rMySite/caf\x8E.html  \t    10\t 1\r \r");
  site.file("Sites/MySite/caf\xC3\xA9.html", "<p>a    b</p>\n");
  runWholeWebFolder(RunFunction::Optimize);
  pressHistoryLog();
  int cafe = 0;
  for (const std::string& label : column(0)) {
    EXPECT_EQ(label.find("\xE2\x88\x9A"), std::string::npos) << label;  // "√", UTF-8 read as Mac Roman
    if (label == "MySite/caf\xC3\xA9.html") ++cafe;
  }
  EXPECT_EQ(cafe, 2) << "one row of each run";
}

TEST_F(LogViewsTest, AMissingOrEmptyHistoryLogGivesTheNotice) {
  function(1);
  for (bool empty : {false, true}) {
    if (empty) site.file("config/Trimora/Trimora Logs/TagCheckerLog", "");
    // The first pass has no file at all, the second a file of no bytes. The notice leaves the
    // button disabled, so it is enabled again here; otherwise the second pass's click would do
    // nothing.
    c().HistoryLogButton->setEnabled(true);
    click(c().HistoryLogButton);
    EXPECT_EQ(t.dialogs.lastMessage(), "The Tag Checker History Log is empty.");
    EXPECT_EQ(t.dialogs.shown().back().explanation,
              "The Log can be populated when you start using its related function and if the option "
              "under the Miscellaneous tab in Preferences to write data to the History Log has been "
              "checked.");
    EXPECT_FALSE(c().HistoryLogButton->isEnabled());
    EXPECT_FALSE(window->state().HistoryLogVisible);
    EXPECT_EQ(rows().size(), 0u);
  }
}

// More than 10,486,000 bytes: the notice first, then all of it, in batches
// between which the window goes on answering.
TEST_F(LogViewsTest, ATenMegabyteHistoryLogLoadsWithoutStoppingTheWindow) {
  // One line is 88 bytes: a name of 36, 40 blanks, and 12 for the tabs, figures and newline. With
  // the limit of 10,486,000 bytes the loop stops at 119,160 lines, 10,486,080 bytes. The 40 blanks
  // are dropped from the name when the row is read, while the leading blanks of the figures stay.
  const std::string line = "MySite/pages/a-page-of-the-site.html" + std::string(40, ' ') + "\t  1200\t 12\n";
  std::string log;
  while (log.size() <= static_cast<std::size_t>(logs::kHistoryLogNoticeSize)) log += line;
  site.file("config/Trimora/Trimora Logs/RerozovarLog", log);
  // The log is made of whole lines of equal length, so the division leaves no remainder.
  const std::size_t lines = log.size() / line.size();

  QElapsedTimer clock;
  qint64 last = 0, longestGap = 0;
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ++ticks;
    // The timer can fire only while the event loop runs, so the time between two ticks shows how
    // long the loop was held: ticks at 5 and 45 ms give a gap of 40. The clock is started before
    // the timer because last begins at 0.
    longestGap = std::max(longestGap, clock.elapsed() - last);
    last = clock.elapsed();
  });
  clock.start();
  tick.start(5);
  click(c().HistoryLogButton);
  // The press returns with the first batch in the list; the rest follows
  // while the event loop goes on.
  EXPECT_TRUE(window->part<LogListPart>()->feeding());
  EXPECT_GT(rows().size(), 0u);
  EXPECT_LT(rows().size(), lines);
  // Taken after the press has returned, so that the later comparison counts just the ticks that
  // came while the remaining batches were loading.
  const int ticksBefore = ticks;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->part<LogListPart>()->feeding(); }, 60000));
  const qint64 took = clock.elapsed();
  std::cout << "a history log of " << log.size() << " bytes (" << lines << " rows) loaded in " << took
            << " ms, the event loop stood still for at most " << longestGap << " ms\n";
  EXPECT_GT(ticks, ticksBefore) << "the window's timers ran during the load";
  // Exactly one dialog for the whole load: the size notice is not repeated with later batches.
  ASSERT_EQ(t.dialogs.count(), 1u);
  EXPECT_EQ(t.dialogs.lastMessage(),
            "The file RerozovarLog has grown to more than 10 MB. It is recommended that you clear it soon.");
  EXPECT_EQ(t.dialogs.shown().back().explanation, "Choose 'Save and/or Clear History Log' from the File Menu.");
  ASSERT_EQ(rows().size(), lines);
  EXPECT_EQ(rows().row(lines - 1).cells, (Cells{"MySite/pages/a-page-of-the-site.html", "  1200", " 12"}));
}

TEST_F(LogViewsTest, HidingTheHistoryLogMidwayStopsTheLoad) {
  std::string log;
  for (int i = 0; i < 100000; ++i) log += "MySite/p" + std::to_string(i) + ".html\t 1\t 1\n";
  site.file("config/Trimora/Trimora Logs/RerozovarLog", log);
  click(c().HistoryLogButton);
  // The log has to be long enough for the load to be unfinished when the click returns; without
  // this check the test could pass on a load that had already ended.
  ASSERT_TRUE(window->part<LogListPart>()->feeding());
  click(c().HideButton);
  EXPECT_FALSE(window->part<LogListPart>()->feeding());
  settle();
  // Looking again after settle() shows that no batch arrived once the list had been emptied.
  EXPECT_EQ(rows().size(), 0u);
}

TEST_F(LogViewsTest, SaveCurrentLogWritesItUnderTheSuggestedName) {
  // The log comes in with CRLF line ends and is saved with bare newlines, as the expected text
  // below shows. The blanks before the tabs are kept, unlike in the list's cells.
  window->observer().currentLog(site.web, 1, "\r\nMySite/a.html   \t Found 1\r\nMySite/b.html   \t Added 1");
  function(1);
  t.actions.refresh();
  EXPECT_EQ(action("FileSaveCurrentLog")->text(), "Save &Current Tag Checker Log...");
  const std::string saved = site.output + "MySite TagCheckerLog";
  t.files.answer({saved});
  trigger("FileSaveCurrentLog");
  const PickRequest& asked = t.files.requests.back();
  EXPECT_EQ(asked.title, "Save Current Log");
  // The suggestion is the web folder's name followed by the name of the function's log.
  EXPECT_EQ(asked.suggestedName, "MySite TagCheckerLog");
  EXPECT_EQ(asked.startFolder, site.output);
  EXPECT_EQ(Site::read(saved), "\nMySite/a.html   \t Found 1\nMySite/b.html   \t Added 1");

  // A name that is a link: the file it leads to gets the log, and the
  // link stays.
  const std::string kept = site.file("kept/log.txt", "old");
  ASSERT_EQ(::symlink(kept.c_str(), (site.root + "link.txt").c_str()), 0);
  t.files.answer({site.root + "link.txt"});
  trigger("FileSaveCurrentLog");
  EXPECT_EQ(Site::read(kept), "\nMySite/a.html   \t Found 1\nMySite/b.html   \t Added 1");
  struct stat st {};
  // lstat looks at the link itself. stat would follow it to kept/log.txt and report a regular
  // file, whether or not the link had survived the save.
  ASSERT_EQ(::lstat((site.root + "link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // A file that cannot be written is reported.
  t.files.answer({site.root + "no such folder/log"});
  trigger("FileSaveCurrentLog");
  EXPECT_EQ(t.dialogs.lastMessage(), "Could not save the log as \"log\".");
  // The missing folder is not created to make room for the file, and the message names the last
  // part of the path alone.
  EXPECT_FALSE(platform::exists(site.root + "no such folder/log"));
}

TEST_F(LogViewsTest, SaveAndOrClearHistoryLog) {
  const std::string log = site.file("config/Trimora/Trimora Logs/RerozovarLog", fixtureLog("RerozovarLog"));
  const std::string bytes = Site::read(log);

  // Cancel: nothing happens.
  t.dialogs.answer(DialogButton::Cancel);
  trigger("FilePurgeLog");
  const DialogRequest first = t.dialogs.shown().back();
  EXPECT_EQ(first.message,
            "You are about to clear the Rerozovar History Log.\n\nIf you want to first save the Rerozovar "
            "History Log to another location, click the Save Log button and then choose again Save and/or "
            "Clear History Log from the File menu.");
  EXPECT_EQ(first.actionCaption, "Clear");
  EXPECT_TRUE(first.showThird);
  EXPECT_EQ(first.thirdCaption, "Save Log...");
  EXPECT_EQ(Site::read(log), bytes);

  // Save Log...: a byte-identical copy; the log stays.
  const std::string copy = site.root + "kept RerozovarLog";
  t.dialogs.answer(DialogButton::Third);
  // Two answers are queued for one command: Third picks Save Log... in the question, and the path
  // is for the file picker which that choice opens.
  t.files.answer({copy});
  trigger("FilePurgeLog");
  EXPECT_EQ(t.files.requests.back().suggestedName, "RerozovarLog");
  EXPECT_EQ(Site::read(copy), bytes);
  EXPECT_EQ(Site::read(log), bytes);

  // Now the question offers no copy; Clear empties the log and the list,
  // and with the rows their selection goes.
  window->observer().currentLog(site.web, 0, "\nMySite/a.html\t  10\t 1");
  pressHistoryLog();
  ASSERT_GT(rows().size(), 0u);
  // Row 2 of this fixture is MySite/index.html, a file row. The check that View Code is on
  // matters, since the test means to see the clearing turn it off.
  clickRow(2);
  ASSERT_TRUE(c().ViewCodeButton->isEnabled());
  t.dialogs.answer(DialogButton::Action);
  trigger("FilePurgeLog");
  EXPECT_FALSE(c().ViewCodeButton->isEnabled());
  EXPECT_FALSE(c().ViewButton->isEnabled());
  EXPECT_EQ(heading(0), "File");
  EXPECT_EQ(window->state().LogItem, "");
  EXPECT_EQ(t.dialogs.shown().back().message, "You are about to clear the Rerozovar History Log.");
  EXPECT_FALSE(t.dialogs.shown().back().showThird);
  EXPECT_EQ(t.dialogs.shown().back().cancelCaption, "Cancel");
  // Clearing leaves the file in place with no bytes in it instead of deleting it.
  EXPECT_TRUE(platform::isRegularFile(log));
  EXPECT_EQ(logs::fileSize(log), 0);
  EXPECT_EQ(rows().size(), 0u);
  EXPECT_FALSE(c().HistoryLogButton->isEnabled());
  // The history log is still what the area shows: its Hide button leads
  // back to the current log.
  EXPECT_TRUE(window->state().HistoryLogVisible);
  EXPECT_EQ(c().HideButton->text(), "Hi&de History Log");
  ASSERT_TRUE(c().HideButton->isEnabled());
  // The first press leaves the history log and shows an empty list; the second rebuilds the
  // current log from the text handed to the observer before the history log was opened. That text
  // ends with MySite/a.html, hence the look at the last row.
  click(c().HideButton);
  EXPECT_FALSE(window->state().HistoryLogVisible);
  ASSERT_EQ(c().HideButton->text(), "Show C&urrent Log");
  click(c().HideButton);
  ASSERT_GT(rows().size(), 0u);
  EXPECT_EQ(rows().row(rows().size() - 1).cells, (Cells{"MySite/a.html", "  10", " 1"}));
  // An empty log: the notice, no question.
  trigger("FilePurgeLog");
  EXPECT_EQ(t.dialogs.lastMessage(), "The Rerozovar History Log is empty.");

  // The copy was of this function's log: the tag checker's still offers one.
  const std::string tags = site.file("config/Trimora/Trimora Logs/TagCheckerLog", fixtureLog("TagCheckerLog"));
  function(1);
  t.dialogs.answer(DialogButton::Action);
  ::chmod(tags.c_str(), 0444);
  const std::size_t before = t.dialogs.count();
  trigger("FilePurgeLog");
  // One dialog more means that the question was asked and no failure notice followed, though the
  // file is read-only.
  ASSERT_EQ(t.dialogs.count(), before + 1);
  EXPECT_TRUE(t.dialogs.shown().back().showThird);
  // A log locked by its owner is emptied as asked, and stays locked.
  EXPECT_EQ(logs::fileSize(tags), 0);
  struct stat st {};
  ASSERT_EQ(::stat(tags.c_str(), &st), 0);
  // The mask takes off the file type bits, leaving the permissions, which have to be the 0444 set
  // above.
  EXPECT_EQ(st.st_mode & 0777, 0444u);

  // No log folder: said so, and nothing asked.
  t.state.LogPath = site.prefs + "gone/";
  const std::size_t shown = t.dialogs.count();
  trigger("FilePurgeLog");
  ASSERT_EQ(t.dialogs.count(), shown + 1);
  EXPECT_EQ(t.dialogs.lastMessage(),
            "Could not find the folder \"Trimora Logs\" which should be in " + site.prefs);
}

TEST_F(LogViewsTest, ViewCodeShowsTheOptimizedPageInItsCharacterSet) {
  site.file("Sites/MySite/caf.html", "<meta charset=iso-8859-1>\r\n<p>caf\xE9</p>\r\n");
  site.file("Sites/MySite/b.css", "p { color: red }\n");
  runWholeWebFolder(RunFunction::Optimize);
  const std::vector<std::string> labels = column(0);
  // Rows are looked up by label because a run adds rows of its own besides the files. A label that
  // is not found gives an index equal to the size, which the assertion stops before it is clicked.
  const auto row = std::find(labels.begin(), labels.end(), "MySite/caf.html") - labels.begin();
  ASSERT_LT(static_cast<std::size_t>(row), labels.size());
  clickRow(static_cast<int>(row));
  click(c().ViewCodeButton);

  EXPECT_TRUE(c().CodeField->isVisible());
  EXPECT_FALSE(c().LogList->isVisible());
  EXPECT_TRUE(c().Triangle->isVisible());
  // The page holds é as the single byte E9 of ISO-8859-1. It shows correctly only if the character
  // set named in the page's meta tag is used for reading it.
  EXPECT_TRUE(c().CodeField->toPlainText().contains(QString::fromUtf8("caf\xC3\xA9")));
  EXPECT_FALSE(c().CodeField->toPlainText().contains('\r'));
  EXPECT_EQ(c().HideButton->text(), "Hi&de Code");
  EXPECT_FALSE(c().ViewCodeButton->isEnabled());
  EXPECT_TRUE(c().ViewButton->isEnabled());
  EXPECT_TRUE(c().Hints->text().startsWith("You cannot edit this optimized code."));
  EXPECT_EQ(editor(), nullptr);
  // View Page finds the same file.
  click(c().ViewButton);
  ASSERT_FALSE(t.desktop.openedPages.empty());
  // The page opened is the one in the output folder, not the original under Sites.
  EXPECT_EQ(t.desktop.openedPages.back(), site.output + "MySite/caf.html");

  click(c().HideButton);
  EXPECT_TRUE(c().LogList->isVisible());
  EXPECT_FALSE(c().CodeField->isVisible());
}

// TEST_F needs a fixture that can be built without arguments, so this one passes the web folder's
// path on through the constructor that LogViewsTest inherits.
struct SiteInSitesTest : LogViewsTest {
  SiteInSitesTest() : LogViewsTest("Sites/Site") {}
};

// "Site" is part of "Sites": the row's page is found by whole path
// components, never where the name first turns up in a path.
TEST_F(SiteInSitesTest, ViewCodeOnAHistoryRowOpensThatPageAndNoOther) {
  // The three pages share the name Site/a.html but differ in text, so the text in the editor tells
  // which of them was opened.
  site.file("Sites/Site/a.html", "the right page");
  site.file("Site/a.html", "another page");
  site.file("Rerozovar Output/Site/a.html", "the duplicate");
  site.file("config/Trimora/Trimora Logs/LinkCheckerLog",
            "- LOG  x -\n\nSite/a.html     \t Found 1 broken link:  href=\"gone.html\"\n"
            "Site/b.html     \t Found 1 broken link:  href=\"gone.html\"\n"
            "Site/../../x.html\t Found 1 broken link:  href=\"gone.html\"\n");
  site.file("Sites/Site/b.html", "page b");
  // ItemPath names b.html while the row clicked first names a.html; the page opened has to follow
  // the row.
  t.state.ItemPath = site.web + "b.html";
  function(2);
  pressHistoryLog();
  // The heading is row 0 and the empty line row 1, so a.html, b.html and the path with dots are
  // rows 2, 3 and 4.
  clickRow(2);
  EXPECT_EQ(heading(0), "File (in original web folder)");
  EXPECT_EQ(c().ViewCodeButton->text(), "Edit C&ode");
  click(c().ViewCodeButton);
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->file(), site.web + "a.html");
  EXPECT_EQ(editor()->field()->pageText(), "the right page");
  EXPECT_EQ(editor()->windowTitle(), "a.html   (Original File)");
  EXPECT_EQ(c().HideButton->text(), "Hi&de History Log") << "over a history log the area stays as it is";

  // A changed text: Cancel keeps the edits and the file.
  QTest::keyClicks(editor()->field(), "edited ");
  clickRow(3);
  // The typed text makes the editor's page differ from its file, so asking for another page first
  // brings the question about saving. Cancel is queued here, and the editor has to stay on a.html
  // with the typed text in place.
  t.dialogs.answer(DialogButton::Cancel);
  click(c().ViewCodeButton);
  EXPECT_EQ(t.dialogs.lastMessage(), "Do you want to save the changes to \"a.html\"?");
  EXPECT_EQ(editor()->file(), site.web + "a.html");
  EXPECT_EQ(editor()->field()->pageText(), "edited the right page");
  // Don't Save: the next page replaces it, and nothing was written.
  t.dialogs.answer(DialogButton::Third);
  click(c().ViewCodeButton);
  EXPECT_EQ(editor()->file(), site.web + "b.html");
  EXPECT_EQ(Site::read(site.web + "a.html"), "the right page");

  // A row that would lead out of the folders finds nothing.
  clickRow(4);
  click(c().ViewCodeButton);
  EXPECT_EQ(t.dialogs.lastMessage(), "File not found.");
  EXPECT_EQ(editor()->file(), site.web + "b.html");
  editor()->close();
}

// A run that ends while the user reads a row's code in the field expanded
// over the window gives the window its controls back with the log.
TEST_F(LogViewsTest, ARunEndingUnderTheExpandedCodeFieldBringsTheControlsBack) {
  site.file("Sites/MySite/index.html", "<html>\n<body>\n<p>one</p>\n</body>\n</html>\n");
  site.file("Sites/MySite/two.html", "<html>\n<body>\n<p>two</p>\n</body>\n</html>\n");
  runWholeWebFolder(RunFunction::Optimize);
  ASSERT_GT(rows().size(), 1u);
  // The next run is at work...
  ASSERT_TRUE(t.jobs.start({.name = "processing run",
                            .work =
                                [this](JobRunner::JobContext& job) {
                                  // The job is queued by start() and its work runs at runNext()
                                  // further down. What the test does in between therefore happens
                                  // while a job counts as running.
                                  RunInput in = testing::webFolderRun(site, RunFunction::Optimize);
                                  in.webFolders = {{t.state.WebFolderName, site.web}};
                                  // The run is given the address of this object, so it has to live
                                  // until run() returns; both are locals of the same call. The two
                                  // null entries are the functions this run does not use.
                                  OptimizeCall optimize;
                                  trimora::Run run(job.settings, in, job.observer, t.dialogs,
                                                   {&optimize, nullptr, nullptr});
                                  run.run();
                                },
                            .observer = &window->observer()}));
  // ...while the user views a row's code and expands the field.
  const std::vector<std::string> labels = column(0);
  const auto row = std::find(labels.begin(), labels.end(), "MySite/index.html") - labels.begin();
  ASSERT_LT(static_cast<std::size_t>(row), labels.size());
  clickRow(static_cast<int>(row));
  click(c().ViewCodeButton);
  ASSERT_TRUE(c().CodeField->isVisible());
  QTest::mouseClick(c().Triangle, Qt::LeftButton);
  // The controls have to be hidden first, or finding them visible after the run would prove
  // nothing.
  ASSERT_TRUE(window->lowerPartHidden());
  EXPECT_FALSE(c().SelectButton->isVisible());

  t.jobs.runNext();
  settle();
  EXPECT_TRUE(c().LogList->isVisible());
  EXPECT_FALSE(c().CodeField->isVisible());
  EXPECT_FALSE(window->lowerPartHidden());
  EXPECT_FALSE(c().Triangle->isChecked());
  // The controls are of different classes, and a braced list in a range-for needs a single type;
  // the casts give it QWidget*.
  for (QWidget* w : {static_cast<QWidget*>(c().SelectButton), static_cast<QWidget*>(c().StopProcessButton),
                     static_cast<QWidget*>(c().HideButton), static_cast<QWidget*>(c().HistoryLogButton),
                     static_cast<QWidget*>(c().PrefButton), static_cast<QWidget*>(c().FunctionButton),
                     static_cast<QWidget*>(c().CurrentWebFolderMenu)})
    EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
  EXPECT_TRUE(c().SelectButton->isEnabled());
  EXPECT_TRUE(c().PrefButton->isEnabled());
}

// A page handed over by a second start while the user reads a row's code
// in the expanded field: the run's rows come back in the log list, and the
// controls with it.
TEST_F(LogViewsTest, APageHandedOverUnderTheExpandedCodeFieldIsLoggedInTheList) {
  site.file("Sites/MySite/index.html", "<html>\n<body>\n<p>one</p>\n</body>\n</html>\n");
  site.file("Sites/MySite/two.html", "<html>\n<body>\n<p>two</p>\n</body>\n</html>\n");
  runWholeWebFolder(RunFunction::Optimize);
  ASSERT_GT(rows().size(), 1u);
  clickRow(0);
  click(c().ViewCodeButton);
  ASSERT_TRUE(c().CodeField->isVisible());
  QTest::mouseClick(c().Triangle, Qt::LeftButton);
  ASSERT_TRUE(window->lowerPartHidden());

  window->part<DropPart>()->IconDroppedFiles({site.web + "two.html"});
  // The handed-over page starts exactly one job, and nothing runs until runNext() is called.
  ASSERT_EQ(t.jobs.started, std::vector<std::string>{"processing run"});
  t.jobs.runNext();
  settle();
  EXPECT_TRUE(c().LogList->isVisible());
  EXPECT_FALSE(c().CodeField->isVisible());
  EXPECT_FALSE(c().Triangle->isVisible());
  EXPECT_FALSE(window->lowerPartHidden());
  // The new run's row stands first, so the rows of the earlier run are no longer above it.
  EXPECT_EQ(column(0).front(), "MySite/two.html");
  EXPECT_TRUE(c().SelectButton->isVisible());
}

TEST_F(LogViewsTest, FindAndFindNextInTheCodeField) {
  showCode("xabcabc");
  t.actions.refresh();
  EXPECT_FALSE(action("EditFindNext")->isEnabled());
  trigger("EditFind");
  FindWindow* find = window->part<FindPart>()->findWindow();
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->windowTitle(), "Find String");
  auto* field = find->findChild<QLineEdit*>("FindText");
  auto* findButton = find->findChild<QPushButton*>("FindButton");
  EXPECT_FALSE(findButton->isEnabled()) << "nothing to find yet";
  EXPECT_EQ(field->maxLength(), 255);
  QTest::keyClicks(field, "ABC");
  EXPECT_TRUE(findButton->isEnabled());
  QTest::mouseClick(findButton, Qt::LeftButton);
  // The search ignores case: "ABC" finds "abc" at 1 to 4 in "xabcabc", and Find Next finds it
  // again at 4 to 7. A third search finds nothing, leaves that selection as it is and turns Find
  // Next off.
  EXPECT_EQ(codeSelection(), std::make_pair(1, 4));
  trigger("EditFindNext");
  EXPECT_EQ(codeSelection(), std::make_pair(4, 7));
  trigger("EditFindNext");
  EXPECT_EQ(t.dialogs.lastMessage(), "No more occurrences of \"ABC\" were found.");
  EXPECT_EQ(codeSelection(), std::make_pair(4, 7));
  t.actions.refresh();
  EXPECT_FALSE(action("EditFindNext")->isEnabled());

  // Overlapping hits; other text in the field starts the search afresh.
  showCode("aaa");
  trigger("EditFind");
  find = window->part<FindPart>()->findWindow();
  field = find->findChild<QLineEdit*>("FindText");
  EXPECT_EQ(field->text(), "ABC") << "the text typed last";
  EXPECT_EQ(field->selectedText(), "ABC");
  field->setText("aa");
  QTest::mouseClick(find->findChild<QPushButton*>("FindButton"), Qt::LeftButton);
  trigger("EditFindNext");
  // The first hit of "aa" in "aaa" is 0 to 2. The next search begins one character after the start
  // of that hit and so finds 1 to 3; beginning at its end, position 2, it would find nothing.
  EXPECT_EQ(codeSelection(), std::make_pair(1, 3));
  showCode("aa aa");
  t.actions.refresh();
  EXPECT_FALSE(action("EditFindNext")->isEnabled());

  trigger("EditFind");
  find = window->part<FindPart>()->findWindow();
  find->findChild<QLineEdit*>("FindText")->setText("zz");
  QTest::mouseClick(find->findChild<QPushButton*>("FindButton"), Qt::LeftButton);
  // A first search without a hit has its own wording, different from the message for having run
  // out of occurrences.
  EXPECT_EQ(t.dialogs.lastMessage(), "\"zz\" not found.");
}

TEST_F(LogViewsTest, SelectAllTakesTheFileRowsOrTheWholeCode) {
  window->part<LogListPart>()->appendRows(
      {{{"- Aborted by user", "", ""}, ""},
       {{"MySite/a.html", "  1200", " 12"}, ""},
       {{"MySite/b.css", "   340", " 8"}, ""},
       {{" ", "", ""}, ""},
       {{"Original Total Size (Web Files): 5000   Total Bytes Saved & Percentage Saved: ", "1540", "31"}, ""}});
  trigger("EditSelectAll");
  std::vector<int> selected;
  for (const QModelIndex& i : c().LogList->selectionModel()->selectedRows()) selected.push_back(i.row());
  // The selection model promises no order for its rows, so they are sorted before the comparison.
  // The heading, the blank row and the totals are left out, which leaves 1 and 2.
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(selected, (std::vector<int>{1, 2}));
  EXPECT_EQ(window->state().LogItem, "MySite/a.html\nMySite/b.css");
  EXPECT_FALSE(c().ViewButton->isEnabled()) << "two rows";

  showCode("<p>all of it</p>");
  trigger("EditSelectAll");
  // The text has 3 + 9 + 4 = 16 characters, so 0 to 16 is all of it.
  EXPECT_EQ(codeSelection(), std::make_pair(0, 16));
  window->setCodeFieldText("SYNCHRONIZE DUPLICATE WEB FOLDER LOG  x", CodeFieldKind::UpdateLog);
  t.actions.refresh();
  EXPECT_FALSE(action("EditSelectAll")->isEnabled());
}

TEST_F(LogViewsTest, OpenHistoryLogWithTheTextEditor) {
  const std::string log = site.file("config/Trimora/Trimora Logs/TagCheckerLog", fixtureLog("TagCheckerLog"));
  function(1);
  t.actions.refresh();
  EXPECT_EQ(action("FileOpenLogwithTextEdit")->text(), "Open History Log with &Text Editor");
  // A notice that was closed may still be a child of the window, so only a visible one counts as
  // shown.
  const auto shownNotice = [&]() -> TextEditLogWindow* {
    for (auto* w : window->findChildren<TextEditLogWindow*>())
      if (w->isVisible()) return w;
    return nullptr;
  };
  const auto notice = [&] {
    trigger("FileOpenLogwithTextEdit");
    return shownNotice();
  };
  TextEditLogWindow* box = notice();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->findChild<QLabel*>("StaticText2")->text(),
            "Each function has its own log, so there are three of them.\n"
            "At present the Tag Checker Log will be opened.");
  // Ticked, then Cancel: nothing opens, but the notice is off from now on.
  QTest::mouseClick(box->findChild<QCheckBox*>("DontShowMsg1"), Qt::LeftButton);
  QTest::mouseClick(box->findChild<QPushButton*>("CancelTextEditLog"), Qt::LeftButton);
  settle();
  // Cancel stops the log from being opened, but the ticked box is stored all the same, so the next
  // command shows no notice and opens the log at once.
  EXPECT_TRUE(t.desktop.openedAsText.empty());
  EXPECT_EQ(t.state.AppPrefs.readItem("Dialog Preferences", "DontShowTextEditLogMsg"), "true");
  trigger("FileOpenLogwithTextEdit");
  EXPECT_EQ(shownNotice(), nullptr);
  // As text, whatever its name says: the log has no extension.
  EXPECT_EQ(t.desktop.openedAsText, std::vector<std::string>{log});
  EXPECT_TRUE(t.desktop.opened.empty());
  // No editor to be found: said so.
  t.desktop.textEditorFound = false;
  trigger("FileOpenLogwithTextEdit");
  EXPECT_EQ(t.dialogs.lastMessage(),
            "Could not activate your text editor. It could help if you launch your text editor first.");
  t.desktop.textEditorFound = true;

  // With the notice back, OK opens the log; a function without one is told.
  window->state().DontShowTextEditLogMsg = false;
  function(2);
  box = notice();
  QTest::mouseClick(box->findChild<QPushButton*>("OKTextEditLog"), Qt::LeftButton);
  settle();
  EXPECT_EQ(t.dialogs.lastMessage(), "Could not find the file \"LinkCheckerLog\".");
  // The two entries are the open after the notice was turned off and the attempt with no editor
  // found, which is recorded as well. The link checker has no log file in this test, so pressing
  // OK adds none.
  EXPECT_EQ(t.desktop.openedAsText.size(), 2u);
}

}  // namespace
}  // namespace trimora::ui
