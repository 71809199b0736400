// A run that moves on to another web folder, and the facts the window's
// parts read: the current web folder, the job at work, the update check's
// wait. Each changes in the one place that keeps it before any part hears
// of it, so every part reads the new value whatever order the parts are
// told in.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "settings/WebFolderRecords.h"
#include "support/ScopedEnv.h"
#include "support/TestHttpServer.h"
#include "ui/TestServices.h"
#include "ui/guidance/UpdateChecker.h"
#include "ui/main/DropPart.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OpenDocumentsPart.h"
#include "ui/main/PreferencesPart.h"
#include "ui/main/StartupPart.h"
#include "ui/main/UpdatePart.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {

namespace {

const char* const kPage =
    "<html>\n<head>\n<title>t</title>\n</head>\n<body>\n<!-- comment -->\n<p>Hello</p>\n</body>\n</html>\n";

// Two web folders: Kestrel, current, keeps its comments and excludes its
// folder "sub"; Pelican has no records of its own (the defaults).
class WebFolderMovesTest : public ::testing::Test {
 protected:
  WebFolderMovesTest() : root(tmp.path()), home("HOME", root), config("XDG_CONFIG_HOME", root + ".config") {}
  // The order the window tells its parts in.
  virtual MainWindow::PartsOrder partsOrder() const { return MainWindow::PartsOrder::AsAdded; }

  void SetUp() override {
    for (const char* f : {"Kestrel/index.html", "Kestrel/sub/a.html", "Pelican/index.html", "Pelican/sub/y.html"}) {
      platform::makeDirectories(platform::parentPath(root + f));
      platform::writeFileAtomic(root + f, kPage);
    }
    output = root + "Rerozovar Output/";
    platform::makeDirectories(output);
    AppState& s = t.state;
    s.preferencesFolder = root + "config/";
    s.dataFolder = root + "data/";
    s.LogPath = s.dataFolder + "Trimora Logs/";
    platform::makeDirectories(s.LogPath);
    s.RerozovarOutputPath = output;
    s.thisWebFolderPath = root + "Kestrel/";
    s.WebFolderName = "Kestrel";
    s.AppPrefs.writeItemString("General Preferences", "Web Folder Paths",
                               "Kestrel   |   " + root + "Kestrel/\tPelican   |   " + root + "Pelican/\t");
    s.AppPrefs.writeItemString("General Preferences", "Current Web Folder Index", "0");
    Settings kestrel = Settings::defaults();
    kestrel.set("RemoveCommentsHTML", false);
    kestrel.set("ExcludedFolders", "sub\n");
    s.prefStr = WebFolderSettingsRecord::fromSettings(kestrel, "Kestrel").format() + kRecordEnd;
    s.pref3Str = WebFolderOptionsRecord::fromSettings(kestrel, "Kestrel").format() + kRecordEnd;
    kestrelRecords = s.prefStr + s.pref3Str;
    applyWebFolderRecords(t.settings, "Kestrel", s.prefStr, s.pref3Str);  // as the start-up does

    window = std::make_unique<MainWindow>(t.services);
    window->setPartsOrder(partsOrder());
    window->open();
    window->show();
    window->part<StartupPart>()->startUp();
    t.jobs.runNext();  // Kestrel's duplicate
    ASSERT_TRUE(window->part<StartupPart>()->hasStartedUp());
  }

  const MainWindowControls& c() const { return window->controls(); }
  PrefsWindow& prefs() const { return window->part<PreferencesPart>()->prefs(); }
  // A later start hands the page over; its run is run once it started.
  void handOver(const std::string& path) {
    window->part<OpenDocumentsPart>()->open({path}, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.jobs.busy(); }, 3000)) << path;
    t.jobs.runNext();
  }
  // The same without the hand-over's delay: the page dropped on the
  // program's icon.
  void dropOnIcon(const std::string& path) {
    window->part<DropPart>()->IconDroppedFiles({path});
    ASSERT_TRUE(t.jobs.busy()) << path;
    t.jobs.runNext();
  }
  std::string optimized(const std::string& file) const {
    std::string text;
    platform::readFile(output + file, text);
    return text;
  }
  std::string resultOf(const std::string& file) const {
    const LogListModel& rows = window->part<LogListPart>()->model();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows.cell(i, 0) == file) return rows.cell(i, 1);
    return "(no row)";
  }
  // What the current web folder's readers say: the menu, the state, the
  // live settings and the preferences window.
  void expectCurrent(const std::string& name, bool commentsRemoved, const std::string& excluded) const {
    EXPECT_TRUE(c().CurrentWebFolderMenu->currentText().startsWith(QString::fromStdString(name)));
    EXPECT_EQ(t.state.WebFolderName, name);
    EXPECT_EQ(t.state.thisWebFolderPath, root + name + "/");
    EXPECT_EQ(t.settings.getBool("RemoveCommentsHTML"), commentsRemoved);
    EXPECT_EQ(t.settings.getText("ExcludedFolders"), excluded);
    EXPECT_EQ(prefs().findChild<QLineEdit*>("CurrentSite2")->text().toStdString(), name);
    EXPECT_EQ(t.state.prefStr + t.state.pref3Str, kestrelRecords) << "the stored records stay";
  }

  platform::TempFolder tmp;
  std::string root;
  testing::ScopedEnv home, config;
  std::string output;
  std::string kestrelRecords;
  TestServices t;
  std::unique_ptr<MainWindow> window;
};

class PartsOrderTest : public WebFolderMovesTest,
                       public ::testing::WithParamInterface<MainWindow::PartsOrder> {
 protected:
  MainWindow::PartsOrder partsOrder() const override { return GetParam(); }
};

