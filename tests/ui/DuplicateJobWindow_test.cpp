// The duplicate-folder jobs in the main window, on the real job runner
// and the real dialogs: the "n of N" counters while a Refresh walks a site
// of a few hundred files, the file row and the log area a job uses, and a
// Refresh whose deletion failed followed by later start-ups.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "support/ListingFaults.h"
#include "ui/HurriedUser.h"
#include "ui/ListingHold.h"
#include "ui/TestServices.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/QtDialogs.h"
#include "ui/app/QtJobRunner.h"
#include "ui/main/MainWindow.h"
#include "ui/main/StartupPart.h"
#include "ui/main/WebFolderMenuAccess.h"

namespace trimora::ui {

namespace {

class DuplicateJobWindow : public ::testing::Test, protected TestServicesWith<QtDialogs, QtJobRunner> {
 protected:
  void SetUp() override {
    root = tmp.path();
    web = root + "Sites/A/";
    output = root + "Rerozovar Output/";
    ASSERT_TRUE(platform::makeDirectories(output));
    state.RerozovarOutputPath = output;
    state.preferencesFolder = root + "config/Trimora/";
    state.dataFolder = state.preferencesFolder;
    window = std::make_unique<MainWindow>(services);
    window->open();
    window->part<StartupPart>()->setUpdateCheckAtStartup([] {});
    window->show();
  }
  void TearDown() override { window.reset(); }

  void write(const std::string& path, const std::string& text = "source") {
    ASSERT_TRUE(platform::makeDirectories(platform::parentPath(path)));
    ASSERT_TRUE(platform::writeFileAtomic(path, text, platform::Durability::Unsynced));
  }
  static std::string read(const std::string& path) {
    std::string text;
    (void)platform::readFile(path, text);
    return text;
  }
  // The web folder in the menu, its duplicate built as at start-up.
  void startUp() {
    webfolders::WebFolderMenu menu;
    menu.add(web);
    menu.select(0);
    applyWebFolderMenu(*window, menu);
    window->part<StartupPart>()->startNormally();
    ASSERT_TRUE(jobEnded());
  }
  bool jobEnded() {
    return QTest::qWaitFor([&] { return !jobs.busy(); }, 10000);
  }
  const MainWindowControls& c() const { return window->controls(); }

  platform::TempFolder tmp;
  std::string root, web, output;
  std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(DuplicateJobWindow, ARefreshShowsHowFarItIsAndClearsTheCountersAtItsEnd) {
  constexpr int kPages = 300;
  for (int i = 0; i < kPages; ++i) write(web + "a" + std::to_string(1000 + i) + ".html");
  startUp();
  // A folder the duplicate lacks: the refresh is held where it first
  // reads its copy, with the pages before it copied.
  for (int i = 0; i < 5; ++i) write(web + "zz/b" + std::to_string(i) + ".html");
  const long items = kPages + 1 + 5;
  c().CurrentFileString->setText("a file of an earlier run");

  ListingHold hold(output + "A/zz/");
  actions.action("ExtraRefreshDuplicateWebFolder")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return hold.reached(); }, 10000));
  // Some count of the items handled so far (the display takes it now and
  // then), of the whole.
  long done = 0;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        done = c().FilesProcessingNumber->text().toLong();
        return done > 0 && c().FilesTotalNumber->text() == QString::number(items);
      },
      3000))
      << c().FilesProcessingNumber->text().toStdString() << " of "
      << c().FilesTotalNumber->text().toStdString();
  EXPECT_LE(done, kPages + 1);
  EXPECT_TRUE(c().van->isVisible());
  EXPECT_EQ(c().CurrentProcessString->text(), "Duplicating your original web folder");
  EXPECT_FALSE(c().CurrentFile->isVisible());
  EXPECT_FALSE(c().CurrentFileString->isVisible());
  EXPECT_EQ(c().ProgressBar1->maximum(), items);

  hold.release();
  ASSERT_TRUE(jobEnded());
  EXPECT_EQ(c().CurrentProcessString->text(), "Finished");
  EXPECT_EQ(c().FilesProcessingNumber->text(), "");
  EXPECT_EQ(c().FilesTotalNumber->text(), "");
  EXPECT_FALSE(c().van->isVisible());
  EXPECT_TRUE(c().CurrentFile->isVisible());
  EXPECT_EQ(c().CurrentFileString->text(), "");
  EXPECT_TRUE(platform::isRegularFile(output + "A/zz/b4.html"));
}

