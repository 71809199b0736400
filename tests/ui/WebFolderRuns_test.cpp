// Runs from the main window on real widgets: the web-folder menu, the
// function and scope, Select / Same Again / Stop, the folder checks before
// a run and Add Web Folder, runs that move on to another web folder, over
// scratch folders on disk.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/MainPrefs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "support/ScopedEnv.h"
#include "support/SmallDisk.h"
#include "settings/WebFolderRecords.h"
#include "support/TestHttpServer.h"
#include "ui/TestServices.h"
#include "ui/ThreadlessJobRunner.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/EventHook.h"
#include "ui/app/ProgressWheel.h"
#include "ui/guidance/UpdateChecker.h"
#include "ui/main/BrokenLinksPart.h"
#include "ui/main/DropPart.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OpenDocumentsPart.h"
#include "ui/main/PreferencesPart.h"
#include "ui/main/QuitPart.h"
#include "ui/main/StartupPart.h"
#include "ui/main/UpdatePart.h"
#include "ui/main/WebFolderSheets.h"
#include "ui/main/WebFolderWindowsPart.h"
#include "ui/main/WebFolderMenuPart.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {

namespace {

const char* const kPage = "<html>\n<head>\n<title>t</title>\n</head>\n<body>\n\n<p>  Hello  </p>\n</body>\n</html>\n";

using EnvVar = testing::ScopedEnv;

// The window with the recording job runner, or another (Jobs).
template <class Jobs>
class WebFolderRunsWith : public ::testing::Test {
 protected:
  WebFolderRunsWith()
      : root(tmp.path()), home("HOME", root), config("XDG_CONFIG_HOME", root + ".config") {}

  void SetUp() override {
    for (const char* f : {"Kestrel/index.html", "Kestrel/about.html", "Kestrel/sub/deep.html",
                          "Pelican/index.html"}) {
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
                               "Kestrel   |   " + root + "Kestrel/\tPelican   |   " + root +
                                   "Pelican/\t");
    s.AppPrefs.writeItemString("General Preferences", "Current Web Folder Index", "0");
  }

  void open(MainWindow::PartsOrder order = MainWindow::PartsOrder::AsAdded) {
    window = std::make_unique<MainWindow>(t.services);
    window->setPartsOrder(order);
    window->open();
  }
  const MainWindowControls& c() const { return window->controls(); }
  const LogListModel& rows() const { return window->part<LogListPart>()->model(); }
  std::vector<std::string> loggedFiles() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < rows().size(); ++i) out.push_back(rows().cell(i, 0));
    return out;
  }
  QStringList menuRows() const {
    QStringList out;
    for (int i = 0; i < c().CurrentWebFolderMenu->count(); ++i)
      out << c().CurrentWebFolderMenu->itemText(i);
    return out;
  }
  static bool holds(const std::vector<std::string>& v, const std::string& s) {
    for (const auto& x : v)
      if (x.find(s) != std::string::npos) return true;
    return false;
  }

  platform::TempFolder tmp;
  std::string root;
  EnvVar home, config;
  std::string output;
  TestServicesWith<ScriptedDialogs, Jobs> t;
  std::unique_ptr<MainWindow> window;
};

class WebFolderRuns : public WebFolderRunsWith<RecordingJobRunner> {};

}  // namespace

TEST_F(WebFolderRuns, EntireWebFolderStartWritesTheDuplicateAndLogsEachPage) {
  open();
  EXPECT_EQ(menuRows(), QStringList({"Kestrel   |   " + QString::fromStdString(root) + "Kestrel/",
                                     "Pelican   |   " + QString::fromStdString(root) + "Pelican/"}));
  ASSERT_TRUE(c().SelectWebFolder->isChecked());
  EXPECT_EQ(c().SelectButton->text(), "&Start");

  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  ASSERT_EQ(t.jobs.started, (std::vector<std::string>{"processing run"}));
  EXPECT_FALSE(c().SelectButton->isEnabled());
  EXPECT_FALSE(c().CurrentWebFolderMenu->isEnabled());
  t.jobs.runNext();

  for (const char* f : {"index.html", "about.html", "sub/deep.html"})
    EXPECT_TRUE(platform::isRegularFile(output + "Kestrel/" + f)) << f;
  const auto files = loggedFiles();
  for (const char* f : {"index.html", "about.html", "deep.html"}) EXPECT_TRUE(holds(files, f)) << f;
  EXPECT_FALSE(c().StopProcessButton->isEnabled());
  EXPECT_TRUE(c().SameAgainButton->isEnabled());
  EXPECT_TRUE(c().SelectButton->isEnabled());
  EXPECT_TRUE(c().CurrentWebFolderMenu->isEnabled());
  EXPECT_EQ(t.dialogs.count(), 0u);
}