std::string orderName(const ::testing::TestParamInfo<MainWindow::PartsOrder>& info) {
  return info.param == MainWindow::PartsOrder::AsAdded ? "AsAdded" : "Reversed";
}

INSTANTIATE_TEST_SUITE_P(BothOrders, PartsOrderTest,
                         ::testing::Values(MainWindow::PartsOrder::AsAdded, MainWindow::PartsOrder::Reversed),
                         orderName);

}  // namespace

// Pages of Pelican handed over while Kestrel is current: every run works
// with Pelican's own options and exclusions, the first (which moves there)
// and the ones after it, and Preferences shows what they used.
TEST_F(WebFolderMovesTest, EveryRunUsesTheRecordsOfTheWebFolderItRunsIn) {
  handOver(root + "Pelican/index.html");
  EXPECT_EQ(optimized("Pelican/index.html").find("<!--"), std::string::npos);
  EXPECT_TRUE(c().CurrentWebFolderMenu->currentText().startsWith("Pelican"));

  handOver(root + "Pelican/index.html");  // Pelican current now
  EXPECT_EQ(optimized("Pelican/index.html").find("<!--"), std::string::npos);
  dropOnIcon(root + "Pelican/sub/y.html");
  EXPECT_NE(resultOf("Pelican/sub/y.html"), "(excluded)");
  EXPECT_EQ(optimized("Pelican/sub/y.html").find("<!--"), std::string::npos);

  QTest::mouseClick(c().PrefButton, Qt::LeftButton);
  ASSERT_TRUE(prefs().isVisible());
  EXPECT_TRUE(prefs().findChild<QCheckBox*>("RemoveCommentsHTML")->isChecked());
  EXPECT_EQ(prefs().findChild<QListWidget*>("ExcludedItems")->count(), 0);
  QTest::mouseClick(prefs().findChild<QPushButton*>("CancelPrefButton"), Qt::LeftButton);

  // Back in Kestrel, its own records again.
  dropOnIcon(root + "Kestrel/index.html");
  EXPECT_NE(optimized("Kestrel/index.html").find("<!-- comment -->"), std::string::npos);
  dropOnIcon(root + "Kestrel/sub/a.html");
  EXPECT_EQ(resultOf("Kestrel/sub/a.html"), "(excluded)");
}

// Each event changes one fact; the parts that read it read the new value,
// told in the order they were added or in the reverse.
TEST_P(PartsOrderTest, EveryPartReadsTheFactAnEventChanged) {
  UpdateChecker& updates = window->part<UpdatePart>()->checker();
  updates.options().retryDelay = std::chrono::milliseconds(20);
  t.settings.set("UpdateServer", "http://" + testing::TestHttpServer::closedHost());
  auto mayStart = [&] { return t.actions.now().mayStartRun; };
  auto commandOn = [&](const char* item) {
    t.actions.refresh();
    return t.actions.action(item)->isEnabled();
  };

  struct Row {
    const char* event;
    std::function<void()> happen;
    std::function<void()> readers;
  };
  const Row rows[] = {
      {"a run moves to Pelican", [&] { dropOnIcon(root + "Pelican/index.html"); },
       [&] { expectCurrent("Pelican", true, ""); }},
      {"the next run in Pelican", [&] { dropOnIcon(root + "Pelican/index.html"); },
       [&] { EXPECT_TRUE(t.jobs.lastSnapshot.getBool("RemoveCommentsHTML")); }},
      {"the user chooses Kestrel", [&] { c().CurrentWebFolderMenu->setCurrentIndex(0); },
       [&] { expectCurrent("Kestrel", false, "sub\n"); }},
      {"a job starts", [&] { ASSERT_TRUE(t.jobs.start({.name = "duplicate", .observer = &window->observer()})); },
       [&] {
         EXPECT_FALSE(c().SelectButton->isEnabled());
         EXPECT_FALSE(c().PrefButton->isEnabled());
         EXPECT_FALSE(mayStart());
         EXPECT_FALSE(commandOn("EditPreferences"));
       }},
      {"the job ends", [&] { t.jobs.finishNext(); },
       [&] {
         EXPECT_TRUE(c().SelectButton->isEnabled());
         EXPECT_FALSE(c().StopProcessButton->isEnabled());
         EXPECT_TRUE(mayStart());
       }},
      {"the update check begins to wait for a dial-up connection",
       [&] {
         t.settings.set("DirectConnect", false);
         t.actions.action("AppleCheckforUpdate")->trigger();
         ASSERT_TRUE(QTest::qWaitFor([&] { return updates.isWaiting(); }, 3000));
       },
       [&] {
         EXPECT_FALSE(c().SelectButton->isEnabled());
         EXPECT_FALSE(c().PrefButton->isEnabled());
         EXPECT_TRUE(c().StopProcessButton->isEnabled());
         EXPECT_FALSE(mayStart());
         EXPECT_FALSE(commandOn("ExtraSynchronizeDuplicateWebFolder"));
         EXPECT_FALSE(commandOn("ConfigureAddWebFolder"));
       }},
      {"Stop ends the wait",
       [&] {
         QTest::mouseClick(c().StopProcessButton, Qt::LeftButton);
         ASSERT_TRUE(QTest::qWaitFor([&] { return !updates.isChecking(); }, 3000));
       },
       [&] {
         EXPECT_TRUE(c().SelectButton->isEnabled());
         EXPECT_FALSE(c().StopProcessButton->isEnabled());
         EXPECT_TRUE(mayStart());
         EXPECT_TRUE(commandOn("EditPreferences"));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.event);
    row.happen();
    row.readers();
  }
}

}  // namespace trimora::ui
