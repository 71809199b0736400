// The main window's start-up on real widgets: the stored keys it applies,
// the first run handed to the wizard, the duplicate built before work can
// start.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <memory>
#include <thread>

#include "app/MainPrefs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "ui/TestServices.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/ScreenFit.h"
#include "ui/app/SingleInstance.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OpenDocumentsPart.h"
#include "ui/main/PreferencesPart.h"
#include "ui/preferences/PrefsWindow.h"
#include "ui/main/QuitPart.h"
#include "ui/main/StartupPart.h"

namespace trimora::ui {

namespace {

class RecordingWizard : public FirstRunWizard {
 public:
  void showWizard() override { ++shown; }
  int shown = 0;
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.state.preferencesFolder = home.path() + "config/Trimora/";
    ASSERT_TRUE(platform::makeDirectories(t.state.preferencesFolder, 0700));
  }
  void general(const std::string& keys, const std::string& more = "") {
    t.state.AppPrefs.PrefText = std::string(PrefFileItem::kHeader) +
                                "\n \n[General Preferences]\n" + keys + more;
  }
  // A web folder with one page and an output folder beside it.
  void siteFolders() {
    site = home.path() + "site/";
    output = home.path() + "Rerozovar Output/";
    ASSERT_TRUE(platform::makeDirectories(site, 0755));
    ASSERT_TRUE(platform::makeDirectories(output, 0755));
    ASSERT_TRUE(platform::writeFileAtomic(site + "index.html", "<p>hi</p>\n"));
    t.state.thisWebFolderPath = site;
    t.state.WebFolderName = "site";
    t.state.RerozovarOutputPath = output;
  }
  StartupPart& startUp() {
    window = std::make_unique<MainWindow>(t.services);
    window->open();
    StartupPart& part = *window->part<StartupPart>();
    part.setFirstRunWizard(&wizard);
    part.startUp([this] { ++done; });
    return part;
  }
  const MainWindowControls& c() const { return window->controls(); }

  TestServices t;
  platform::TempFolder home;
  std::string site, output;
  RecordingWizard wizard;
  std::unique_ptr<MainWindow> window;
  int done = 0;
};

}  // namespace

TEST_F(StartupTest, FirstRunHandsOverToTheWizard) {
  general("");
  startUp();
  EXPECT_EQ(wizard.shown, 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(t.state.WelcomeVisible);
  EXPECT_FALSE(t.state.MainWindowVisible);
  EXPECT_TRUE(t.jobs.started.empty());
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(window->state().hasOpened);
}

TEST_F(StartupTest, StoredGeometryAndFunctionAreFitted) {
  siteFolders();
  general("WindowHeight=300\nWindowWidth=500\nWindowLeft=-20\nWindowTop=-5\n"
          "Rerozovar Log Column Width=80%, 15%, 5%\nUser Defined Function=7\n",
          "[Starting Up]\nRemember Current Function=true\n");
  startUp();
  EXPECT_EQ(window->controls().central->size(), QSize(670, 561));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(window->geometry())) << screen.width() << "x" << screen.height();
  EXPECT_EQ(t.state.ColumnWidths1, "82%,13%,5%");
  EXPECT_EQ(mainWindowKeys(*window).ColumnWidths1, "82%,13%,5%");  // written back so
  EXPECT_EQ(t.state.FunctionIndex, 0);
  EXPECT_EQ(c().FunctionButton->currentIndex(), 0);
}

TEST_F(StartupTest, AMainWindowStoredMaximizedOpensMaximized) {
  siteFolders();
  general("WindowHeight=600\nWindowWidth=700\nWindowLeft=10\nWindowTop=20\nWindowMaximized=true\n");
  startUp();
  EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
}

TEST(FitToScreens, BringsAWindowBackOntoAScreen) {
  const QList<QRect> two = {QRect(0, 0, 1000, 800), QRect(1000, 0, 1280, 1024)};
  struct Case {
    QRect wanted, fitted;
  } cases[] = {
      {QRect(100, 50, 670, 561), QRect(100, 50, 670, 561)},      // on screen: kept
      {QRect(5000, 3000, 670, 561), QRect(1610, 463, 670, 561)}, // off every screen
      {QRect(1200, 100, 2000, 2000), QRect(1000, 0, 1280, 1024)},  // larger than its screen
      {QRect(800, 100, 670, 561), QRect(1000, 100, 670, 561)},   // mostly on the second
  };
  for (const Case& c : cases) EXPECT_EQ(fitToScreens(c.wanted, two), c.fitted) << c.wanted.x();
}

