// The windows by the keyboard alone: where Tab takes the focus in each
// window (past the log list, onto the radio button that is on), the smart
// mode text worked from the keyboard, one mnemonic per letter in each
// window, and the desktop's keys for the manual and the preferences.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <functional>
#include <ostream>

#include <map>
#include <memory>

#include "app/ControlEnabling.h"
#include "logs/LogArea.h"
#include "logs/Selection.h"
#include "settings/SmartHandling.h"
#include "ui/Mnemonics.h"
#include "ui/TestServices.h"
#include "ui/guidance/AboutTMR.h"
#include "ui/guidance/Guidance.h"
#include "ui/main/BrokenLinksPart.h"
#include "ui/main/FindPart.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PreferencesPart.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {
namespace {

QString nameOf(const QWidget* w) {
  if (!w) return "(none)";
  if (!w->objectName().isEmpty()) return w->objectName();
  if (!w->accessibleName().isEmpty()) return w->accessibleName();
  return QString::fromLatin1(w->metaObject()->className());
}

// Presses Tab from the focused control until the focus comes back to where
// it was, and lists the controls it went to on the way.
QStringList walkOf(QWidget* window);
std::string tabWalk(QWidget* window) { return walkOf(window).join(", ").toStdString(); }
QStringList walkOf(QWidget* window) {
  window->show();
  window->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(window));
  const QWidget* start = QApplication::focusWidget();
  QStringList walk;
  for (int i = 0; i < 80; ++i) {
    QWidget* now = QApplication::focusWidget();
    walk << nameOf(now);
    QTest::keyClick(now, Qt::Key_Tab);
    if (QApplication::focusWidget() == start) break;
  }
  return walk;
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.state.RerozovarOutputPath = "/home/me/Rerozovar Output/";
    window = std::make_unique<MainWindow>(t.services);
    window->open();
    c().Hints->show();  // as the start-up does
  }
  const MainWindowControls& c() const { return window->controls(); }
  PrefsWindow& prefs() { return window->part<PreferencesPart>()->prefs(); }

  TestServices t;
  std::unique_ptr<MainWindow> window;
};

TEST_F(KeyboardTest, TabWalksTheMainWindowPastTheLogAndOntoTheScopeThatIsOn) {
  window->part<LogListPart>()->appendRows({{{"a.html", "  1200", " 12"}, ""}, {{"b.css", "   340", " 8"}, ""}});
  window->setAdvancedControls(true);
  c().SelectAFolder->setChecked(true);  // as the stored scope is set
  c().SmartHandlingOn->setChecked(true);
  c().LogList->setFocus();
  // Past the log at once, rows or not; of the scope only the one that is on.
  EXPECT_EQ(tabWalk(window.get()),
            "LogList, StopProcessButton, HistoryLogButton, PrefButton, FunctionButton, SelectAFolder, "
            "doRecursive, SelectButton, SmartHandlingOn, SmartModeDisplay, CurrentWebFolderMenu, "
            "HelpWindowInfo");

  // Shift+Tab too.
  c().LogList->setFocus();
  QTest::keyClick(c().LogList, Qt::Key_Backtab);
  EXPECT_EQ(nameOf(QApplication::focusWidget()), "HelpWindowInfo");

  // The scope turned on by the program is where Tab lands next time.
  c().SelectAFile->setChecked(true);
  c().FunctionButton->setFocus();
  QTest::keyClick(c().FunctionButton, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), c().SelectAFile);
  // The arrows move within the group, and turn on the button they reach.
  QTest::keyClick(c().SelectAFile, Qt::Key_Down);
  EXPECT_TRUE(c().SelectAFolder->isChecked());
  QTest::keyClick(c().SelectAFolder, Qt::Key_Tab);
  EXPECT_EQ(nameOf(QApplication::focusWidget()), "doRecursive") << "shown with the advanced settings";
}

TEST_F(KeyboardTest, TheSmartModeTextChangesItsModeByTheKeyboard) {
  c().SmartHandlingOn->setChecked(true);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  c().SmartModeDisplay->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), c().SmartModeDisplay);
  ASSERT_EQ(SmartHandling::currentMode(t.settings), SmartMode::DateTime);
  QTest::keyClick(c().SmartModeDisplay, Qt::Key_Space);
  EXPECT_EQ(SmartHandling::currentMode(t.settings), SmartMode::Today);
  EXPECT_EQ(c().SmartModeDisplay->text(), "Today");
  QTest::keyClick(c().SmartModeDisplay, Qt::Key_Return);
  EXPECT_EQ(SmartHandling::currentMode(t.settings), SmartMode::Since);

  // Off with smart handling: out of the walk, and keys do nothing.
  c().SmartHandlingOn->setChecked(false);
  EXPECT_FALSE(walkOf(window.get()).contains("SmartModeDisplay"));
  EXPECT_EQ(SmartHandling::currentMode(t.settings), SmartMode::Since);
}