TEST_F(WebFolderRuns, SameAgainRepeatsTheLastRunsOwnFileAndTellsWhenItIsGone) {
  open();
  c().FunctionButton->setCurrentIndex(1);  // a tag check may log several rows for one file
  c().SelectAFile->click();
  EXPECT_EQ(c().SelectButton->text(), "&Select...");
  t.files.answer({root + "Kestrel/about.html"});
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  ASSERT_EQ(t.files.requests.size(), 1u);
  EXPECT_EQ(t.files.requests[0].prompt, "Choose a web page:");
  EXPECT_EQ(t.files.requests[0].startFolder, root + "Kestrel/");
  t.jobs.runNext();
  ASSERT_TRUE(c().SameAgainButton->isEnabled());

  // The repetition needs no chooser, and keeps the file scope even when
  // the file's check left several rows.
  window->part<LogListPart>()->appendRows({{{"about.html", "1 unclosed tag"}, ""},
                                           {{"about.html", "1 image without alt"}, ""}});
  QTest::mouseClick(c().SameAgainButton, Qt::LeftButton);
  ASSERT_EQ(t.jobs.started.size(), 2u);
  EXPECT_TRUE(c().SelectAFile->isChecked());
  t.jobs.runNext();
  EXPECT_EQ(t.files.requests.size(), 1u);

  platform::removeTree(root + "Kestrel/about.html");
  QTest::mouseClick(c().SameAgainButton, Qt::LeftButton);
  EXPECT_EQ(t.dialogs.lastMessage(), "Could not find the file \"about.html\".");
  EXPECT_EQ(t.jobs.started.size(), 2u);
}

TEST_F(WebFolderRuns, ALostWebFolderLeavesTheMenuTheOtherFoldersAndTheirOptionsAlone) {
  t.state.pref3Str = "Pelican\tsome options\x0b";
  open();
  platform::removeTree(root + "Kestrel");
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  ASSERT_EQ(t.dialogs.count(), 1u);
  EXPECT_EQ(t.dialogs.shown()[0].icon, 1);
  EXPECT_EQ(t.dialogs.shown()[0].message,
            "Trimora cannot find your current web folder. Maybe you have moved it or changed its "
            "name or path?");
  EXPECT_TRUE(t.jobs.started.empty());
  EXPECT_EQ(menuRows(), QStringList({"Pelican   |   " + QString::fromStdString(root) + "Pelican/"}));
  EXPECT_EQ(t.state.thisWebFolderPath, root + "Pelican/");
  EXPECT_EQ(t.state.WebFolderName, "Pelican");
  EXPECT_EQ(t.state.pref3Str, "Pelican\tsome options\x0b");
  EXPECT_EQ(t.state.RerozovarOutputPath, output);
  EXPECT_EQ(mainWindowKeys(*window).menuRows,
            (std::vector<std::string>{"Pelican   |   " + root + "Pelican/"}));

  // The next Start runs on the folder that is left.
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  EXPECT_EQ(t.jobs.started.size(), 1u);
}

TEST_F(WebFolderRuns, AMissingOutputFolderAndACancelledChooserMakeOneOnTheDesktop) {
  t.state.RerozovarOutputPath = root + "gone/Rerozovar Output/";
  open();
  t.files.answer({});  // the chooser cancelled
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  ASSERT_EQ(t.files.requests.size(), 1u);
  EXPECT_EQ(t.files.requests[0].prompt, "Select the Rerozovar Output folder:");
  EXPECT_EQ(t.files.requests[0].startFolder, root + "Documents/");
  const std::string made = root + "Desktop/Rerozovar Output/";
  EXPECT_TRUE(platform::isDirectory(made));
  EXPECT_EQ(t.state.RerozovarOutputPath, made);
  EXPECT_EQ(c().OutputPathString->text().toStdString(), made);
  EXPECT_EQ(t.jobs.started, (std::vector<std::string>{"processing run"}));
  t.jobs.runNext();
  EXPECT_TRUE(platform::isRegularFile(made + "Kestrel/index.html"));
}

TEST_F(WebFolderRuns, StopOnlyAsksAndASecondRunNeverStartsBesideTheFirst) {
  open();
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  ASSERT_EQ(t.jobs.started.size(), 1u);
  c().StopProcessButton->setEnabled(true);  // the run switches it on as it starts
  QTest::mouseClick(c().StopProcessButton, Qt::LeftButton);
  EXPECT_TRUE(t.jobs.stopRequested);
  EXPECT_FALSE(c().SelectButton->isEnabled()) << "the controls wait for the run's end";
  c().SelectButton->setEnabled(true);  // even a press that gets through starts nothing
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  EXPECT_EQ(t.jobs.started.size(), 1u);
  t.jobs.runNext();
  EXPECT_TRUE(c().SelectButton->isEnabled());
  EXPECT_FALSE(c().StopProcessButton->isEnabled());
}

class WebFolderRunsWithoutThreads : public WebFolderRunsWith<ThreadlessJobRunner> {};

