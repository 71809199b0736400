// The first-run wizard on real widgets, with an empty configuration, a
// scripted folder chooser and scripted dialogs: the road from the first
// page to the main window, Back, Quit, Browse and its refusals, the
// connection choices.

#include "ui/guidance/Welcome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocument>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/Startup.h"
#include "platform/Files.h"
#include "settings/SmartHandling.h"
#include "support/FileModesHold.h"
#include "support/ScopedEnv.h"
#include "ui/Mnemonics.h"
#include "ui/TestServices.h"
#include "ui/ThreadlessJobRunner.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/ScreenFit.h"
#include "ui/main/LogListPart.h"
#include "ui/main/FirstRunWizard.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OpenDocumentsPart.h"
#include "ui/main/QuitPart.h"
#include "ui/main/StartupPart.h"

namespace trimora::ui {

namespace {

std::string tempFolder() {
  std::string pattern = ::testing::TempDir() + "welcome-XXXXXX";
  EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
  return pattern + "/";
}

// With the recording job runner, or another (Jobs).
template <class Jobs>
class WelcomeTestWith : public ::testing::Test {
 protected:
  // As the program starts: the application's start-up on an empty
  // configuration, then the main window's, which hands over to the wizard.
  WelcomeTestWith() : root(tempFolder()), home("HOME", root) {}

  void SetUp() override {
    sites = root + "Sites/";
    shop = sites + "shop/";
    ASSERT_TRUE(platform::makeDirectories(shop + "images"));
    ASSERT_TRUE(platform::writeFileAtomic(shop + "index.html", "<html><body>Shop</body></html>\n"));
    ASSERT_TRUE(platform::writeFileAtomic(shop + "images/a.txt", "a"));
    prefsFile = root + "config/Trimora/Trimora Preferences";
    ASSERT_EQ(runStartup(root + "config/Trimora/", root + "share/Trimora/", t.state, t.dialogs), StartupOutcome::Run);
    t.state.homeFolder = root;

    // As the program fits every window to its screen.
    fitter.reset(fitWindowsToScreens(testApp()));
    main = std::make_unique<MainWindow>(t.services);
    main->open();
    firstRun.show = [this] {
      wizard = new Welcome(t.services, *main, [this] { ++quickStarts; });
      QObject::connect(wizard, &Welcome::quitRequested, main.get(),
                       [this] { main->part<QuitPart>()->quit(); });
      wizard->showWizard();
    };
    main->part<QuitPart>()->setExit([this](int code) { exitCode = code; });
    main->part<StartupPart>()->setFirstRunWizard(&firstRun);
    main->part<StartupPart>()->startUp();
    ASSERT_TRUE(wizard);
  }
  void TearDown() override { delete wizard; }

  std::string storedPreferences() const {
    std::string text;
    EXPECT_TRUE(platform::readFile(prefsFile, text));
    return text;
  }

  template <typename W = QWidget>
  W* named(const char* name) const {
    return wizard->findChild<W*>(QString::fromLatin1(name));
  }
  QString textOf(const char* name) const { return named<QLabel>(name)->text(); }
  void click(const char* name) { QTest::mouseClick(named<QPushButton>(name), Qt::LeftButton); }
  // A radio button is pressed on its caption, not in the empty room beside it.
  void choose(const char* radio) {
    auto* b = named<QRadioButton>(radio);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  }
  std::string step() const { return textOf("Attention").toStdString(); }
  bool browseShown() const { return named("BrowseButton")->isVisibleTo(wizard); }

  // Next on page 0 with the chooser answering `folder`.
  void chooseWebFolder(const std::string& folder) {
    t.files.answer({folder});
    click("NextButton");
  }
  // The road to the summary with the default output place.
  void toSummary(const char* radio) {
    chooseWebFolder(shop);
    click("NextButton");  // the output folder beside the web folder
    click("NextButton");  // to the connection page
    choose(radio);
    click("NextButton");
  }