TEST_F(KeyboardTest, TabWalksThePreferencesWindowOntoTheModeThatIsOn) {
  PrefsWindow& p = prefs();
  // The window sets its buttons from the settings with their signals
  // blocked.
  t.settings.set("DateTime", false);
  t.settings.set("DateToday", true);
  p.showPrefs(2);  // Smart Handling
  const QStringList walk = walkOf(&p);
  // Of the four modes only the one that is on.
  QStringList modes;
  for (const char* mode : {"DateTime", "DateToday", "DateDefined", "FileSize"})
    if (walk.contains(mode)) modes << mode;
  EXPECT_EQ(modes, QStringList({"DateToday"})) << walk.join(", ").toStdString();
  for (const char* name : {"qt_tabwidget_tabbar", "HelpInfo", "DefaultPrefButton", "CancelPrefButton", "SavePrefButton"})
    EXPECT_TRUE(walk.contains(name)) << name << " in " << walk.join(", ").toStdString();
}

TEST_F(KeyboardTest, EveryMnemonicOfAWindowIsItsOwn) {
  // The main window with each caption its buttons can take.
  EXPECT_EQ(clashes(window.get()), QStringList());
  struct Captions {
    QAbstractButton* button;
    std::string_view caption;
  };
  const Captions others[] = {
      {c().ViewCodeButton, logs::kEditCode},         {c().ViewButton, logs::kViewImage},
      {c().HideButton, logs::kShowCurrentLog},       {c().HideButton, logs::kHideCurrentLog},
      {c().SelectButton, "&Select..."},              {c().SelectButton, "&Start"},
  };
  for (const Captions& o : others) {
    o.button->setText(QString::fromUtf8(o.caption.data(), static_cast<qsizetype>(o.caption.size())));
    EXPECT_EQ(clashes(window.get()), QStringList()) << o.caption;
  }
  window->setAdvancedControls(true);
  EXPECT_EQ(clashes(window.get()), QStringList());
  EXPECT_EQ(clashes(&prefs()), QStringList());
}

// Ctrl+Q quits from every window, those whose bar has no Quit and those
// without a bar; the small windows start with the keyboard on their
// default button, or in the field to type in.
TEST_F(KeyboardTest, CtrlQQuitsFromEveryWindowAndTheSmallOnesStartOnTheirDefaultButton) {
  int quits = 0;
  t.actions.setHandler("FileQuit", [&] { ++quits; });
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Guidance guidance(t.services);
  guidance.setParentWindow(window.get());
  struct Shown {
    const char* what;
    std::function<QWidget*()> show;
    const char* keyboard;  // where the keyboard starts
  };
  const Shown windows[] = {
      {"Preferences",
       [&]() -> QWidget* {
         prefs().showPrefs(0);
         return &prefs();
       },
       "SavePrefButton"},
      {"About",
       [&]() -> QWidget* {
         guidance.showAbout();
         return guidance.aboutWindow();
       },
       "CloseButton1"},
      {"the broken-links notice",
       [&]() -> QWidget* {
         window->part<BrokenLinksPart>()->showBrokenLinksAdvice();
         return window->part<BrokenLinksPart>()->notice();
       },
       "OKBrokenLinks"},
      {"Find",
       [&]() -> QWidget* {
         window->part<FindPart>()->EditFind();
         return QApplication::activeModalWidget();
       },
       "FindText"},
  };
  for (const Shown& w : windows) {
    SCOPED_TRACE(w.what);
    QWidget* shown = w.show();
    ASSERT_TRUE(shown);
    shown->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == shown; }))
        << nameOf(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(nameOf(QApplication::focusWidget()).toStdString(), w.keyboard);
    const int before = quits;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, before + 1);
    if (shown == &prefs()) prefs().cancel();
    shown->close();
    QCoreApplication::processEvents();
  }
}