TEST_F(StartupTest, ControlsAreOffWhileTheDuplicateIsBuilt) {
  siteFolders();
  general("");
  StartupPart& part = startUp();
  ASSERT_EQ(t.jobs.started, std::vector<std::string>{"duplicate"});
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(c().SelectButton->isEnabled());
  EXPECT_FALSE(part.hasStartedUp());
  EXPECT_EQ(done, 0);

  t.jobs.runNext();
  EXPECT_TRUE(platform::isRegularFile(output + "site/index.html"));
  // The duplicate job's "Finished" does not outlast the start-up.
  EXPECT_EQ(c().CurrentProcessString->text(), "");
  EXPECT_TRUE(c().SelectButton->isEnabled());
  // The keyboard starts on the default button, not on a control that the
  // duplicate job had switched off.
  EXPECT_EQ(window->focusWidget(), c().SelectButton);
  EXPECT_TRUE(part.hasStartedUp());
  EXPECT_EQ(done, 1);
  EXPECT_EQ(c().OutputPathString->text().toStdString(), output);
}

TEST_F(StartupTest, AMovedOutputFolderIsAskedForBeforeTheDuplicateIsBuilt) {
  siteFolders();
  platform::removeTree(output);  // the output folder was moved
  const std::string moved = home.path() + "disk/Rerozovar Output/";
  ASSERT_TRUE(platform::makeDirectories(moved));
  t.files.answer({moved});
  general("");
  StartupPart& part = startUp();
  EXPECT_EQ(t.dialogs.lastMessage().rfind("Could not find the Rerozovar Output folder.", 0), 0u);
  ASSERT_EQ(t.jobs.started, std::vector<std::string>{"duplicate"});
  t.jobs.runNext();
  EXPECT_TRUE(part.hasStartedUp());
  EXPECT_TRUE(platform::isRegularFile(moved + "site/index.html"));
  EXPECT_EQ(c().OutputPathString->text().toStdString(), moved);
}

TEST_F(StartupTest, ALostWebFolderLeavesTheMenuAndTheNextOneIsDuplicated) {
  siteFolders();
  const std::string other = home.path() + "other/";
  ASSERT_TRUE(platform::makeDirectories(other));
  ASSERT_TRUE(platform::writeFileAtomic(other + "index.html", "<p>other</p>\n"));
  general("Web Folder Paths=other   |   " + other + "\tsite   |   " + site +
          "\t\nCurrent Web Folder Index=1\n");
  platform::removeTree(site);  // the current web folder was moved
  startUp();
  EXPECT_EQ(t.dialogs.lastMessage(),
            "Trimora cannot find your current web folder. Maybe you have moved it or changed its "
            "name or path?");
  EXPECT_EQ(c().CurrentWebFolderMenu->count(), 1);
  EXPECT_EQ(t.state.thisWebFolderPath, other);
  ASSERT_EQ(t.jobs.started, std::vector<std::string>{"duplicate"});
  t.jobs.runNext();
  EXPECT_TRUE(platform::isRegularFile(output + "other/index.html"));
  EXPECT_EQ(done, 1);
}

TEST_F(StartupTest, AFolderWithoutRecordsGetsTheDefaults) {
  siteFolders();
  // The folder shown before left its exclusions and analytics code in the
  // live settings; this one has no records of its own.
  t.settings.set("ExcludedFolders", std::string("private\n"));
  t.settings.set("AnalyticsCode", std::string("<script>track()</script>"));
  t.state.prefStr = std::string("other") + '\f' + "private\t" + '\f' + "true" + '\v';
  general("");
  startUp();
  t.jobs.runNext();
  EXPECT_EQ(t.settings.getText("ExcludedFolders"), "");
  EXPECT_EQ(t.settings.getText("AnalyticsCode"), "");
}

TEST_F(StartupTest, UpdateCheckArmedOnlyWhenBothOptionsAreOn) {
  siteFolders();
  general("Cable/ADSL/VDSL/T1/T3=true\n", "[Starting Up]\nCheck for update of Trimora=true\n");
  int checks = 0;
  window = std::make_unique<MainWindow>(t.services);
  window->open();
  StartupPart& part = *window->part<StartupPart>();
  part.setUpdateCheckAtStartup([&] { ++checks; });
  part.startUp();
  QTest::qWait(150);
  EXPECT_EQ(checks, 0);  // not before the duplicate is there
  t.jobs.runNext();
  EXPECT_TRUE(QTest::qWaitFor([&] { return checks == 1; }, 2000));
}

}  // namespace trimora::ui