TEST_F(WebFolderRunsWithoutThreads, ARunWithoutAThreadSaysSoAndLeavesTheWindowAsItWas) {
  open();
  auto enabled = [&] {
    std::vector<bool> out;
    for (QWidget* w : std::initializer_list<QWidget*>{c().SelectButton, c().SameAgainButton,
                                                      c().StopProcessButton, c().CurrentWebFolderMenu,
                                                      c().FunctionButton, c().HistoryLogButton})
      out.push_back(w->isEnabled());
    return out;
  };
  const std::vector<bool> before = enabled();
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  EXPECT_EQ(t.dialogs.lastMessage(), "Error:  Not enough memory to start the process thread.");
  EXPECT_FALSE(t.jobs.busy());
  EXPECT_FALSE(t.state.IsProcessing);
  EXPECT_EQ(enabled(), before);
  EXPECT_TRUE(c().SelectButton->isEnabled());
  EXPECT_FALSE(platform::exists(output + "Kestrel/index.html"));

  // With a thread to be had, the same press runs.
  t.jobs.failThreads = false;
  const std::size_t told = t.dialogs.count();
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !t.jobs.busy(); }, 20000));
  EXPECT_TRUE(platform::isRegularFile(output + "Kestrel/index.html"));
  EXPECT_TRUE(holds(loggedFiles(), "index.html"));
  EXPECT_EQ(t.dialogs.count(), told);
  EXPECT_TRUE(c().SelectButton->isEnabled());
}

// Each start of a duplicate-folder job on a system that can make no
// thread: its own alert, nothing started, the runner free and the window
// usable, the duplicates as they were; only the program's start ends it.
TEST_F(WebFolderRunsWithoutThreads, ADuplicateJobWithoutAThreadSaysSoAndStartsNothing) {
  platform::makeDirectories(root + "Sites/Heron");
  platform::writeFileAtomic(root + "Sites/Heron/index.html", kPage);
  platform::makeDirectories(output + "Pelican");
  platform::writeFileAtomic(output + "Pelican/index.html", kPage);
  const QString pageCode = "<p>the code of a page</p>";
  struct Start {
    const char* name;
    std::function<void()> press;
    const char* alert;
    bool quits = false;
  };
  const Start starts[] = {
      {"Synchronize",
       [this] { t.services.actions.action("ExtraSynchronizeDuplicateWebFolder")->trigger(); },
       "Not enough memory to continue."},
      {"Refresh",
       [this] { t.services.actions.action("ExtraRefreshDuplicateWebFolder")->trigger(); },
       "Not enough memory to continue."},
      {"Add Web Folder",
       [this] {
         t.files.answer({root + "Sites/Heron/"});
         t.services.actions.action("ConfigureAddWebFolder")->trigger();
       },
       "Error:  Not enough memory to duplicate your web folder."},
      {"Remove with its duplicate",
       [this] {
         t.services.actions.action("ConfigureRemoveWebFolder")->trigger();
         auto* sheet = qobject_cast<RemoveWFWindow*>(
             window->part<WebFolderWindowsPart>()->openWindow());
         ASSERT_TRUE(sheet);
         sheet->WFList->setCurrentIndex(1);  // Pelican
         sheet->DeleteDup->setChecked(true);
         QTest::mouseClick(sheet->OKRemoveWF, Qt::LeftButton);
       },
       "Error:  Not enough memory to delete the duplicate web folder."},
      {"start-up", [this] { window->part<StartupPart>()->startNormally(); },
       "Error:  Not enough memory to duplicate your web folder. The program will now exit.", true},
  };
  // One after the other on one window, as a user might.
  open();
  int exits = 0;
  window->part<QuitPart>()->setExit([&](int) { ++exits; });
  for (const Start& start : starts) {
    SCOPED_TRACE(start.name);
    window->setCodeFieldText(pageCode, CodeFieldKind::PageCode);
    window->stateChanged();
    const std::size_t told = t.dialogs.count();

    start.press();
    ASSERT_EQ(t.dialogs.count(), told + 1);
    EXPECT_EQ(t.dialogs.lastMessage(), start.alert);
    EXPECT_EQ(exits, start.quits ? 1 : 0);
    EXPECT_FALSE(t.jobs.busy());
    EXPECT_FALSE(t.state.IsProcessing);
    EXPECT_FALSE(t.state.RemoveOldWebFolder);
    EXPECT_FALSE(platform::exists(output + "Kestrel"));
    EXPECT_FALSE(platform::exists(output + "Heron"));
    EXPECT_TRUE(platform::isRegularFile(output + "Pelican/index.html"));
    if (start.quits) continue;
    // The window is free for the next command; the log area as it was.
    for (QWidget* w : std::initializer_list<QWidget*>{c().SelectButton, c().CurrentWebFolderMenu,
                                                      c().FunctionButton})
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    for (const char* item : {"ConfigureAddWebFolder", "ExtraSynchronizeDuplicateWebFolder",
                             "ExtraRefreshDuplicateWebFolder", "EditPreferences"})
      EXPECT_TRUE(t.services.actions.action(item)->isEnabled()) << item;
    EXPECT_FALSE(t.services.actions.action("ExtraShowUpdateSyncLog")->isEnabled())
        << "no refresh or sync log was made";
    EXPECT_EQ(c().CodeField->toPlainText(), pageCode);
  }
}

