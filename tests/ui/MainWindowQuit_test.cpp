// Closing the main window and quitting: the busy question, the wait for a
// job that really ends, the preferences file written after it, the unsaved
// options question, the close box, and a quit or stop in the middle of a
// Synchronize.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <atomic>
#include <latch>
#include <memory>
#include <optional>
#include <thread>

#include <sys/stat.h>

#include "app/Startup.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "support/TestHttpServer.h"
#include "ui/HurriedUser.h"
#include "ui/ListingHold.h"
#include "ui/TestServices.h"
#include "ui/app/QtDialogs.h"
#include "ui/app/QtJobRunner.h"
#include "ui/guidance/UpdateChecker.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OpenDocumentsPart.h"
#include "ui/main/PreferencesPart.h"
#include "ui/main/QuitPart.h"
#include "ui/main/StartupPart.h"
#include "ui/main/WebFolderMenuAccess.h"
#include "ui/main/WebFolderMenuPart.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {

namespace {

// A window with the real job runner and a preferences file on disk; its
// start-up has run on a first-run configuration (no job).
class QuitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = home.path() + "Trimora/";
    ASSERT_TRUE(platform::makeDirectories(folder, 0700));
    ASSERT_EQ(state.AppPrefs.load(folder, "Trimora Preferences"), PrefFileItem::Load::Created);
    window = std::make_unique<MainWindow>(services);
    window->open();
    window->part<StartupPart>()->startUp();
    quitPart().setExit([this](int code) { exitCode = code; });
  }
  void TearDown() override { window.reset(); }
  QuitPart& quitPart() { return *window->part<QuitPart>(); }
  std::string fileText() const {
    std::string text;
    platform::readFile(folder + "Trimora Preferences", text);
    return text;
  }

  struct App {
    App() { testApp(); }  // before the menu items
  } app;
  platform::TempFolder home;
  std::string folder;
  AppState state;
  Settings settings = Settings::defaults();
  ScriptedDialogs dialogs;
  ScriptedFilePicker files;
  RecordingDesktop desktop;
  QtJobRunner jobs{settings, state};
  Actions actions{jobs};
  FakePageViewMaker pageViews;
  UiServices services{state, settings, dialogs, files, desktop, jobs, actions, pageViews};
  std::unique_ptr<MainWindow> window;
  std::optional<int> exitCode;
};

}  // namespace

TEST_F(QuitTest, QuitDuringAJobWaitsForItsRealEnd) {
  std::latch stopSeen(1);
  std::latch release(1);
  std::atomic<bool> ended = false;
  ASSERT_TRUE(jobs.start({.name = "held",
                          .work =
                              [&](JobRunner::JobContext& c) {
                                while (!c.stop.stop_requested()) std::this_thread::yield();
                                stopSeen.count_down();
                                release.wait();  // still writing
                                ended = true;
                              },
                          .observer = &window->observer()}));
  window->show();

  // "Don't Quit": the job goes on and the program keeps running.
  dialogs.answer(DialogButton::Cancel);
  actions.action("FileQuit")->trigger();
  EXPECT_EQ(dialogs.lastMessage(), "Do you really want to quit while the program is busy?");
  EXPECT_FALSE(exitCode);
  EXPECT_FALSE(state.isQuitting);
  EXPECT_TRUE(jobs.busy());
  EXPECT_TRUE(window->isVisible());

  // "Quit": the job is asked to stop, and nothing ends before it has.
  const std::string before = fileText();
  dialogs.answer(DialogButton::Action);
  actions.action("FileQuit")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return stopSeen.try_wait(); }, 5000));
  QTest::qWait(50);
  EXPECT_FALSE(exitCode);
  EXPECT_EQ(fileText(), before);
  EXPECT_TRUE(quitPart().waitingForJob());

  release.count_down();
  ASSERT_TRUE(QTest::qWaitFor([&] { return exitCode.has_value(); }, 5000));
  EXPECT_TRUE(ended);
  EXPECT_EQ(*exitCode, 0);
  EXPECT_NE(fileText().find("WindowHeight="), std::string::npos);
  EXPECT_EQ(dialogs.count(), 2u);  // no further question
}