namespace trimora::ui {

// A page handed over while a run is at work is handled once the run has
// ended: the run's end uses up the run's own list, not the page.
TEST_F(StartupTest, APageHandedOverDuringARunIsHandledAfterIt) {
  siteFolders();
  ASSERT_TRUE(platform::writeFileAtomic(site + "about.html", "<p>about</p>\n"));
  t.state.LogPath = home.path() + "logs/";
  ASSERT_TRUE(platform::makeDirectories(t.state.LogPath, 0700));
  general("Web Folder Paths=site   |   " + site + "\t\nCurrent Web Folder Index=0\n");
  startUp();
  t.jobs.runNext();  // the start-up's duplicate
  ASSERT_TRUE(window->part<StartupPart>()->hasStartedUp());
  c().SelectWebFolder->setChecked(true);
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  ASSERT_EQ(t.jobs.started.size(), 2u);
  window->part<OpenDocumentsPart>()->open({site + "about.html"}, true);
  QTest::qWait(OpenDocumentsPart::kDelayMs + 100);
  EXPECT_EQ(t.jobs.started.size(), 2u) << "nothing starts beside the run";
  t.jobs.runNext();
  ASSERT_TRUE(QTest::qWaitFor([&] { return t.jobs.started.size() == 3; }, 3000));
  EXPECT_EQ(t.state.droppedItems, std::vector<std::string>{site + "about.html"});
  EXPECT_TRUE(c().SelectAFile->isChecked());
}

TEST_F(StartupTest, ASecondLaunchStartsOneRunOnAllItsPaths) {
  siteFolders();
  // A Latin-1 name, not UTF-8: it arrives byte for byte.
  const std::string about = "caf\xe9.html";
  ASSERT_TRUE(platform::writeFileAtomic(site + about, "<p>about</p>\n"));
  general("Web Folder Paths=site   |   " + site + "\t\nCurrent Web Folder Index=0\n");
  t.state.LogPath = home.path() + "logs/";
  ASSERT_TRUE(platform::makeDirectories(t.state.LogPath, 0700));
  startUp();
  t.jobs.runNext();  // the start-up's duplicate
  ASSERT_TRUE(window->part<StartupPart>()->hasStartedUp());

  const InstancePlaces places = instancePlaces(t.state.preferencesFolder, home.path());
  EXPECT_EQ(SingleInstance(places).start({}, false), SingleInstance::Start::NotRunning);
  SingleInstance first(places);
  ASSERT_EQ(first.start({}), SingleInstance::Start::First);
  ASSERT_TRUE(first.listening());
  auto* opened = window->part<OpenDocumentsPart>();
  QObject::connect(&first, &SingleInstance::opened, window.get(),
                   [opened](const std::vector<std::string>& paths) { opened->open(paths, true); });

  // The second launch, as its own process would, from another thread.
  bool handed = false;
  std::thread second([&] {
    SingleInstance launch(places);
    handed = launch.start({site + "index.html", site + about, site + "gone.html"}) ==
             SingleInstance::Start::HandedOver;
  });
  const bool ran = QTest::qWaitFor([&] { return t.jobs.started.size() == 2; }, 5000);
  second.join();
  ASSERT_TRUE(ran);
  EXPECT_TRUE(handed);
  EXPECT_EQ(t.jobs.started.back(), "processing run");
  // The path that names nothing is named, once, and left out of the run.
  EXPECT_EQ(t.state.droppedItems, (std::vector<std::string>{site + "index.html", site + about}));
  ASSERT_EQ(t.dialogs.count(), 1u);
  EXPECT_EQ(t.dialogs.lastMessage(), "Files that could not be found have been skipped.");
  EXPECT_NE(t.dialogs.shown().back().explanation.find("\n" + site + "gone.html"), std::string::npos)
      << t.dialogs.shown().back().explanation;
  QTest::qWait(OpenDocumentsPart::kDelayMs + 100);
  EXPECT_EQ(t.jobs.started.size(), 2u);  // one run, not one per file
  t.jobs.runNext();
  EXPECT_EQ(t.dialogs.count(), 1u) << "the run does not name it again";
}

// A later start brings the program to the front as the user left it but
// for being minimized: a maximized window stays maximized, and the
// preferences window that holds the run back comes over it with the keyboard.
TEST_F(StartupTest, ALaterStartBringsTheMinimizedProgramBack) {
  siteFolders();
  general("Web Folder Paths=site   |   " + site + "\t\nCurrent Web Folder Index=0\n");
  startUp();
  t.jobs.runNext();  // the start-up's duplicate
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  auto* opened = window->part<OpenDocumentsPart>();
  for (const Qt::WindowStates before : {Qt::WindowStates(Qt::WindowMinimized),
                                        Qt::WindowStates(Qt::WindowMinimized | Qt::WindowMaximized)}) {
    window->setWindowState(before);
    ASSERT_TRUE(window->isMinimized());
    opened->open({}, true);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(window->isMaximized(), bool(before & Qt::WindowMaximized));
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  window->setWindowState(Qt::WindowNoState);

  PrefsWindow& prefs = window->part<PreferencesPart>()->prefs();
  prefs.showPrefs();
  prefs.setWindowState(Qt::WindowMinimized);
  window->setWindowState(Qt::WindowMinimized);
  opened->open({}, true);
  EXPECT_FALSE(window->isMinimized());
  EXPECT_FALSE(prefs.isMinimized());
  EXPECT_TRUE(QTest::qWaitForWindowActive(&prefs));
  prefs.cancel();
}

}  // namespace trimora::ui