  struct FirstRun : FirstRunWizard {
    std::function<void()> show;
    void showWizard() override { show(); }
  } firstRun;
  TestServicesWith<ScriptedDialogs, Jobs> t;
  std::unique_ptr<QObject> fitter;
  std::string root;
  testing::ScopedEnv home;  // the user's Sites and Documents folders are in root
  std::string sites, shop, prefsFile;
  int exitCode = -1;
  std::unique_ptr<MainWindow> main;
  QPointer<Welcome> wizard;
  int quickStarts = 0;
};

class WelcomeTest : public WelcomeTestWith<RecordingJobRunner> {};
class WelcomeWithoutThreads : public WelcomeTestWith<ThreadlessJobRunner> {};

TEST_F(WelcomeTest, TheWholeRoadEndsInTheMainWindowWithTheDuplicate) {
  // Page 0.
  EXPECT_EQ(wizard->windowTitle(), "Welcome to Trimora!");
  EXPECT_EQ(step(), "This wizard will guide you through the configuration process - Step 1");
  EXPECT_FALSE(named("BackButton")->isEnabled());
  EXPECT_FALSE(browseShown());
  EXPECT_EQ(named<QPushButton>("NextButton")->text(), "&Next");
  EXPECT_TRUE(t.state.WelcomeVisible);
  EXPECT_TRUE(main->state().DontWritePrefs);  // however the program ends now
  EXPECT_FALSE(main->isVisible());
  for (const char* item : {"HelpQuickStart", "ConfigureAddWebFolder", "EditPreferences"})
    EXPECT_FALSE(t.actions.action(item)->isEnabled()) << item;

  // Page 1: the web folder, in the main window's menu; no job yet.
  chooseWebFolder(shop);
  ASSERT_EQ(t.files.requests.size(), 1u);
  EXPECT_EQ(t.files.requests[0].prompt, "Choose the folder that holds a local copy of your website:");
  EXPECT_EQ(step(), "This wizard will guide you through the configuration process - Step 2");
  EXPECT_TRUE(browseShown());
  EXPECT_TRUE(named("BackButton")->isEnabled());
  EXPECT_EQ(textOf("ChosenWebFolder").toStdString(), shop);
  QComboBox* menu = main->controls().CurrentWebFolderMenu;
  ASSERT_EQ(menu->count(), 1);
  EXPECT_EQ(menu->currentText().toStdString(), "shop   |   " + shop);
  EXPECT_EQ(t.state.thisWebFolderPath, shop);
  EXPECT_EQ(t.state.WebFolderName, "shop");
  EXPECT_TRUE(t.jobs.started.empty());

  // Page 2: the output folder made beside the web folder.
  click("NextButton");
  const std::string output = sites + "Rerozovar Output/";
  EXPECT_EQ(step(), "This wizard will guide you through the configuration process - Step 3");
  EXPECT_TRUE(platform::isDirectory(output));
  EXPECT_EQ(textOf("ChosenOutputFolder").toStdString(), output);
  EXPECT_EQ(t.state.RerozovarOutputPath, output);
  EXPECT_EQ(t.state.savePath, output);
  EXPECT_FALSE(browseShown());

  // Page 3, by Return: no choice, no way on.
  wizard->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(wizard));
  QTest::keyClick(wizard, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->page() == 3; }));
  EXPECT_EQ(wizard->page(), 3);
  click("NextButton");
  EXPECT_EQ(t.dialogs.lastMessage(), "Please select your Internet connection method.");
  EXPECT_EQ(wizard->page(), 3);

  // Dial-up: both update settings off, the note shown, then the summary.
  t.settings.set("DirectConnect", true);
  t.settings.set("CheckUpdate", true);
  choose("RadioButton2");
  EXPECT_FALSE(t.settings.getBool("DirectConnect"));
  EXPECT_FALSE(t.settings.getBool("CheckUpdate"));
  EXPECT_TRUE(named("StaticText4")->isVisibleTo(wizard));
  EXPECT_EQ(named<QRadioButton>("RadioButton2")->text(), "&Dialup connection (56K modem/128K ISDN modem)");
  EXPECT_TRUE(textOf("StaticText4").startsWith("Trimora does not automatically start dialing.\n"));
  click("NextButton");
  EXPECT_EQ(t.dialogs.lastMessage(), "Trimora does not automatically start dialing.");
  EXPECT_EQ(step(), "This wizard will guide you through the configuration process - Step 5");
  EXPECT_EQ(textOf("Settings").toStdString(),
            "Web folder path:\n" + shop + "\nOutput path:\n" + output + "\nInternet connection: Dialup");
  EXPECT_EQ(textOf("ExitWizard"),
            "Go back if you want to make corrections.\n\nClick Finish to exit the wizard after which "
            "your web folder will be duplicated.");
  EXPECT_EQ(named<QPushButton>("NextButton")->text(), "F&inish");
  EXPECT_FALSE(named("QuitButton")->isEnabled());

  // Finish: the wizard goes, the main window shows, the duplicate is made
  // and the quick start offered.
  main->controls().FunctionButton->setCurrentIndex(2);
  t.state.FunctionIndex = 2;
  click("NextButton");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(wizard.isNull());
  EXPECT_FALSE(t.state.WelcomeVisible);
  EXPECT_FALSE(main->state().DontWritePrefs);
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(main->controls().Hints->text().toStdString(), std::string(kDefaultHint));
  EXPECT_EQ(main->controls().FunctionButton->currentIndex(), 0);
  EXPECT_EQ(t.state.FunctionIndex, 0);
  const auto* columns = main->controls().LogList->model();
  ASSERT_EQ(columns->columnCount(), 3);
  EXPECT_EQ(columns->headerData(1, Qt::Horizontal).toString(), "Bytes Saved");
  EXPECT_EQ(columns->headerData(2, Qt::Horizontal).toString(), "%");
  EXPECT_EQ(main->controls().OutputPathString->text().toStdString(), output);
  EXPECT_TRUE(main->state().initialRun);
  ASSERT_EQ(t.jobs.started, std::vector<std::string>{"duplicate"});

  t.dialogs.answer(DialogButton::Action);  // "Open Quick Start"
  t.jobs.runNext();
  EXPECT_TRUE(platform::isRegularFile(output + "shop/index.html"));
  EXPECT_TRUE(platform::isRegularFile(output + "shop/images/a.txt"));
  const DialogRequest offer = t.dialogs.shown().back();
  EXPECT_EQ(offer.message, "Your web folder has been duplicated successfully.");
  EXPECT_EQ(offer.actionCaption, "Open Quick Start");
  EXPECT_EQ(offer.cancelCaption, "Continue");
  EXPECT_EQ(quickStarts, 1);
  EXPECT_FALSE(t.settings.getBool("DirectConnect"));  // the new folder's settings keep the choice
  EXPECT_FALSE(t.settings.getBool("CheckUpdate"));
  // The first setting-up of the columns after the wizard keeps its hint.
  EXPECT_EQ(main->controls().Hints->text().toStdString(), std::string(kDefaultHint));
  EXPECT_FALSE(main->state().initialRun);

  // The configuration reaches the preferences file at the quit, so the
  // next start opens the main window on it.
  main->part<QuitPart>()->quit();
  EXPECT_EQ(exitCode, 0);
  const std::string stored = storedPreferences();
  EXPECT_NE(stored.find("shop   |   " + shop), std::string::npos) << stored;
  EXPECT_NE(stored.find(output), std::string::npos) << stored;
  EXPECT_NE(stored.find("Cable/ADSL/VDSL/T1/T3=false"), std::string::npos) << stored;
  PrefFileItem reread;
  ASSERT_TRUE(reread.getText(root + "config/Trimora/", "Trimora Preferences"));
  EXPECT_EQ(webFolderPathFromPrefs(reread), shop);
  EXPECT_EQ(outputPathFromPrefs(reread), output);
}