// A web folder added while no thread could be made has no duplicate yet. A
// run once threads are to be had writes its pages into a new one; the next
// Duplicate job still copies the rest of the web folder, the run's pages
// kept.
TEST_F(WebFolderRunsWithoutThreads, AWebFolderAddedWithoutAThreadGetsItsWholeDuplicateLater) {
  platform::makeDirectories(root + "Sites/Heron/files");
  platform::writeFileAtomic(root + "Sites/Heron/index.html", kPage);
  platform::writeFileAtomic(root + "Sites/Heron/files/manual.pdf", "%PDF-1.4");
  open();
  t.files.answer({root + "Sites/Heron/"});
  t.services.actions.action("ConfigureAddWebFolder")->trigger();
  ASSERT_EQ(t.dialogs.lastMessage(), "Error:  Not enough memory to duplicate your web folder.");
  EXPECT_EQ(t.state.thisWebFolderPath, root + "Sites/Heron/");
  EXPECT_EQ(menuRows().size(), 3);

  t.jobs.failThreads = false;
  c().SelectWebFolder->click();
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !t.jobs.busy(); }, 20000));
  std::string optimized;
  ASSERT_TRUE(platform::readFile(output + "Heron/index.html", optimized));
  EXPECT_NE(optimized, kPage);
  EXPECT_FALSE(platform::exists(output + "Heron/files/manual.pdf"));

  // The next start's Duplicate job.
  window->part<StartupPart>()->startNormally();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !t.jobs.busy(); }, 20000));
  EXPECT_TRUE(platform::isRegularFile(output + "Heron/files/manual.pdf"));
  std::string now;
  ASSERT_TRUE(platform::readFile(output + "Heron/index.html", now));
  EXPECT_EQ(now, optimized);
}

TEST_F(WebFolderRuns, OnlyTheRunAfterADuplicateJobJudgesByDate) {
  open();
  ASSERT_FALSE(c().SmartHandlingOn->isChecked());
  t.state.isDupSmartHandling = true;  // as the duplicate job sets it for its optimize run
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  t.jobs.runNext();
  EXPECT_FALSE(t.state.isDupSmartHandling);
  // The next run has Smart Handling off: every page is handled again, even
  // though every copy now bears its page's date.
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  t.jobs.runNext();
  const auto files = loggedFiles();
  for (const char* f : {"index.html", "about.html", "deep.html"}) EXPECT_TRUE(holds(files, f)) << f;

  // Stop ends it as well.
  t.state.isDupSmartHandling = true;
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  c().StopProcessButton->setEnabled(true);
  QTest::mouseClick(c().StopProcessButton, Qt::LeftButton);
  EXPECT_FALSE(t.state.isDupSmartHandling);
  t.jobs.runNext();
}

TEST_F(WebFolderRuns, TheCancelKeysStopARunAsStopDoes) {
  open();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape),
                                    QKeyCombination(Qt::ControlModifier, Qt::Key_Period)}) {
    c().StopProcessButton->setEnabled(false);  // as after the start-up's job
    QTest::keyClick(window.get(), key.key(), key.keyboardModifiers());
    EXPECT_FALSE(t.jobs.stopRequested) << "nothing to stop while Stop cannot be pressed";
    QTest::mouseClick(c().SelectButton, Qt::LeftButton);
    ASSERT_TRUE(t.jobs.busy());
    ASSERT_TRUE(c().StopProcessButton->isEnabled());
    QTest::keyClick(window.get(), key.key(), key.keyboardModifiers());
    EXPECT_TRUE(t.jobs.stopRequested);
    EXPECT_FALSE(c().StopProcessButton->isEnabled());
    t.jobs.runNext();
  }
}

TEST_F(WebFolderRuns, TheBusyWheelTurnsForLongPagesAndCheckedPagesAndGoesWithTheRun) {
  t.settings.set("ExternalLinkChecking", false);
  // One file after another: this runner hands the workers' reports to the
  // widgets on the workers' own threads.
  t.settings.set("WorkerThreads", 1LL);
  open();
  auto shown = std::make_shared<int>(0);
  new EventHook(c().ProgressWheel1, [shown](QEvent* e) {
    if (e->type() == QEvent::Show) ++*shown;
    return false;
  });
  window->show();
  struct Case {
    int function;
    bool longPage;
    bool turns;
  } cases[] = {{0, false, false}, {0, true, true}, {1, false, true}, {2, false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.function * 10 + k.longPage);
    if (k.longPage) platform::writeFileAtomic(root + "Kestrel/big.html", std::string(kPage) + std::string(160000, 'x'));
    c().FunctionButton->setCurrentIndex(k.function);
    *shown = 0;
    QTest::mouseClick(c().SelectButton, Qt::LeftButton);
    t.jobs.runNext();
    EXPECT_EQ(*shown > 0, k.turns);
    EXPECT_FALSE(c().ProgressWheel1->isVisible());
  }
}

TEST_F(WebFolderRuns, ChoosersAskWithTheirPromptsAndACancelStartsNothing) {
  open();
  c().SelectAFile->click();
  t.files.answer({});
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  ASSERT_EQ(t.files.requests.size(), 1u);
  EXPECT_EQ(t.files.requests[0].prompt, "Choose a web page or a JPEG or PNG image:");
  ASSERT_EQ(t.files.requests[0].nameFilters.size(), 1u);
  EXPECT_TRUE(t.files.requests[0].nameFilters[0].starts_with("Web pages and images ("));
  c().SelectAFolder->click();
  t.files.answer({});
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  ASSERT_EQ(t.files.requests.size(), 2u);
  EXPECT_EQ(t.files.requests[1].prompt, "Choose a folder:");
  EXPECT_EQ(t.files.requests[1].actionCaption, "Choose");
  EXPECT_EQ(t.files.requests[1].mode, PickRequest::Mode::Folder);
  EXPECT_TRUE(t.jobs.started.empty());
  EXPECT_EQ(t.state.RerozovarOutputPath, output);
  EXPECT_EQ(menuRows().size(), 2);
}