// Items handed over by a later start (which was told they were taken) and
// waiting for a run: the quit names them, as lost if it goes on, and Don't
// Quit keeps them and the program; with a job at work its own question
// names them. A logout quits without asking.
TEST_F(QuitTest, QuitNamesTheHandedOverItemsItWouldLeave) {
  const std::vector<std::string> items = {home.path() + "a.html", home.path() + "b.html"};
  PrefsWindow& prefs = window->part<PreferencesPart>()->prefs();
  prefs.showPrefs();  // the run waits for it
  window->part<OpenDocumentsPart>()->open(items, true);

  const std::string named = "2 items handed to Trimora wait and will not be handled: " + items[0] + ", " +
                            items[1] + ".";
  dialogs.answer(DialogButton::Cancel);
  actions.action("FileQuit")->trigger();
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.lastMessage(), "Do you really want to quit before the items handed to Trimora are handled?");
  EXPECT_EQ(dialogs.shown().back().explanation, named);
  EXPECT_EQ(dialogs.shown().back().returnButton, DialogButton::Action);
  EXPECT_EQ(dialogs.shown().back().escapeButton, DialogButton::Cancel);
  EXPECT_FALSE(exitCode);
  EXPECT_FALSE(state.isQuitting);
  EXPECT_EQ(window->part<OpenDocumentsPart>()->waitingItems(), items);

  // With a job at work, its question names them.
  prefs.showPrefs();
  std::latch release(1);
  ASSERT_TRUE(jobs.start({.name = "held",
                          .work = [&](JobRunner::JobContext&) { release.wait(); },
                          .observer = &window->observer()}));
  dialogs.answer(DialogButton::Cancel);
  actions.action("FileQuit")->trigger();
  EXPECT_EQ(dialogs.lastMessage(), "Do you really want to quit while the program is busy?");
  EXPECT_EQ(dialogs.shown().back().explanation, named);
  release.count_down();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !jobs.busy(); }, 5000));

  prefs.showPrefs();
  quitPart().quit(false);  // a logout: nothing asked
  EXPECT_EQ(dialogs.count(), 2u);
  ASSERT_TRUE(exitCode);
}

TEST_F(QuitTest, QuitWithoutAJobAsksNothingAndWritesTheKeys) {
  window->hide();
  settings.set("ShowAdvancedControls", true);
  actions.action("FileQuit")->trigger();
  ASSERT_TRUE(exitCode);
  EXPECT_EQ(dialogs.count(), 0u);
  const std::string text = fileText();
  EXPECT_NE(text.find("WindowWidth="), std::string::npos);
  EXPECT_NE(text.find("ShowAdvancedPrefs=true"), std::string::npos);  // the window's options
  EXPECT_NE(text.find("Cable/ADSL/VDSL/T1/T3=true"), std::string::npos);
}

TEST_F(QuitTest, TheUpdateServerIsStoredAndAskedAfterARestart) {
  testing::TestHttpServer server;
  server.setReply("/updates/zedod.htm",
                  {testing::TestHttpServer::replyWithBody(
                      "<meta X-ZEDOD-OBJECT=Trimora+OSX X-ZEDOD-AUTHOR=Velmark+Software "
                      "X-ZEDOD-VERSION=00513.009000>")});
  const std::string stored = "http://" + server.host() + "/updates";
  // Nothing stored yet: the default goes into the file, where it can be changed.
  EXPECT_EQ(settings.getText("UpdateServer"), "https://www.velmarksoftware.com");
  settings.set("UpdateServer", stored);
  actions.action("FileQuit")->trigger();
  ASSERT_TRUE(exitCode);
  EXPECT_NE(fileText().find("\nUpdateServer=" + stored + "\n"), std::string::npos);

  // The next start reads it, and the check asks that server.
  AppState again;
  ASSERT_EQ(runStartup(folder, folder + "data/", again, dialogs), StartupOutcome::Run);
  Settings live = Settings::defaults();
  live.load(again.AppPrefs);
  EXPECT_EQ(live.getText("UpdateServer"), stored);
  UpdateChecker checker(live, dialogs, desktop);
  std::optional<update::Outcome> ended;
  QObject::connect(&checker, &UpdateChecker::checkEnded, [&](update::Outcome o) { ended = o; });
  checker.checkForUpdate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 10000));
  EXPECT_EQ(*ended, update::Outcome::Latest);
  EXPECT_EQ(server.hits("/updates/zedod.htm"), 1);
  EXPECT_EQ(dialogs.lastMessage(), "You have the latest version of Trimora.");
}

TEST_F(QuitTest, AMenuOfUnreadableRowsKeepsTheStoredList) {
  // A stored row whose folder cannot be located shows as the error row.
  const std::string stored = "gone   |   no/absolute/path/\t";
  state.AppPrefs.writeItemString("General Preferences", "Web Folder Paths", stored);
  window->part<WebFolderMenuPart>()->opened();
  ASSERT_EQ(window->controls().CurrentWebFolderMenu->count(), 1);
  actions.action("FileQuit")->trigger();
  ASSERT_TRUE(exitCode);
  EXPECT_NE(fileText().find("Web Folder Paths=" + stored + "\n"), std::string::npos);
}