// The wizard's end on a system that can make no thread: it says so, and the
// main window stays on the new web folder, whose duplicate the next
// Duplicate job builds.
TEST_F(WelcomeWithoutThreads, AnEndWithoutAThreadForTheDuplicateSaysSoAndKeepsTheMainWindow) {
  toSummary("RadioButton2");
  const std::size_t told = t.dialogs.count();
  click("NextButton");  // Finish
  ASSERT_EQ(t.dialogs.count(), told + 1);
  EXPECT_EQ(t.dialogs.lastMessage(), "Error:  Not enough memory to duplicate your web folder.");
  EXPECT_EQ(exitCode, -1);
  EXPECT_FALSE(t.state.isQuitting);
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(t.jobs.busy());
  EXPECT_TRUE(main->controls().SelectButton->isEnabled());
  EXPECT_EQ(t.state.thisWebFolderPath, shop);
  const std::string output = sites + "Rerozovar Output/";
  EXPECT_FALSE(platform::exists(output + "shop"));

  t.jobs.failThreads = false;
  main->part<StartupPart>()->startNormally();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !t.jobs.busy(); }, 20000));
  EXPECT_TRUE(platform::isRegularFile(output + "shop/images/a.txt"));
}

TEST_F(WelcomeTest, EveryMnemonicOfEachPageIsItsOwn) {
  EXPECT_EQ(clashes(wizard), QStringList()) << step();
  chooseWebFolder(shop);
  EXPECT_EQ(clashes(wizard), QStringList()) << step();  // with Browse
  click("NextButton");
  EXPECT_EQ(clashes(wizard), QStringList()) << step();
  click("NextButton");
  EXPECT_EQ(clashes(wizard), QStringList()) << step();  // the connection choices
  choose("RadioButton1");
  click("NextButton");
  EXPECT_EQ(named<QPushButton>("NextButton")->text(), "F&inish");
  EXPECT_EQ(clashes(wizard), QStringList()) << "F&inish beside the &File menu";
}

