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
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <ostream>

#include <map>
#include <memory>

#include "app/ControlEnabling.h"
#include "logs/LogArea.h"
#include "logs/Selection.h"
#include "settings/SmartHandling.h"
#include "ui/Mnemonics.h"
#include "ui/TestServices.h"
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