TEST_F(WebFolderRuns, TheOneFileChooserOffersEveryFileARunTakesAndNoOther) {
  for (const char* f : {"page.php5", "default.aspx", "Index.Html", "photo.JPG", "README", "notes.txt",
                        "page.htm.bak", "data.json"})
    platform::writeFileAtomic(root + "Kestrel/" + f, kPage);
  open();
  c().SelectAFile->click();
  for (const int function : {0, 1}) {
    SCOPED_TRACE(function);
    c().FunctionButton->setCurrentIndex(function);
    t.files.answer({});
    QTest::mouseClick(c().SelectButton, Qt::LeftButton);
    ASSERT_FALSE(t.files.requests.empty());
    const PickRequest request = t.files.requests.back();
    // What a dialog that takes patterns and the chooser's own test lists.
    ASSERT_EQ(request.nameFilters.size(), 1u);
    int taken = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root + "Kestrel")) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      SCOPED_TRACE(name);
      // What a run does with the file when it is chosen: it refuses it
      // with a message, or hands it to the function, which (a check) reads
      // no image.
      const std::size_t messages = t.dialogs.count();
      window->part<LogListPart>()->clearRows();
      t.files.answer({root + "Kestrel/" + name});
      QTest::mouseClick(c().SelectButton, Qt::LeftButton);
      if (t.jobs.busy()) t.jobs.runNext();
      const bool refused = t.dialogs.count() > messages;
      EXPECT_EQ(refused, loggedFiles().empty());
      const bool took = !refused && (function == 0 || name != "photo.JPG");
      EXPECT_EQ(offers(request, name), took);
      taken += took;
    }
    // index.html, about.html, page.php5, default.aspx, Index.Html; photo.JPG to optimize.
    EXPECT_EQ(taken, function == 0 ? 6 : 5);
  }
}

TEST_F(WebFolderRuns, ScopeChoiceSetsTheCaptionsAndWhatRecursiveAndSmartHandlingAllow) {
  open();
  c().SelectAFolder->click();
  EXPECT_EQ(c().SelectButton->text(), "&Select...");
  EXPECT_TRUE(c().doRecursive->isEnabled());
  c().doRecursive->setChecked(false);
  EXPECT_FALSE(t.state.recursiveFolder);
  c().SelectWebFolder->click();
  EXPECT_EQ(c().SelectButton->text(), "&Start");
  EXPECT_FALSE(c().doRecursive->isEnabled());
  EXPECT_TRUE(t.state.recursiveFolder);
  c().SelectAFolder->click();
  EXPECT_FALSE(t.state.recursiveFolder) << "the box is still unchecked";

  c().SmartHandlingOn->setChecked(true);
  c().SelectAFolder->click();
  c().SelectAFile->click();
  EXPECT_FALSE(c().SmartHandlingOn->isEnabled());
  EXPECT_TRUE(c().SmartHandlingOn->isChecked());
  EXPECT_FALSE(c().SameAgainButton->isEnabled());

  c().FunctionButton->setCurrentIndex(1);
  EXPECT_EQ(t.state.FunctionIndex, 1);
  EXPECT_EQ(c().LogList->model()->columnCount(), 2);
  EXPECT_EQ(c().LogList->model()->headerData(1, Qt::Horizontal).toString(), "Result");
}

// Adding a web folder gives the new one the default options and leaves
// every other web folder's as they were: the user adds Heron, chooses
// Kestrel again, opens Preferences and saves.
TEST_F(WebFolderRuns, AddingAWebFolderLeavesTheOtherWebFoldersOptions) {
  Settings own = Settings::defaults();
  for (const char* option : {"CaseSensitive", "RemoveCommentsHTML", "RemoveQuotes"}) own.set(option, false);
  t.state.prefStr = WebFolderSettingsRecord::fromSettings(own, "Kestrel").format() + kRecordEnd;
  t.state.pref3Str = WebFolderOptionsRecord::fromSettings(own, "Kestrel").format() + kRecordEnd;
  applyWebFolderRecords(t.settings, "Kestrel", t.state.prefStr, t.state.pref3Str);
  platform::makeDirectories(root + "Sites/Heron");
  platform::writeFileAtomic(root + "Sites/Heron/index.html", kPage);
  open();
  window->show();

  t.files.answer({root + "Sites/Heron/"});
  t.services.actions.action("ConfigureAddWebFolder")->trigger();
  ASSERT_EQ(c().CurrentWebFolderMenu->currentIndex(), 2);
  t.jobs.runNext();  // the new web folder's duplicate
  EXPECT_TRUE(t.settings.getBool("CaseSensitive")) << "the new web folder takes the defaults";
  c().CurrentWebFolderMenu->setCurrentIndex(0);
  ASSERT_EQ(t.state.WebFolderName, "Kestrel");
  QTest::mouseClick(c().PrefButton, Qt::LeftButton);
  PrefsWindow& prefs = window->part<PreferencesPart>()->prefs();
  ASSERT_TRUE(prefs.isVisible());
  QTest::mouseClick(prefs.findChild<QPushButton*>("SavePrefButton"), Qt::LeftButton);

  struct Want {
    const char* webFolder;
    bool on;
  };
  for (const Want& w : {Want{"Kestrel", false}, Want{"Heron", true}}) {
    SCOPED_TRACE(w.webFolder);
    Settings stored = Settings::defaults();
    applyWebFolderRecords(stored, w.webFolder, t.state.prefStr, t.state.pref3Str);
    for (const char* option : {"CaseSensitive", "RemoveCommentsHTML", "RemoveQuotes"})
      EXPECT_EQ(stored.getBool(option), w.on) << option;
  }
}