// The keyboard alone: it starts on Next; each press of Return is one
// action whatever the platform theme does at the key's release (a theme
// whose buttons take Return presses a button again there if it is still
// down), a focused button takes Return for itself, and Escape and F1 do
// what they do in every window.
TEST_F(WelcomeTest, EachKeyPressDoesOneThingAndTheKeyboardStartsOnNext) {
  int manuals = 0;
  t.actions.setHandler("HelpShowManual", [&] { ++manuals; });
  QSignalSpy quit(wizard.data(), &Welcome::quitRequested);
  ASSERT_TRUE(QTest::qWaitForWindowActive(wizard));
  auto* next = named<QPushButton>("NextButton");
  EXPECT_EQ(QApplication::focusWidget(), next);

  t.files.answer({shop});
  QTest::keyPress(next, Qt::Key_Return);
  EXPECT_FALSE(next->isDown()) << "left down, the release would press it again";
  QTest::keyRelease(next, Qt::Key_Return);
  QTest::qWait(250);  // longer than an animated click lasts
  EXPECT_EQ(t.files.requests.size(), 1u) << "one folder chooser";
  EXPECT_EQ(wizard->page(), 1);

  // On Browse, Return browses (cancelled: the page stays).
  auto* browse = named<QPushButton>("BrowseButton");
  browse->setFocus(Qt::TabFocusReason);
  t.files.answer({});
  QTest::keyClick(browse, Qt::Key_Return);
  ASSERT_EQ(t.files.requests.size(), 2u);
  EXPECT_EQ(t.files.requests.back().prompt, "Choose a folder to hold the Rerozovar Output folder:");
  EXPECT_EQ(wizard->page(), 1);
  // Where no control takes it, Return presses Next: once.
  QTest::keyClick(wizard, Qt::Key_Return);
  EXPECT_EQ(wizard->page(), 2);
  EXPECT_EQ(t.files.requests.size(), 2u);

  // On a radio button Return presses Next too, and never turns the button
  // on or off (Space does).
  QTest::keyClick(wizard, Qt::Key_Return);
  ASSERT_EQ(wizard->page(), 3);
  auto* dialup = named<QRadioButton>("RadioButton2");
  dialup->setFocus(Qt::TabFocusReason);
  QTest::keyClick(dialup, Qt::Key_Return);
  EXPECT_FALSE(dialup->isChecked());
  EXPECT_EQ(t.dialogs.lastMessage(), "Please select your Internet connection method.");
  QTest::keyClick(dialup, Qt::Key_Space);
  ASSERT_TRUE(dialup->isChecked());
  QTest::keyClick(dialup, Qt::Key_Return);
  EXPECT_EQ(wizard->page(), 4);

  QTest::keyClick(wizard, Qt::Key_F1);
  EXPECT_EQ(manuals, 1);
  EXPECT_TRUE(t.actions.action("HelpShowManual")->isEnabled()) << "Help › Manual as well";
  QTest::keyClick(wizard, Qt::Key_Escape);
  EXPECT_EQ(quit.count(), 0) << "as the close box does: Quit is off on the summary";
  click("BackButton");
  QTest::keyClick(wizard, Qt::Key_Escape);
  EXPECT_EQ(quit.count(), 1);
}