// A job that writes no event log shows the log list; the update log the
// field showed comes back with Show Refresh/Sync Log.
TEST_F(DuplicateJobWindow, ADuplicateJobShowsTheLogList) {
  write(web + "index.html");
  window->setCodeFieldText("REFRESH DUPLICATE WEB FOLDER LOG  earlier\n", CodeFieldKind::UpdateLog);
  c().CodeField->show();
  c().LogList->hide();
  startUp();
  EXPECT_FALSE(c().CodeField->isVisible());
  EXPECT_TRUE(c().LogList->isVisible());
  EXPECT_TRUE(platform::isRegularFile(output + "A/index.html"));
  actions.action("ExtraShowUpdateSyncLog")->trigger();
  EXPECT_TRUE(c().CodeField->toPlainText().startsWith("REFRESH DUPLICATE WEB FOLDER LOG  earlier"));
}

// A Refresh that could not delete a folder of the old duplicate, an
// optimize run since, then start-ups: the first while the folder still
// cannot be read (its alert answered by a hurried user), the next once it
// can. Nothing made since is lost.
TEST_F(DuplicateJobWindow, ARefreshWhoseDeletionFailedLosesNothingMadeSince) {
  for (const Hurry key : {Hurry::Escape, Hurry::CloseBox, Hurry::Return}) {
    SCOPED_TRACE(hurryName(key));
    ASSERT_TRUE(platform::removeTree(root + "Sites"));
    ASSERT_TRUE(platform::removeTree(output + "A"));
    for (const char* f : {"p0.html", "p1.html", "locked/a.html"}) write(web + f);
    startUp();
    HurriedUser user(key);
    testing::ListingFaults faults;
    faults.fail(output + "A/locked/");
    actions.action("ExtraRefreshDuplicateWebFolder")->trigger();
    ASSERT_TRUE(jobEnded());
    EXPECT_TRUE(c().CodeField->toPlainText().contains("Could not delete the old duplicate web folder."));
    write(output + "A/p0.html", "optimized");
    write(output + "A/locked/a.html", "optimized");

    startUp();
    EXPECT_EQ(user.seen, QStringList{"An error of type 13 occurred while duplicating your web folder."});
    faults.clear();
    startUp();
    EXPECT_EQ(read(output + "A/p0.html"), "optimized");
    EXPECT_EQ(read(output + "A/p1.html"), "source");
    EXPECT_EQ(read(output + "A/locked/a.html"), "optimized");
    EXPECT_FALSE(platform::exists(output + ".Trimora incomplete - A"));
  }
}

// Start-ups of a web folder that holds a folder the program cannot read,
// or one whose listing fails once unexpectedly: the first start-up says so
// and the event log names the unreadable folder; the next start-up has
// nothing to say, and completes the copy where it can.
TEST_F(DuplicateJobWindow, AStartUpSaysOnceWhatItCouldNotCopy) {
  struct Case {
    bool throws;
    QStringList first;
  } cases[] = {
      {false, {"An error of type 13 occurred while duplicating your web folder."}},
      {true, {"An unexpected error type P6 occurred.", "An unexpected error type P8 occurred."}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.throws ? "throws" : "unreadable");
    ASSERT_TRUE(platform::removeTree(root + "Sites"));
    ASSERT_TRUE(platform::removeTree(output + "A"));
    for (const char* f : {"a.html", "private/p.html", "z.html"}) write(web + f);
    window->setCodeFieldText(QString(), CodeFieldKind::UpdateLog);
    HurriedUser user(Hurry::Return);
    testing::ListingFaults faults;
    if (k.throws)
      platform::setListingFault([failing = web + "private/", seen = std::make_shared<int>(0)](
                                    const std::string& path) -> int {
        if (path == failing && ++*seen > 1) throw std::runtime_error("listing");
        return 0;
      });
    else
      faults.fail(web + "private/");
    startUp();
    EXPECT_EQ(user.seen, k.first);
    EXPECT_EQ(c().CodeField->toPlainText().contains("Could not read folder Sites/A/private/"), !k.throws);
    if (!k.throws) {
      // Under the duplication's own header, and the Hide button names that log.
      EXPECT_TRUE(c().CodeField->isVisible());
      EXPECT_TRUE(c().CodeField->toPlainText().startsWith("DUPLICATE WEB FOLDER LOG  "));
      EXPECT_EQ(c().HideButton->text(), "Hi&de Duplicate Log");
      EXPECT_TRUE(c().HideButton->isEnabled());
      QTest::mouseClick(c().HideButton, Qt::LeftButton);
      EXPECT_FALSE(c().CodeField->isVisible());
      EXPECT_TRUE(c().LogList->isVisible());
    }
    EXPECT_EQ(read(output + "A/z.html"), "source");
    user.seen.clear();
    if (k.throws) platform::setListingFault({});  // it passed: the next start-up completes the copy
    startUp();
    EXPECT_EQ(user.seen, QStringList{});
    EXPECT_EQ(platform::exists(output + "A/private/p.html"), k.throws);
  }
}

}  // namespace trimora::ui