TEST_F(WebFolderRuns, AddWebFolderAppendsItMakesItCurrentAndDuplicatesIt) {
  platform::makeDirectories(root + "Sites/Heron");
  platform::writeFileAtomic(root + "Sites/Heron/index.html", kPage);
  open();
  c().FunctionButton->setCurrentIndex(2);
  t.files.answer({root + "Kestrel/"});         // already in the menu: refused, "OK"
  t.services.actions.action("ConfigureAddWebFolder")->trigger();
  EXPECT_EQ(t.dialogs.lastMessage(),
            "The web folder name \"Kestrel\" exists already - wholly or partially - in your Web "
            "Folder Menu.");
  EXPECT_EQ(menuRows().size(), 2);

  t.files.answer({root + "Sites/Heron/"});
  t.services.actions.action("ConfigureAddWebFolder")->trigger();
  EXPECT_EQ(t.files.requests.back().prompt,
            "Choose the folder that holds a local copy of your website:");
  EXPECT_EQ(t.files.requests.back().startFolder, root + "Sites/");
  ASSERT_EQ(menuRows().size(), 3);
  EXPECT_EQ(menuRows()[2], "Heron   |   " + QString::fromStdString(root) + "Sites/Heron/");
  EXPECT_EQ(c().CurrentWebFolderMenu->currentIndex(), 2);
  EXPECT_EQ(t.state.thisWebFolderPath, root + "Sites/Heron/");
  EXPECT_EQ(c().FunctionButton->currentIndex(), 0);
  // The new web folder took its defaults at the change of row its adding made.
  EXPECT_FALSE(t.state.newWF);
  ASSERT_EQ(t.jobs.started, (std::vector<std::string>{"duplicate"}));
  c().StopProcessButton->setEnabled(true);  // as the job switches it on
  t.jobs.runNext();
  EXPECT_TRUE(platform::isRegularFile(output + "Heron/index.html"));
  EXPECT_FALSE(c().StopProcessButton->isEnabled());
  const auto keys = mainWindowKeys(*window);
  ASSERT_TRUE(keys.menuRows);
  EXPECT_EQ(keys.menuRows->size(), 3u);
}

// A duplicate that cannot be made (a file of the web folder's name lies
// in the output folder) is told at once, as at the start-up; the new web
// folder stays in the menu for a later duplication.
TEST_F(WebFolderRuns, AnAddedWebFolderThatCannotBeDuplicatedIsToldAtOnce) {
  platform::makeDirectories(root + "Sites/Heron");
  platform::writeFileAtomic(root + "Sites/Heron/index.html", kPage);
  platform::writeFileAtomic(output + "Heron", "in the way");
  open();
  t.files.answer({root + "Sites/Heron/"});
  t.services.actions.action("ConfigureAddWebFolder")->trigger();
  ASSERT_EQ(t.jobs.started, (std::vector<std::string>{"duplicate"}));
  const std::size_t before = t.dialogs.count();
  t.jobs.runNext();
  ASSERT_EQ(t.dialogs.count(), before + 1);
  EXPECT_EQ(t.dialogs.lastMessage(), "Your web folder could not be duplicated.");
  EXPECT_EQ(t.dialogs.shown().back().explanation, "The duplicate web folder Heron is not a folder.");
  std::string left;
  ASSERT_TRUE(platform::readFile(output + "Heron", left));
  EXPECT_EQ(left, "in the way");
  EXPECT_EQ(menuRows().size(), 3);
}

// A web folder that is a file system of its own (here mounted on its
// folder) and whose name holds letters beyond ASCII is added like any
// other: it joins the menu, its duplicate bears its name, and a run
// optimizes its pages into it.
TEST_F(WebFolderRuns, AMountedWebFolderNamedWithAccentsIsAddedAndRun) {
  const std::string folder = root + "Sites/Caf\xC3\xA9 M\xC3\xBCller";
  platform::makeDirectories(folder);
  if (!testing::mountSmallDisk(folder, 1 << 20)) GTEST_SKIP() << "no mount allowed here";
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{folder};
  platform::writeFileAtomic(folder + "/index.html", kPage);
  open();
  t.files.answer({folder + "/"});
  t.services.actions.action("ConfigureAddWebFolder")->trigger();
  EXPECT_EQ(t.dialogs.count(), 0u) << t.dialogs.lastMessage();
  ASSERT_EQ(menuRows().size(), 3);
  EXPECT_EQ(t.state.thisWebFolderPath, folder + "/");
  ASSERT_EQ(t.jobs.started, (std::vector<std::string>{"duplicate"}));
  t.jobs.runNext();
  const std::string copy = output + "Caf\xC3\xA9 M\xC3\xBCller/index.html";
  std::string copied;
  ASSERT_TRUE(platform::readFile(copy, copied));
  EXPECT_EQ(copied, kPage);

  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  t.jobs.runNext();
  ASSERT_TRUE(platform::readFile(copy, copied));
  EXPECT_LT(copied.size(), std::string(kPage).size());
  EXPECT_TRUE(holds(loggedFiles(), "Caf\xC3\xA9 M\xC3\xBCller/index.html"));
}