// A later start while the wizard shows brings the wizard back, minimized
// or not; the main window stays hidden behind it.
TEST_F(WelcomeTest, ALaterStartBringsTheMinimizedWizardBack) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
  wizard->setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(wizard->isMinimized());
  main->part<OpenDocumentsPart>()->open({}, true);
  EXPECT_FALSE(wizard->isMinimized());
  EXPECT_TRUE(QTest::qWaitForWindowActive(wizard));
  EXPECT_FALSE(main->isVisible());
}

// Run on the small screens as well (SmallScreen in ScreenFit_test): each
// page's texts whole, the summary's last line and
// the exit text too.
TEST_F(WelcomeTest, EveryPageShowsItsTextsWholeOnItsScreen) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
  const QRect screen = wizard->screen()->availableGeometry();
  const auto whole = [&] {
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.contains(wizard->frameGeometry())) << step();
    // A page taller than a small screen's room scrolls: each text is whole
    // once scrolled to.
    auto* page = static_cast<QScrollArea*>(named<QStackedWidget>("PagePanel1")->currentWidget());
    for (QLabel* l : page->findChildren<QLabel*>()) {
      if (!l->isVisibleTo(wizard) || l->text().isEmpty()) continue;
      page->ensureWidgetVisible(l, 0, 0);
      QCoreApplication::processEvents();
      const QRect r(l->mapTo(wizard, QPoint(0, 0)), l->size());
      EXPECT_TRUE(wizard->rect().contains(r)) << l->objectName().toStdString() << ", " << step();
      EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->objectName().toStdString() << ", " << step();
    }
    for (const char* b : {"NextButton", "QuitButton"}) {
      const QWidget* w = named(b);
      EXPECT_TRUE(wizard->rect().contains(QRect(w->mapTo(wizard, QPoint(0, 0)), w->size()))) << b;
    }
  };
  whole();
  chooseWebFolder(shop);
  whole();
  click("NextButton");
  whole();
  click("NextButton");
  choose("RadioButton2");  // with the dial-up note
  whole();
  click("NextButton");
  ASSERT_EQ(wizard->page(), 4);
  EXPECT_TRUE(textOf("Settings").endsWith("Internet connection: Dialup"));
  EXPECT_TRUE(textOf("ExitWizard").endsWith("will be duplicated."));
  whole();
}

TEST_F(WelcomeTest, TheHeadingIsWholeWithAMarginAtEachSide) {
  auto* heading = named<QLabel>("Attention");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
  const QRect r(heading->mapTo(wizard, QPoint(0, 0)), heading->size());
  EXPECT_GE(heading->width(), heading->fontMetrics().horizontalAdvance(heading->text()));
  EXPECT_GE(r.left(), 10);
  EXPECT_LE(r.right(), wizard->width() - 10);
}