TEST_F(QuitTest, ChangedOptionsAreOfferedForSaving) {
  PrefsWindow& prefs = window->part<PreferencesPart>()->prefs();
  prefs.showPrefs();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prefs.isVisible(); }));
  settings.set("LiveScroll", !settings.getBool("LiveScroll"));
  const bool changed = settings.getBool("LiveScroll");
  dialogs.answer(DialogButton::Action);  // Save
  actions.action("FileQuit")->trigger();
  EXPECT_EQ(dialogs.lastMessage(), "Do you want to save your settings in Preferences?");
  ASSERT_TRUE(exitCode);
  EXPECT_FALSE(prefs.isVisible());
  EXPECT_NE(fileText().find(std::string("Live-scroll listings=") + (changed ? "true" : "false")),
            std::string::npos);
}

TEST_F(QuitTest, ALetterCaseChangeCountsAndDontSaveRestoresIt) {
  settings.set("AnalyticsCode", std::string("<script>Track()</script>"));
  PrefsWindow& prefs = window->part<PreferencesPart>()->prefs();
  prefs.showPrefs();
  settings.set("AnalyticsCode", std::string("<script>track()</script>"));
  dialogs.answer(DialogButton::Cancel);  // Don't Save
  actions.action("FileQuit")->trigger();
  EXPECT_EQ(dialogs.lastMessage(), "Do you want to save your settings in Preferences?");
  EXPECT_EQ(settings.getText("AnalyticsCode"), "<script>Track()</script>");
  EXPECT_TRUE(exitCode);
}

TEST_F(QuitTest, UnchangedOptionsAskNothing) {
  PrefsWindow& prefs = window->part<PreferencesPart>()->prefs();
  prefs.showPrefs();
  actions.action("FileQuit")->trigger();
  EXPECT_EQ(dialogs.count(), 0u);
  EXPECT_TRUE(exitCode);
}

TEST_F(QuitTest, CloseHidesWhileAWindowThatLeadsBackIsOpenElseQuits) {
  window->show();
  QWidget other;
  new QVBoxLayout(&other);
  actions.addMainMenuBar(&other);
  other.show();
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(state.MainWindowClosed);
  EXPECT_FALSE(exitCode);

  // A window without the way back does not count.
  other.hide();
  QWidget bare;
  bare.show();
  window->show();
  window->close();
  EXPECT_TRUE(exitCode);
  EXPECT_NE(fileText().find("WindowHeight="), std::string::npos);
}

// The program's main window goes at the end of main while it is still the
// active window: QWidget's destructor hides it, the focus leaves it and the
// menus are refreshed, after the window's own members have gone. That
// refresh must reach the window no more.
TEST_F(QuitTest, AWindowTakenApartWhileActiveIsNotReachedByTheMenus) {
  window->show();
  QApplication::setActiveWindow(window.get());
  window->findChild<QPushButton*>("SelectButton")->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 2000));
  int refreshed = 0;
  int reached = 0;
  QObject::connect(&actions, &Actions::applied, &actions, [&] { ++refreshed; });
  QObject::connect(&actions, &Actions::applied, window.get(), [&] { ++reached; });
  window.reset();
  EXPECT_GT(refreshed, 0);
  EXPECT_EQ(reached, 0);
}

TEST_F(QuitTest, AFailedSaveIsReported) {
  ASSERT_TRUE(platform::removeTree(folder));
  actions.action("FileQuit")->trigger();
  ASSERT_TRUE(exitCode);
  EXPECT_EQ(*exitCode, 1);
  EXPECT_EQ(dialogs.lastMessage(), std::string(PrefFileItem::kWriteStringError));
}

}  // namespace trimora::ui