TEST_F(WebFolderRuns, SortKeepsTheCurrentWebFolder) {
  t.state.AppPrefs.writeItemString(
      "General Preferences", "Web Folder Paths",
      "beta   |   " + root + "Kestrel/\tAlpha   |   " + root + "Pelican/\t");
  open();
  ASSERT_EQ(c().CurrentWebFolderMenu->currentIndex(), 0);
  t.services.actions.action("ConfigureSortWebFoldersinWebFolderMenu")->trigger();
  EXPECT_EQ(menuRows()[0], "Alpha   |   " + QString::fromStdString(root) + "Pelican/");
  EXPECT_EQ(c().CurrentWebFolderMenu->currentIndex(), 1);
  EXPECT_EQ(t.state.thisWebFolderPath, root + "Kestrel/");
  EXPECT_EQ(mainWindowKeys(*window).menuIndex, 1);
}

TEST_F(WebFolderRuns, ChoosingAnotherWebFolderMakesItCurrentWithItsOwnLog) {
  open();
  window->state().currentLogs.set(root + "Pelican/", 0, "index.html\t  12\t 3");
  window->part<LogListPart>()->appendRows({{{"Kestrel/index.html", "1", "1"}, ""}});
  c().SameAgainButton->setEnabled(true);
  c().CurrentWebFolderMenu->setCurrentIndex(1);
  EXPECT_EQ(t.state.thisWebFolderPath, root + "Pelican/");
  EXPECT_EQ(t.state.WebFolderName, "Pelican");
  EXPECT_EQ(rows().size(), 0u);
  EXPECT_FALSE(c().SameAgainButton->isEnabled());
  EXPECT_EQ(c().HideButton->text(), "Show C&urrent Log");
  EXPECT_TRUE(c().HideButton->isEnabled());

  // Back to a folder without a stored log; the status of a preparation stays.
  c().CurrentProcessString->setText("Preparing...");
  c().CurrentWebFolderMenu->setCurrentIndex(0);
  EXPECT_EQ(t.state.thisWebFolderPath, root + "Kestrel/");
  EXPECT_EQ(c().HideButton->text(), "Hide/Show");
  EXPECT_FALSE(c().HideButton->isEnabled());
  EXPECT_EQ(c().CurrentProcessString->text(), "Preparing...");
}

// A link check with external checking that finds nothing still ends with
// the advice that a bad connection can make links look broken.
TEST_F(WebFolderRuns, TheBrokenLinksNoticeFollowsACleanLinkCheck) {
  testing::TestHttpServer site;  // the connection test's site answers
  t.settings.set("ExternalLinkChecking", true);
  t.settings.set("ConnectionTestSite1", site.host());
  // One file after another: this runner hands the run's reports to the
  // widgets on the thread that made them.
  t.settings.set("WorkerThreads", 1LL);
  open();
  window->show();
  c().FunctionButton->setCurrentIndex(2);
  QTest::mouseClick(c().SelectButton, Qt::LeftButton);
  t.jobs.runNext();
  ASSERT_GE(rows().size(), 1u);
  EXPECT_EQ(rows().cell(0, 1), "No problems were found.");
  BrokenLinksWindow* notice = window->part<BrokenLinksPart>()->notice();
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_FALSE(notice->DontShowBrokenLinks->isChecked());
  QTest::mouseClick(notice->OKBrokenLinks, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->part<BrokenLinksPart>()->notice() == nullptr; }));
}

namespace {

// A run that moves on to another web folder, and the facts the window's
// parts read: the current web folder, the job at work, the update check's
// wait. Each changes in the one place that keeps it before any part hears
// of it, so every part reads the new value whatever order the parts are
// told in.
//
// Kestrel, current, keeps its comments and excludes its folder "sub";
// Pelican has no records of its own (the defaults).
class WebFolderMoves : public WebFolderRuns {
 protected:
  static constexpr const char* kCommentedPage =
      "<html>\n<head>\n<title>t</title>\n</head>\n<body>\n<!-- comment -->\n<p>Hello</p>\n</body>\n</html>\n";