TEST_F(WelcomeTest, BackUndoesEachPageAndLeavesOneStep) {
  chooseWebFolder(shop);
  click("NextButton");
  const std::string output = sites + "Rerozovar Output/";
  ASSERT_EQ(t.state.RerozovarOutputPath, output);

  // Back from page 2 forgets the output path; the empty folder the
  // wizard made for it goes too, and is made again by the next Next.
  click("BackButton");
  EXPECT_EQ(wizard->page(), 1);
  EXPECT_EQ(step(), "This wizard will guide you through the configuration process - Step 2");
  EXPECT_TRUE(browseShown());
  EXPECT_EQ(t.state.RerozovarOutputPath, "");
  EXPECT_EQ(wizard->outputFolder(), "");
  EXPECT_FALSE(platform::exists(output));
  click("NextButton");
  ASSERT_EQ(t.state.RerozovarOutputPath, output);
  EXPECT_TRUE(platform::isDirectory(output));
  // One that holds something by then stays, with what it holds.
  ASSERT_TRUE(platform::writeFileAtomic(output + "notes.txt", "mine"));
  click("BackButton");
  EXPECT_TRUE(platform::exists(output + "notes.txt"));

  // Back from page 1 takes the web folder out again; a new choice gives
  // a single fresh row.
  click("BackButton");
  EXPECT_EQ(wizard->page(), 0);
  EXPECT_FALSE(named("BackButton")->isEnabled());
  EXPECT_FALSE(browseShown());
  EXPECT_EQ(t.state.thisWebFolderPath, "");
  EXPECT_EQ(main->controls().CurrentWebFolderMenu->count(), 0);
  const std::string other = sites + "blog/";
  ASSERT_TRUE(platform::makeDirectories(other));
  ASSERT_TRUE(platform::writeFileAtomic(other + "index.html", "<p>blog</p>"));
  chooseWebFolder(other);
  ASSERT_EQ(main->controls().CurrentWebFolderMenu->count(), 1);
  EXPECT_EQ(main->controls().CurrentWebFolderMenu->currentText().toStdString(), "blog   |   " + other);

  // Back from the connection page and the summary clears the choice.
  click("NextButton");
  click("NextButton");
  choose("RadioButton1");
  click("NextButton");
  ASSERT_EQ(wizard->page(), 4);
  click("BackButton");
  EXPECT_EQ(named<QPushButton>("NextButton")->text(), "&Next");
  EXPECT_TRUE(named("QuitButton")->isEnabled());
  for (const char* radio : {"RadioButton1", "RadioButton2", "RadioButton3"})
    EXPECT_FALSE(named<QRadioButton>(radio)->isChecked()) << radio;
  click("NextButton");
  EXPECT_EQ(wizard->page(), 3);
  EXPECT_EQ(t.dialogs.lastMessage(), "Please select your Internet connection method.");
  EXPECT_EQ(step(), "This wizard will guide you through the configuration process - Step 4");
}

TEST_F(WelcomeTest, QuitOrAWindowCloseEndsTheProgramWithNothingStored) {
  QSignalSpy quit(wizard.data(), &Welcome::quitRequested);
  const std::string before = storedPreferences();
  chooseWebFolder(shop);
  click("NextButton");  // the output folder is made, and goes with the Quit
  ASSERT_TRUE(platform::isDirectory(sites + "Rerozovar Output"));
  click("QuitButton");
  EXPECT_EQ(quit.count(), 1);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(t.state.isQuitting);
  EXPECT_EQ(storedPreferences(), before);
  EXPECT_EQ(storedPreferences().find("shop"), std::string::npos);
  EXPECT_FALSE(platform::exists(sites + "Rerozovar Output"));

  // The window manager's close box, should it offer one, is a Quit too;
  // the wizard stays until the program ends.
  wizard->close();
  EXPECT_EQ(quit.count(), 2);
  EXPECT_TRUE(wizard->isVisible());

  // So is the menu's Quit while the wizard is in front.
  wizard->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(wizard));
  t.actions.action("FileQuit")->trigger();
  EXPECT_EQ(quit.count(), 3);
}

TEST_F(WelcomeTest, ALogoutWhileTheWizardShowsStoresNothingEither) {
  const std::string before = storedPreferences();
  chooseWebFolder(shop);
  click("NextButton");  // the output folder is made
  main->part<QuitPart>()->quit(false);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(storedPreferences(), before);
}

TEST_F(WelcomeTest, ACancelledChoiceOfTheWebFolderStaysOnTheFirstPage) {
  t.files.answer({});
  click("NextButton");
  EXPECT_EQ(wizard->page(), 0);
  EXPECT_EQ(main->controls().CurrentWebFolderMenu->count(), 0);
  EXPECT_EQ(t.state.thisWebFolderPath, "");
}

TEST_F(WelcomeTest, TheWebFolderIsPutToTheChoiceTestsWithTheWizardsOwnQuestions) {
  // A folder without an index file: the wizard's question, then a second
  // choice that passes.
  const std::string plain = sites + "plain/";
  ASSERT_TRUE(platform::makeDirectories(plain + "sub"));
  t.files.answer({plain});
  t.dialogs.answer(DialogButton::Action);  // "Choose..."
  t.files.answer({shop});
  click("NextButton");
  ASSERT_EQ(t.dialogs.count(), 1u);
  EXPECT_EQ(t.dialogs.lastMessage(),
            "The main directory of this web folder does not contain an index file. Do you want to "
            "choose again or continue?");
  EXPECT_EQ(t.files.requests.at(0).startFolder, sites);
  EXPECT_EQ(wizard->page(), 1);
  EXPECT_EQ(t.state.thisWebFolderPath, shop);

  // The Sites folder itself is refused; "Cancel" keeps the first page.
  click("BackButton");
  t.files.answer({sites});
  t.dialogs.answer(DialogButton::Cancel);
  click("NextButton");
  EXPECT_NE(t.dialogs.lastMessage().find("You may not choose the Sites folder"), std::string::npos);
  EXPECT_EQ(wizard->page(), 0);
  EXPECT_EQ(t.state.thisWebFolderPath, "");
}