namespace trimora::ui {

namespace {

constexpr const char* kFollowUp =
    "The log shows files which need to be optimized yet. Do you want to optimize them now?";

// A web folder with its duplicate and a page new since, the main window
// with the real job runner and dialogs, and a hurried user: a Synchronize
// that will offer to optimize the new page.
struct SyncWorld : TestServicesWith<QtDialogs, QtJobRunner> {
  explicit SyncWorld(Hurry key) : user(key) {
    root = tmp.path();
    web = root + "Sites/A/";
    output = root + "Rerozovar Output/";
    for (const std::string& f : {web + "index.html", web + "zz/a.html", output + "A/index.html",
                                 output + "A/zz/a.html"})
      write(f, "<p>page</p>\n");
    write(web + "new.html", "<p>new</p>\n");
    const std::string prefs = root + "config/Trimora/";
    EXPECT_TRUE(platform::makeDirectories(prefs, 0700));
    EXPECT_EQ(state.AppPrefs.load(prefs, "Trimora Preferences"), PrefFileItem::Load::Created);
    state.RerozovarOutputPath = output;
    window = std::make_unique<MainWindow>(services);
    window->open();
    window->part<StartupPart>()->startUp();  // no web folder yet: no job
    webfolders::WebFolderMenu menu;
    menu.add(web);
    menu.select(0);
    applyWebFolderMenu(*window, menu);
    window->part<QuitPart>()->setExit([this](int) {
      ++exits;
      written = fileIdentity();
    });
    QObject::connect(&jobs, &JobRunner::busyChanged, [this](bool busy) { starts += busy; });
    window->show();
  }
  ~SyncWorld() { window.reset(); }
  static void write(const std::string& path, const std::string& text) {
    EXPECT_TRUE(platform::makeDirectories(platform::parentPath(path)));
    EXPECT_TRUE(platform::writeFileAtomic(path, text));
  }
  // Each save of the preferences file puts a new file in its place.
  std::pair<ino_t, std::string> fileIdentity() const {
    struct stat st {};
    std::string text;
    (void)platform::readFile(state.AppPrefs.path(), text);
    return {::stat(state.AppPrefs.path().c_str(), &st) == 0 ? st.st_ino : 0, text};
  }

  platform::TempFolder tmp;
  std::string root, web, output;
  std::unique_ptr<MainWindow> window;
  HurriedUser user;
  int exits = 0;
  int starts = 0;
  std::pair<ino_t, std::string> written;
};

}  // namespace

// A stop or a quit asked while a Synchronize still walks ends it without
// its follow-up: no question, no optimize run; a quit ends the program
// only once the job has ended, with one save of the preferences file. A
// quit refused (Escape or the close box on the busy question) leaves the
// job to its ordinary end, question included.
TEST(QuitDuringASynchronize, NoFollowUpAndTheProgramEndsAfterTheJob) {
  enum class Ask { QuitCommand, MainWindowCloseBox, Stop };
  struct Case {
    const char* name;
    Ask ask;
    Hurry key;
    bool ends;
    bool followUp;
  };
  const Case cases[] = {
      {"Quit, Return", Ask::QuitCommand, Hurry::Return, true, false},
      {"the main window's close box, Return", Ask::MainWindowCloseBox, Hurry::Return, true, false},
      {"Quit, Escape", Ask::QuitCommand, Hurry::Escape, false, true},
      {"Quit, the question's close box", Ask::QuitCommand, Hurry::CloseBox, false, true},
      {"Stop", Ask::Stop, Hurry::Return, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyncWorld w(c.key);
    ListingHold hold(w.web + "zz/a.html");  // pass 1, after the new page
    w.actions.action("ExtraSynchronizeDuplicateWebFolder")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold.reached(); }, 5000));
    const auto before = w.fileIdentity();
    switch (c.ask) {
      case Ask::QuitCommand: w.actions.action("FileQuit")->trigger(); break;
      case Ask::MainWindowCloseBox: w.window->close(); break;
      case Ask::Stop: w.window->controls().StopProcessButton->click(); break;
    }
    if (c.ask != Ask::Stop) {
      EXPECT_TRUE(w.user.saw("Do you really want to quit while the program is busy?"));
    }
    QTest::qWait(50);
    EXPECT_EQ(w.exits, 0) << "not before the job has ended";
    EXPECT_EQ(w.fileIdentity(), before);

    hold.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.jobs.busy(); }, 5000));
    QTest::qWait(100);  // whatever the job's end would still start
    EXPECT_EQ(w.user.saw(kFollowUp), c.followUp) << w.user.seen.join(" | ").toStdString();
    EXPECT_EQ(w.starts, 1) << "no optimize run";
    EXPECT_FALSE(w.jobs.busy());
    EXPECT_EQ(w.exits, c.ends ? 1 : 0);
    if (c.ends) {
      EXPECT_NE(w.written.second.find("WindowHeight="), std::string::npos);
      EXPECT_EQ(w.fileIdentity(), w.written) << "written once, at the end";
    } else {
      EXPECT_EQ(w.fileIdentity(), before);
    }
  }
}

}  // namespace trimora::ui