// Return on a notice's "Don't show this message again." box answers the
// notice and leaves the box as it was, whatever the theme's buttons do with
// Return; Space ticks it.
TEST_F(KeyboardTest, ReturnOnANoticesCheckBoxAnswersAndNeverTicksIt) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  t.actions.action("FileOpenLogwithTextEdit")->trigger();
  auto* notice = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  ASSERT_TRUE(notice);
  auto* box = notice->findChild<QCheckBox*>("DontShowMsg1");
  box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(box, Qt::Key_Space);
  ASSERT_TRUE(box->isChecked());
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(notice->result(), QDialog::Accepted);
  EXPECT_TRUE(t.dialogs.lastMessage().starts_with("Could not find the file")) << "OK: the log is looked for";
}

// Home and End (with Ctrl or without) go to the first and the last row
// that names a file; Space selects a row also before an arrow key made one
// current.
TEST_F(KeyboardTest, TheLogListTakesHomeEndAndSpaceAsAList) {
  LogListPart* part = window->part<LogListPart>();
  part->appendRows({{{"", "", ""}, ""},
                    {{"- Optimized Files", "", ""}, ""},
                    {{"Site/a.html", "  1200", " 12"}, ""},
                    {{"Site/b.css", "   340", " 8"}, ""},
                    {{" ", "", ""}, ""},
                    {{"Average load and display time of your site is 35% faster", "", ""}, ""}});
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTableView* list = c().LogList;
  list->setFocus();
  const auto selected = [&] {
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
  };
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int row;
  } presses[] = {{Qt::Key_End, Qt::NoModifier, 3},
                 {Qt::Key_Home, Qt::ControlModifier, 2},
                 {Qt::Key_End, Qt::ControlModifier, 3},
                 {Qt::Key_Home, Qt::NoModifier, 2}};
  for (const auto& p : presses) {
    QTest::keyClick(list, p.key, p.mods);
    EXPECT_EQ(selected(), p.row) << QKeySequence(p.mods | p.key).toString().toStdString();
  }

  // A list of one row, its rows come after the list took the focus.
  part->clearRows();
  part->appendRows({{{"Site/a.html", "  1200", " 12"}, ""}});
  ASSERT_TRUE(list->hasFocus());
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(selected(), 0);
}

// Whether a control shows the highlight colour along its left edge, as the
// user sees it drawn.
bool ringShown(QWidget* w) {
  const QImage seen = w->grab().toImage();
  const QColor highlight = w->palette().color(QPalette::Active, QPalette::Highlight);
  return seen.pixelColor(0, seen.height() / 2) == highlight && seen.pixelColor(1, seen.height() / 3) == highlight;
}

TEST_F(KeyboardTest, AListOrATextReachedByTabShowsThatItHasTheFocus) {
  // The log's rows came after the list was made: no row is current; the
  // exclusion list is empty. Neither is marked by the style.
  window->part<LogListPart>()->appendRows({{{"a.html", "  1200", " 12"}, ""}, {{"b.css", "   340", " 8"}, ""}});
  QWidget* excluded = prefs().findChild<QWidget*>("ExcludedItems");
  ASSERT_NE(excluded, nullptr);
  const struct {
    QWidget* window;
    QWidget* area;
    std::function<void()> open;
  } areas[] = {{&prefs(), excluded, [&] { prefs().showPrefs(0); }},
               {window.get(), c().LogList, [&] { window->show(); }}};
  for (const auto& a : areas) {
    SCOPED_TRACE(nameOf(a.area).toStdString());
    a.open();
    a.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(a.window));
    // Tab until it is reached.
    for (int i = 0; i < 80 && QApplication::focusWidget() != a.area; ++i) {
      EXPECT_FALSE(ringShown(a.area));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), a.area) << nameOf(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(ringShown(a.area));
    QTest::keyClick(a.area, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), a.area);
    EXPECT_FALSE(ringShown(a.area)) << "only while it has the focus";
    a.window->hide();
  }
}

TEST_F(KeyboardTest, F1OpensTheManualAndPreferencesHasTheDesktopsKey) {
  int manuals = 0;
  t.actions.setHandler("HelpShowManual", [&] { ++manuals; });
  const QList<QKeySequence> prefsKeys = t.actions.action("EditPreferences")->shortcuts();
  for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Preferences))
    EXPECT_TRUE(prefsKeys.contains(key)) << key.toString().toStdString();
  EXPECT_TRUE(t.actions.action("HelpShowManual")->shortcuts().contains(QKeySequence(Qt::Key_F1)));

  // From the main window and from a window whose bar has no Help menu.
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_F1);
  EXPECT_EQ(manuals, 1);
  PrefsWindow& p = prefs();
  QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier);
  EXPECT_TRUE(p.isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
  QTest::keyClick(&p, Qt::Key_F1);
  EXPECT_EQ(manuals, 2);
}

}  // namespace
}  // namespace trimora::ui