TEST_F(WelcomeTest, BrowseRefusesTheWebFolderAndStopEndsTheProgramWithNothingStored) {
  QSignalSpy quit(wizard.data(), &Welcome::quitRequested);
  const std::string before = storedPreferences();
  chooseWebFolder(shop);

  // The web folder itself, then a folder inside it: refused; "Stop" ends
  // the program at once.
  t.files.answer({shop});
  t.dialogs.answer(DialogButton::Action);  // "Choose..."
  t.files.answer({shop + "images/"});
  t.dialogs.answer(DialogButton::Cancel);  // "Stop"
  click("BrowseButton");
  const auto shown = t.dialogs.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].message,
            "You may not choose your web folder to hold the Rerozovar Output folder. Do you want "
            "to choose again or stop?");
  EXPECT_EQ(shown[0].actionCaption, "Choose...");
  EXPECT_EQ(shown[0].cancelCaption, "Stop");
  EXPECT_EQ(shown[0].icon, static_cast<int>(DialogIcon::Caution));
  EXPECT_EQ(shown[0].escapeButton, DialogButton::Action) << "Escape and the close box choose again";
  EXPECT_EQ(shown[1].message, std::string(wizard::refusalQuestion(wizard::OutputParent::InsideWebFolder)));
  EXPECT_EQ(quit.count(), 1);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(t.state.isQuitting);
  EXPECT_EQ(storedPreferences(), before);
  EXPECT_FALSE(platform::exists(shop + "images/Rerozovar Output"));
  EXPECT_FALSE(platform::exists(shop + "Rerozovar Output"));
}

// Browse refuses a place whose Rerozovar Output folder would hold the web
// folder (one whose pages all lie in its subfolders is not taken for a
// duplicate by the web folder's choice).
TEST_F(WelcomeTest, BrowseRefusesAnOutputFolderThatHoldsTheWebFolder) {
  const std::string held = root + "Rerozovar Output/site/";
  ASSERT_TRUE(platform::makeDirectories(held + "pages"));
  ASSERT_TRUE(platform::writeFileAtomic(held + "pages/index.html", "<p>site</p>\n"));
  t.dialogs.answer(DialogButton::Cancel);  // "Continue" without an index file
  t.dialogs.answer(DialogButton::Cancel);  // and without pages at the top
  chooseWebFolder(held);
  ASSERT_EQ(wizard->page(), 1);
  t.files.answer({root});
  t.dialogs.answer(DialogButton::Action);  // "Choose..."
  t.files.answer({});                      // then cancelled
  const std::size_t before = t.dialogs.count();
  click("BrowseButton");
  ASSERT_EQ(t.dialogs.count(), before + 1);
  EXPECT_EQ(t.dialogs.lastMessage(),
            "You may not choose this folder: its Rerozovar Output folder holds your web folder. Do "
            "you want to choose again or stop?");
  EXPECT_EQ(wizard->page(), 1);
  EXPECT_EQ(t.state.RerozovarOutputPath, "");
}

TEST_F(WelcomeTest, BrowseMakesTheOutputFolderWhereChosen) {
  chooseWebFolder(shop);

  // A cancelled Browse changes nothing.
  t.files.answer({});
  click("BrowseButton");
  EXPECT_EQ(wizard->page(), 1);
  EXPECT_EQ(t.state.RerozovarOutputPath, "");

  // A folder elsewhere on the same file system: made there, page 2.
  const std::string elsewhere = root + "Output place/";
  ASSERT_TRUE(platform::makeDirectories(elsewhere));
  t.files.answer({elsewhere});
  click("BrowseButton");
  EXPECT_EQ(wizard->page(), 2);
  EXPECT_EQ(step(), "This wizard will guide you through the configuration process - Step 3");
  EXPECT_EQ(t.state.RerozovarOutputPath, elsewhere + "Rerozovar Output/");
  EXPECT_EQ(textOf("ChosenOutputFolder").toStdString(), elsewhere + "Rerozovar Output/");
  EXPECT_TRUE(platform::isDirectory(elsewhere + "Rerozovar Output"));
}