  // The window as the program starts up, Kestrel's duplicate made.
  void startUp(MainWindow::PartsOrder order = MainWindow::PartsOrder::AsAdded) {
    for (const char* f : {"Kestrel/index.html", "Kestrel/sub/a.html", "Pelican/index.html", "Pelican/sub/y.html"}) {
      platform::makeDirectories(platform::parentPath(root + f));
      platform::writeFileAtomic(root + f, kCommentedPage);
    }
    Settings kestrel = Settings::defaults();
    kestrel.set("RemoveCommentsHTML", false);
    kestrel.set("ExcludedFolders", "sub\n");
    AppState& s = t.state;
    s.prefStr = WebFolderSettingsRecord::fromSettings(kestrel, "Kestrel").format() + kRecordEnd;
    s.pref3Str = WebFolderOptionsRecord::fromSettings(kestrel, "Kestrel").format() + kRecordEnd;
    kestrelRecords = s.prefStr + s.pref3Str;
    applyWebFolderRecords(t.settings, "Kestrel", s.prefStr, s.pref3Str);  // as the start-up does
    open(order);
    window->show();
    window->part<StartupPart>()->startUp();
    t.jobs.runNext();
    ASSERT_TRUE(window->part<StartupPart>()->hasStartedUp());
  }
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
    for (std::size_t i = 0; i < rows().size(); ++i)
      if (rows().cell(i, 0) == file) return rows().cell(i, 1);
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

  std::string kestrelRecords;
};

class PartsOrderTest : public WebFolderMoves, public ::testing::WithParamInterface<MainWindow::PartsOrder> {};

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
TEST_F(WebFolderMoves, EveryRunUsesTheRecordsOfTheWebFolderItRunsIn) {
  startUp();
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

// A page of Pelican handed over while Kestrel's Preferences are open waits
// for them; saved, Kestrel keeps the change, and the run in Pelican uses
// Pelican's own records all the same.
TEST_F(WebFolderMoves, AHandOverThatWaitedForThePreferencesRunsWithItsOwnFoldersRecords) {
  startUp();
  QTest::mouseClick(c().PrefButton, Qt::LeftButton);
  ASSERT_TRUE(prefs().isVisible());
  prefs().findChild<QCheckBox*>("RemoveQuotes")->click();
  ASSERT_FALSE(t.settings.getBool("RemoveQuotes"));
  window->part<OpenDocumentsPart>()->open({root + "Pelican/index.html"}, true);
  QTest::qWait(OpenDocumentsPart::kDelayMs + 100);
  EXPECT_FALSE(t.jobs.busy()) << "no run under the preferences window";

  QTest::mouseClick(prefs().findChild<QPushButton*>("SavePrefButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return t.jobs.busy(); }, 3000));
  t.jobs.runNext();
  EXPECT_EQ(optimized("Pelican/index.html").find("<!--"), std::string::npos);
  EXPECT_TRUE(c().CurrentWebFolderMenu->currentText().startsWith("Pelican"));
  EXPECT_TRUE(t.settings.getBool("RemoveQuotes")) << "Pelican's own";
  Settings stored = Settings::defaults();
  applyWebFolderRecords(stored, "Kestrel", t.state.prefStr, t.state.pref3Str);
  EXPECT_FALSE(stored.getBool("RemoveQuotes"));
  EXPECT_FALSE(stored.getBool("RemoveCommentsHTML"));
}

// Each event changes one fact; the parts that read it read the new value,
// told in the order they were added or in the reverse.
TEST_P(PartsOrderTest, EveryPartReadsTheFactAnEventChanged) {
  startUp(GetParam());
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


// The log's columns keep the room they have at the start, however often
// the user moves between web folders, runs and logs: a message in the
// figures' column ("(unreadable: ...)" for a cut-off image) widens nothing.
TEST_F(WebFolderRuns, TheLogColumnsKeepTheirRoomAcrossWebFoldersAndRuns) {
  platform::makeDirectories(root + "Kestrel/images");
  platform::writeFileAtomic(root + "Kestrel/images/trunc.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIH", 15));
  platform::makeDirectories(root + "Sites/Heron");
  platform::writeFileAtomic(root + "Sites/Heron/index.html", kPage);
  open();
  window->resize(670, 600);
  window->show();
  QTableView* list = c().LogList;
  const int file = list->columnWidth(0);
  ASSERT_GT(file, list->viewport()->width() * 3 / 4);
  const auto check = [&](const char* after) {
    SCOPED_TRACE(after);
    int sum = 0;
    for (int i = 0; i < list->model()->columnCount(); ++i) sum += list->columnWidth(i);
    EXPECT_GE(list->columnWidth(0), file - 8) << "the File column keeps its room";
    EXPECT_LE(sum, list->viewport()->width());
  };
  const auto start = [&] {
    QTest::mouseClick(c().SelectButton, Qt::LeftButton);
    t.jobs.runNext();
  };
  start();
  ASSERT_TRUE(holds(loggedFiles(), "trunc.png"));
  check("a run with an unreadable image");
  t.files.answer({root + "Sites/Heron/"});
  t.services.actions.action("ConfigureAddWebFolder")->trigger();
  t.jobs.runNext();
  start();
  check("a run in the added web folder");
  c().CurrentWebFolderMenu->setCurrentIndex(0);
  check("back in the first web folder");
  start();
  check("a run there again");
  QTest::mouseClick(c().HideButton, Qt::LeftButton);
  check("the log hidden");
  QTest::mouseClick(c().HideButton, Qt::LeftButton);
  check("the log shown again");
}

}  // namespace trimora::ui