TEST_F(WelcomeTest, AnOutputFolderThatCannotBeMadeKeepsTheWizardOnTheWebFolderPage) {
  chooseWebFolder(shop);
  ASSERT_EQ(::chmod(sites.c_str(), 0555), 0);
  {
    testing::FileModesHold asUser;
    click("NextButton");  // beside the web folder
    EXPECT_EQ(wizard->page(), 1);
    EXPECT_EQ(step(), "This wizard will guide you through the configuration process - Step 2");
    EXPECT_TRUE(browseShown());
    EXPECT_TRUE(named("BackButton")->isEnabled());
    EXPECT_EQ(t.state.RerozovarOutputPath, "");
    EXPECT_EQ(t.dialogs.lastMessage(), "Could not create the Rerozovar Output folder.");
    EXPECT_EQ(t.dialogs.shown().back().explanation, sites + "Rerozovar Output: " + std::strerror(EACCES) +
                                                        ".\nMaybe the selected volume is locked or full.");

    t.files.answer({sites});  // Browse to the same locked place
    click("BrowseButton");
    EXPECT_EQ(wizard->page(), 1);
    EXPECT_EQ(t.dialogs.count(), 2u);
    EXPECT_EQ(t.dialogs.lastMessage(), "Could not create the Rerozovar Output folder.");
  }
  ::chmod(sites.c_str(), 0755);
  EXPECT_FALSE(platform::exists(sites + "Rerozovar Output"));
}

TEST_F(WelcomeTest, TheConnectionChoiceSetsTheUpdateSettingsAtOnce) {
  t.settings.set("CheckUpdate", false);
  t.settings.set("DirectConnect", false);
  chooseWebFolder(shop);
  click("NextButton");
  click("NextButton");
  choose("RadioButton1");
  EXPECT_TRUE(t.settings.getBool("DirectConnect"));
  EXPECT_TRUE(t.settings.getBool("CheckUpdate"));
  EXPECT_FALSE(named("StaticText4")->isVisibleTo(wizard));
  choose("RadioButton2");
  EXPECT_TRUE(named("StaticText4")->isVisibleTo(wizard));
  choose("RadioButton3");
  EXPECT_FALSE(named("StaticText4")->isVisibleTo(wizard));
  EXPECT_FALSE(t.settings.getBool("DirectConnect"));
  EXPECT_FALSE(t.settings.getBool("CheckUpdate"));
  click("NextButton");
  EXPECT_EQ(wizard->page(), 4);
  EXPECT_TRUE(textOf("Settings").endsWith("Internet connection: None"));
}

// Folder names are shown as they are: a folder named "<b>site" is not
// markup, in the wizard's pages, its summary or the main window after it.
TEST_F(WelcomeTest, PathsAndTheSummaryShowAsTheyAre) {
  const std::string odd = sites + "<b>site/";
  ASSERT_TRUE(platform::makeDirectories(odd));
  ASSERT_TRUE(platform::writeFileAtomic(odd + "index.html", "<p>x</p>\n"));
  const auto noMarkup = [](QWidget* window) {
    for (QLabel* l : window->findChildren<QLabel*>())
      EXPECT_FALSE(l->textFormat() == Qt::RichText ||
                   (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
          << l->objectName().toStdString() << ": " << l->text().toStdString();
  };
  chooseWebFolder(odd);
  EXPECT_EQ(textOf("ChosenWebFolder").toStdString(), odd);
  noMarkup(wizard);
  click("NextButton");
  EXPECT_EQ(textOf("ChosenOutputFolder").toStdString(), sites + "Rerozovar Output/");
  click("NextButton");
  choose("RadioButton1");
  click("NextButton");
  ASSERT_EQ(wizard->page(), 4);
  EXPECT_TRUE(textOf("Settings").startsWith(QString::fromStdString("Web folder path:\n" + odd)));
  noMarkup(wizard);
  noMarkup(main.get());
}

}  // namespace
}  // namespace trimora::ui
