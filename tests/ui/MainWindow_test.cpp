// The main window on real widgets: its named controls, layout, menus and
// their enabling, the lower part and the help tags.

#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include <map>
#include <memory>

#include "settings/SmartHandling.h"
#include "ui/app/ElidedLabel.h"
#include "ui/TestServices.h"

namespace trimora::ui {

namespace {

// Each test gets a fresh fixture but no window: it first prepares settings and state in t, then
// calls open(), and calls showWindow() only when it needs real geometry or isVisible(). Controls
// are reached through c() or, by object name, through named(); both dereference window, so neither
// works before open().
class MainWindowTest : public ::testing::Test {
 protected:
  // May be called again in the same test. The new window is then fully built before the assignment
  // destroys the old one, so the two exist together for a moment.
  void open() {
    window = std::make_unique<MainWindow>(t.services);
    window->open();
  }
  void showWindow() {
    window->show();
    // The native handle is null until the window is first shown, hence the check before
    // isExposed(). A failed ASSERT here leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
  }
  const MainWindowControls& c() const { return window->controls(); }
  // Searches the whole widget tree below the window and gives null when nothing has that object
  // name, so callers either assert on the result or use names already proven to exist.
  QWidget* named(const char* name) const { return window->findChild<QWidget*>(name); }
  // Lets posted layout work run.
  void settle() {
    // One pass can post further events, such as a layout request that follows a resize, so a few
    // rounds are run instead of one.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  QRect inCentral(const QWidget* w) const {
    // Controls sit in different parents, so their own positions can't be compared. Mapping to the
    // central widget gives all of them one origin; it requires w to be a descendant of central.
    return {w->mapTo(window->controls().central, QPoint(0, 0)), w->size()};
  }
  // Every main-window item answered by a counting handler, but `unhandled`
  // and Preferences, which opens the preferences window.
  void handleAllBut(std::string_view unhandled) {
    // Needs an open window, which is passed along with each handler. A test leaves one item out to
    // see how an item without a handler behaves.
    for (QAction* a : t.actions.all()) {
      const std::string name = a->objectName().toStdString();
      if (name == unhandled || name == "EditPreferences") continue;
      // The name is captured by value because the local string ends with each pass. The counter
      // needs no set-up: operator[] creates it at 0 on the first trigger.
      t.actions.setHandler(name, [this, name] { ++calls[name]; }, window.get());
    }
  }
  // The name must be one the main window's bar knows, since action() gives null for others, as it
  // does for "FileSave", and the result is dereferenced here.
  bool enabled(const char* item) const { return t.actions.action(item)->isEnabled(); }

  // Declared before window so that it is destroyed after it: the window is built on t.services and
  // must not outlive them.
  TestServices t;
  std::unique_ptr<MainWindow> window;
  std::map<std::string, int> calls;  // by item, of the handlers above
};

// Covers buttons (push, radio, check) and labels. Any other widget, such as a combo box or a
// progress bar, gives an empty string, which is why the table of controls has nullptr as the
// caption for those.
QString captionOf(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return {};
}

// Keeps the order of the box, so comparing the result with a list checks the order of the items as
// well as their text.
QStringList itemsOf(QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

}  // namespace

// The table is checked on a window that has been opened but not shown, so it describes the state
// that building the window leaves behind, before a job or the start-up changes anything.
TEST_F(MainWindowTest, HasEveryNamedControlWithItsCaptionAndStartingState) {
  // Both values are set before open() because the window takes them over while it opens: the path
  // appears in OutputPathString, and the advanced setting gives "Fo&lder -" and a shown
  // doRecursive.
  t.state.RerozovarOutputPath = "/home/me/Rerozovar Output/";
  t.settings.set("ShowAdvancedControls", true);
  open();
  EXPECT_EQ(window->windowTitle(), "Trimora");

  // One row for each control. The caption includes the "&" of the mnemonic, so a moved mnemonic
  // fails the test just as a changed word does.
  struct Control {
    const char* name;
    const char* caption;  // nullptr: the control has none to check
    bool enabled;
    bool shown;  // before the start-up shows the hint
  };
  // Must stay alive as long as the table, which keeps only the pointer from hint.c_str().
  const std::string hint(kDefaultHint);
  const Control controls[] = {
      {"VersionNumber", "v 5.13", true, true},
      {"LogLineCopied", "Log Line Copied", true, false},
      {"LogList", nullptr, true, true},
      {"CodeField", nullptr, true, false},
      {"Triangle", nullptr, true, false},
      {"ProgressBar1", nullptr, true, true},
      {"ProgressWheel1", nullptr, true, false},
      {"StopProcessButton", "S&top", true, true},
      {"CurrentFile", "File:", true, true},
      {"CurrentFileString", "", true, true},
      {"CurrentProcess", "Process:", true, true},
      {"CurrentProcessString", "", true, true},
      {"FilesProcessingNumber", "", true, true},
      {"van", "of", true, false},
      {"FilesTotalNumber", "", true, true},
      {"Separator1", nullptr, true, true},
      {"Separator2", nullptr, true, true},
      {"Separator3", nullptr, true, true},
      {"Separator4", nullptr, true, true},
      {"Separator5", nullptr, true, true},
      {"HideButton", "Hide/Show", false, true},
      {"HistoryLogButton", "Histor&y Log", true, true},
      {"PrefButton", "Preferences", true, true},
      {"FunctionButton", nullptr, true, true},
      {"SelectAFile", "F&ile", true, true},
      {"SelectAFolder", "Fo&lder -", true, true},
      {"SelectWebFolder", "Entire &Web Folder", true, true},
      {"doRecursive", "Recursive", false, true},
      {"SmartHandlingOn", "Sm&art Handling", true, true},
      {"SmartModeDisplay", "Date + Time", true, true},
      {"cursorMac", nullptr, true, true},
      {"SinceButton", "Select Date...", true, false},
      {"SelectButton", "&Start", true, true},  // the entire web folder's caption
      {"SameAgainButton", "Same Agai&n", false, true},
      {"Hints", hint.c_str(), true, false},
      {"ViewCodeButton", "&View Code", false, true},
      {"ViewButton", "View &Page", false, true},
      {"CurWebFolder", "Current Web Folder  Name | Path:", true, true},
      {"CurrentWebFolderMenu", nullptr, true, true},
      {"HelpWindowInfo", "Enable Help Tags", true, true},
      {"OutputPath", "Output Path:", true, true},
      {"OutputPathString", "/home/me/Rerozovar Output/", true, true},
  };
  for (const Control& want : controls) {
    SCOPED_TRACE(want.name);
    QWidget* w = named(want.name);
    // Ends the whole test at the first control not found, since the checks after it would
    // dereference null.
    ASSERT_NE(w, nullptr);
    if (want.caption) {
      EXPECT_EQ(captionOf(w), QString::fromUtf8(want.caption));
    }
    EXPECT_EQ(w->isEnabled(), want.enabled);
    // isVisibleTo() asks whether the control would be visible if the window were shown.
    // isVisible() would be false for every control here, because the window itself isn't shown.
    EXPECT_EQ(w->isVisibleTo(window.get()), want.shown);
  }
  EXPECT_NE(window->findChild<QMenu*>("ContextualMenu2"), nullptr);

  EXPECT_EQ(itemsOf(c().FunctionButton),
            QStringList({"Optimize Web Files", "Check (and Complete) Tags", "Check for Broken Links"}));
  EXPECT_EQ(c().FunctionButton->currentIndex(), 0);
  // Filled from the stored list, which is empty here.
  EXPECT_EQ(itemsOf(c().CurrentWebFolderMenu), QStringList());
  // The headings are read from the model behind the list. Sections count from 0, so section 1 is
  // the second of the three columns.
  auto* headings = c().LogList->model();
  ASSERT_EQ(headings->columnCount(), 3);
  EXPECT_EQ(headings->headerData(1, Qt::Horizontal).toString(), "Bytes Saved");
  EXPECT_EQ(c().ProgressBar1->maximum(), 100);
  EXPECT_TRUE(c().SelectWebFolder->isChecked());
  // Checked although it is disabled under the entire web folder scope: the two states are
  // independent.
  EXPECT_TRUE(c().doRecursive->isChecked());
  EXPECT_TRUE(c().HelpWindowInfo->isChecked());
  EXPECT_TRUE(c().CodeField->isReadOnly());
  // One scope at a time.
  c().SelectAFile->setChecked(true);
  EXPECT_FALSE(c().SelectWebFolder->isChecked());
}

// Goes from basic to advanced on the same open window, so the caption and the visibility must
// follow the call itself and not only the setting read at opening.
TEST_F(MainWindowTest, BasicSettingsCaptionTheFolderScopeAndHideRecursive) {
  open();  // "Show Advanced Settings" is off by default
  EXPECT_EQ(c().SelectAFolder->text(), "Fo&lder");
  EXPECT_FALSE(c().doRecursive->isVisibleTo(window.get()));
  window->setAdvancedControls(true);
  EXPECT_EQ(c().SelectAFolder->text(), "Fo&lder -");
  EXPECT_TRUE(c().doRecursive->isVisibleTo(window.get()));
}

TEST_F(MainWindowTest, TheAdvancedScopeControlsPushNothingOutOfTheWindow) {
  open();
  c().Hints->show();  // as the start-up does
  showWindow();
  // Basic comes first, so the second pass also covers the switch that makes doRecursive appear and
  // the row get wider.
  for (bool advanced : {false, true}) {
    SCOPED_TRACE(advanced);
    window->setAdvancedControls(advanced);
    settle();
    // The hint keeps the window's right margin.
    const int right = window->controls().central->width() - window->controls().central->layout()->contentsMargins().right();
    for (const char* n : {"Hints", "ViewCodeButton", "ViewButton", "SameAgainButton", "doRecursive"}) {
      SCOPED_TRACE(n);
      // A hidden control takes no part in the layout, so its rectangle says nothing. This skips
      // doRecursive in the basic pass.
      if (!named(n)->isVisibleTo(window.get())) continue;
      EXPECT_LT(inCentral(named(n)).right(), right);
    }
    if (advanced) {
      // The checkbox belongs to the folder scope and must be indented by at least 20 pixels from
      // its radio button.
      EXPECT_GE(inCentral(c().doRecursive).left(), inCentral(c().SelectAFolder).left() + 20);
    }
  }
}

// Measures each control at the design size, enlarges the window by a known step and compares the
// differences, so no absolute position is written into the test.
TEST_F(MainWindowTest, OpensAtTheDesignSizeAndGrowsAsItsControlsAreAnchored) {
  open();
  showWindow();
  QWidget* central = window->controls().central;
  // The design size is that of the central widget; the window as a whole also has to hold the menu
  // bar.
  EXPECT_EQ(central->size(), QSize(MainWindow::kDesignWidth, MainWindow::kDesignHeight));

  // Must name every control in the anchors table below. A name left out would be read from the map
  // as an empty rectangle and compared as if it had been measured.
  const char* names[] = {"LogList",       "ProgressBar1",   "CurrentFileString", "CurrentWebFolderMenu",
                         "Separator3",    "Separator4",     "SelectButton",      "FunctionButton",
                         "ViewButton",    "StopProcessButton", "SmartHandlingOn", "HideButton",
                         "PrefButton",    "HelpWindowInfo", "CurrentFile",       "VersionNumber"};
  std::map<std::string, QRect> before;
  for (const char* n : names) before[n] = inCentral(named(n));

  // Two different steps, so a control that moves by the wrong axis's amount can't pass unnoticed.
  const int dx = 100, dy = 80;
  window->resize(window->width() + dx, window->height() + dy);
  // A resize may reach the window later than the call returns. The wait is for the width alone;
  // the settle() after it lets the layouts inside finish.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return central->width() == MainWindow::kDesignWidth + dx;
  }));
  settle();

  // The factors are 0 or 1. SelectButton with 1, 1, 0, 0 must move 100 right and 80 down and keep
  // its size; LogList with 0, 0, 1, 1 must stay in place and become 100 wider and 80 higher.
  struct Anchor {
    const char* name;
    int x, y, w, h;  // how much each grew, in multiples of dx and dy
  };
  const Anchor anchors[] = {
      {"LogList", 0, 0, 1, 1},           // left, top, right, bottom
      {"ProgressBar1", 0, 1, 1, 0},      // left, right, bottom
      {"CurrentFileString", 0, 1, 1, 0},
      {"CurrentWebFolderMenu", 0, 1, 1, 0},
      {"Separator3", 0, 1, 1, 0},
      {"Separator4", 0, 1, 1, 0},
      {"SelectButton", 1, 1, 0, 0},      // right, bottom
      {"FunctionButton", 1, 1, 0, 0},
      {"ViewButton", 1, 1, 0, 0},
      {"StopProcessButton", 1, 1, 0, 0},
      {"SmartHandlingOn", 1, 1, 0, 0},
      {"HideButton", 0, 1, 0, 0},        // left, bottom
      {"PrefButton", 0, 1, 0, 0},
      {"HelpWindowInfo", 0, 1, 0, 0},
      {"CurrentFile", 0, 1, 0, 0},
      {"VersionNumber", 0, 0, 0, 0},     // stays
  };
  for (const Anchor& a : anchors) {
    SCOPED_TRACE(a.name);
    const QRect was = before[a.name], now = inCentral(named(a.name));
    EXPECT_EQ(now.x() - was.x(), a.x * dx);
    EXPECT_EQ(now.y() - was.y(), a.y * dy);
    EXPECT_EQ(now.width() - was.width(), a.w * dx);
    EXPECT_EQ(now.height() - was.height(), a.h * dy);
  }

  // It never gets narrower than the design; shorter only by the log's
  // height, for a small screen, and never so short that the controls below
  // the log are cut.
  const int lower = c().lowerPart->height();
  // Asks for a small size and lets the minimum size decide what the window really gets. The checks
  // below then require that the lost height comes out of the log, with the lower part as high as
  // before and the log still above 0.
  window->resize(400, 300);
  settle();
  EXPECT_GE(central->width(), MainWindow::kDesignWidth);
  EXPECT_LT(central->height(), MainWindow::kDesignHeight);
  EXPECT_EQ(c().lowerPart->height(), lower);
  EXPECT_GT(c().LogList->height(), 0);
}

// Items are compared as QAction pointers, not just by text, because sharing one object between
// bars is what keeps its enabling and handler the same in each of them.
TEST_F(MainWindowTest, MenusHoldTheDesignedItemsSharedWithTheOtherBars) {
  open();
  QStringList titles;
  // Titles are compared in order and to the character, including the space at the end of "&Help ".
  for (QAction* m : window->menuBar()->actions()) titles << m->text();
  EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Configure", "&Manage", "&Help "}));

  struct Item {
    const char* menu;
    const char* name;
    const char* caption;
    const char* key;  // "" none
  };
  const Item items[] = {
      {"FileMenu", "FileOpenMainWindow", "Open Main Window", "Ctrl+O"},
      {"FileMenu", "FileCloseMainWindow", "Close Main Window", "Ctrl+W"},
      {"FileMenu", "FileOpenLogwithTextEdit", "Open History Log with &Text Editor", "Ctrl+L"},
      {"FileMenu", "FilePurgeLog", "Sa&ve and/or Clear History Log...", ""},
      {"FileMenu", "FileSaveCurrentLog", "Save &Current Rerozovar Log...", "Ctrl+S"},
      {"FileMenu", "FilePrintManual", "&Print Manual...", "Ctrl+P"},
      {"FileMenu", "FileQuit", "Quit Trimora", "Ctrl+Q"},
      {"EditMenu", "EditCut", "Cu&t", "Ctrl+X"},
      {"EditMenu", "EditCopy", "&Copy", "Ctrl+C"},
      {"EditMenu", "EditPaste", "&Paste", "Ctrl+V"},
      {"EditMenu", "EditClear", "Cle&ar", ""},
      {"EditMenu", "EditSelectAll", "Select &All", "Ctrl+A"},
      {"EditMenu", "EditFind", "&Find...", "Ctrl+F"},
      {"EditMenu", "EditFindNext", "Fi&nd Next...", "Ctrl+G"},
      {"EditMenu", "EditPreferences", "Preferences...", "Ctrl+,"},
      {"ConfigureMenu", "ConfigureAddWebFolder", "&Add Web Folder to Web Folder Menu...", ""},
      {"ConfigureMenu", "ConfigureRemoveWebFolder", "&Remove Web Folder from Web Folder Menu...", ""},
      {"ConfigureMenu", "ConfigureApplyCustomLabeltoCurrentWebFolder",
       "Apply Custom Label to Current &Web Folder...", ""},
      {"ConfigureMenu", "ConfigureMoveWebFoldersinWebFolderMenu",
       "&Move Web Folders in Web Folder Menu...", ""},
      {"ConfigureMenu", "ConfigureSortWebFoldersinWebFolderMenu",
       "&Sort Web Folders in Web Folder Menu", ""},
      {"ConfigureMenu", "ConfigureChangeLocationofRerozovarOutputFolder",
       "Re&locate Rerozovar Output Folder...", ""},
      {"ConfigureMenu", "ConfigureUndoDontShowMessageCommands",
       "&Undo 'Don't Show Message Again' Settings", ""},
      {"ConfigureMenu", "ConfigureResetPreferencesFile", "R&eset Configuration...", ""},
      {"ManageMenu", "ExtraSynchronizeDuplicateWebFolder",
       "&Synchronize Duplicate Web Folder with the Original", "Ctrl+Y"},
      {"ManageMenu", "ExtraRefreshDuplicateWebFolder", "&Refresh Duplicate Web Folder", ""},
      {"ManageMenu", "ExtraShowUpdateSyncLog", "Show Refresh/Sync &Log", ""},
      {"HelpMenu", "HelpQuickStart", "&Quick Start", ""},
      {"HelpMenu", "HelpShowManual", "&Manual", "F1"},
      {"HelpMenu", "HelpCustomerSupport", "&Product Support...", ""},
      {"HelpMenu", "AppleCheckforUpdate", "&Check for Update...", ""},
      {"HelpMenu", "AppleAboutTMR", "A&bout Trimora...", ""},
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.name);
    // Searches below the menu bar, so each menu has to be a descendant of the bar and carry its
    // object name.
    auto* menu = window->menuBar()->findChild<QMenu*>(item.menu);
    ASSERT_NE(menu, nullptr);
    QAction* a = t.actions.action(item.name);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(menu->actions().contains(a));
    EXPECT_EQ(a->objectName(), item.name);
    EXPECT_EQ(a->text(), QString::fromUtf8(item.caption));
    if (*item.key) {
      // Looks for the key among the shortcuts, so an item may have others besides the one listed.
      // An item with an empty key must have none at all.
      EXPECT_TRUE(a->shortcuts().contains(QKeySequence(item.key))) << item.key;
    } else {
      EXPECT_TRUE(a->shortcuts().isEmpty());
    }
  }
  // This action exists but isn't offered in the menu.
  EXPECT_FALSE(t.actions.action("ExtraOptions")->isVisible());

  // The preferences window's and the code editor's bars share the items
  // that read the same and have their own where the caption differs.
  QWidget other;
  QMenuBar* prefs = t.actions.buildMenuBar(MenuBarKind::Preferences, &other);
  ASSERT_EQ(prefs->actions().size(), 1);
  QStringList prefItems;
  for (QAction* a : prefs->actions().front()->menu()->actions())
    if (!a->isSeparator()) prefItems << a->text();
  EXPECT_EQ(prefItems, QStringList({"&Undo", "Cu&t", "&Copy", "&Paste", "&Delete", "Select &All"}));
  // The same pointer means one shared action. EditClear differs because its caption is "&Delete"
  // on the preferences bar and "Cle&ar" on the main one.
  EXPECT_EQ(t.actions.action("EditCopy", MenuBarKind::Preferences), t.actions.action("EditCopy"));
  EXPECT_NE(t.actions.action("EditClear", MenuBarKind::Preferences), t.actions.action("EditClear"));
  EXPECT_EQ(t.actions.action("EditFind", MenuBarKind::CodeEditor), t.actions.action("EditFind"));
  QAction* findNext = t.actions.action("EditFindNext", MenuBarKind::CodeEditor);
  EXPECT_EQ(findNext->text(), "Find Next");
  // An action with its own caption still has the common object name, so the item is known by one
  // name on every bar.
  EXPECT_EQ(findNext->objectName(), "EditFindNext");
  EXPECT_EQ(t.actions.action("FileSave", MenuBarKind::CodeEditor)->text(), "&Save");
  // Without a bar kind the main window's items are searched, and an item that only the code editor
  // has gives null there.
  EXPECT_EQ(t.actions.action("FileSave"), nullptr);
}

// Walks one window through idle, two web folders, another function, a running job and its end. The
// steps build on each other, so their order matters.
TEST_F(MainWindowTest, AppliesTheEnablingOnEveryChangeOfState) {
  open();
  handleAllBut("HelpQuickStart");
  window->stateChanged();

  // Idle with one web folder.
  EXPECT_TRUE(enabled("ConfigureAddWebFolder"));
  EXPECT_FALSE(enabled("ConfigureRemoveWebFolder"));
  EXPECT_FALSE(enabled("HelpQuickStart")) << "no handler yet: stays off";
  EXPECT_TRUE(enabled("EditPreferences"));
  EXPECT_FALSE(enabled("FileSaveCurrentLog"));

  c().CurrentWebFolderMenu->addItem("A   |   /t/a/");
  c().CurrentWebFolderMenu->addItem("B   |   /t/b/");
  t.state.thisWebFolderPath = "/t/a/";
  // Slot 0 belongs to the function at index 0, the current one at this point. That is what turns
  // saving on in the next checks.
  window->state().currentLogs.set("/t/a/", 0, "a.html\t  12");
  // Writing to the state alone changes no menu item; the enabling is worked out again by this
  // call.
  window->stateChanged();
  EXPECT_TRUE(enabled("ConfigureRemoveWebFolder"));
  EXPECT_TRUE(enabled("FileSaveCurrentLog"));

  // The function names the current log.
  t.state.FunctionIndex = 1;
  window->stateChanged();
  EXPECT_EQ(t.actions.action("FileSaveCurrentLog")->text(), "Save &Current Tag Checker Log...");
  EXPECT_FALSE(enabled("FileSaveCurrentLog")) << "no tag-checker log of this folder yet";

  // A chosen item reaches the handler of the window in front.
  t.actions.action("ConfigureAddWebFolder")->trigger();
  EXPECT_EQ(calls["ConfigureAddWebFolder"], 1);

  // A job: the commands go off, Stop and Quit stay usable, the controls
  // that start work are locked until the job has ended.
  c().StopProcessButton->setEnabled(false);
  // No stateChanged() follows: the window has to react to the start of a job by itself, and to its
  // end as well.
  ASSERT_TRUE(t.jobs.start({.name = "duplicate"}));
  EXPECT_FALSE(enabled("ConfigureAddWebFolder"));
  EXPECT_FALSE(enabled("ExtraSynchronizeDuplicateWebFolder"));
  EXPECT_TRUE(enabled("FileQuit"));
  EXPECT_TRUE(c().StopProcessButton->isEnabled());
  EXPECT_FALSE(c().SelectButton->isEnabled());
  EXPECT_FALSE(c().CurrentWebFolderMenu->isEnabled());
  // Triggering a disabled action does nothing, so the count stays at 1.
  t.actions.action("ConfigureAddWebFolder")->trigger();
  EXPECT_EQ(calls["ConfigureAddWebFolder"], 1);

  // Disabled controls can still be set from code. Changing the scope during the job shows that the
  // end of it works out the enabling for the present scope and doesn't just restore what was
  // enabled before.
  c().SelectAFile->setChecked(true);
  t.jobs.finishNext();
  EXPECT_TRUE(enabled("ConfigureAddWebFolder"));
  EXPECT_TRUE(c().SelectButton->isEnabled());
  EXPECT_FALSE(c().SmartHandlingOn->isEnabled()) << "no Smart Handling for a single file";
  EXPECT_FALSE(c().SameAgainButton->isEnabled());
}

// Both texts contain the heading of a synchronize log, so only the kind passed along can tell them
// apart.
TEST_F(MainWindowTest, JudgesTheCodeFieldByWhatWasPutThereNotByItsText) {
  open();
  handleAllBut("HelpQuickStart");
  // Says that there is an update log to show; ExtraShowUpdateSyncLog is then on as long as the
  // code field holds something else.
  window->state().isUpdateLog = true;
  c().CodeField->show();

  window->setCodeFieldText("<p>A page saying SYNCHRONIZE DUPLICATE WEB FOLDER LOG  here</p>",
                           CodeFieldKind::PageCode);
  EXPECT_TRUE(enabled("EditSelectAll"));
  EXPECT_TRUE(enabled("ExtraShowUpdateSyncLog"));
  EXPECT_TRUE(enabled("EditFind"));

  // With the log itself in the field, the command to show it goes off, and so does Select All.
  // setCodeFieldText() refreshes the enabling, as no stateChanged() is called here.
  window->setCodeFieldText("SYNCHRONIZE DUPLICATE WEB FOLDER LOG  1/2/10 - 10:00\n",
                           CodeFieldKind::UpdateLog);
  EXPECT_FALSE(enabled("EditSelectAll"));
  EXPECT_FALSE(enabled("ExtraShowUpdateSyncLog"));
}

// The window is really shown, so isVisible() and the rectangles can be used directly.
TEST_F(MainWindowTest, TheTriangleGivesTheCodeFieldTheWholeLowerPartAndBack) {
  open();
  showWindow();
  // Both start hidden, and the triangle gives up the lower part only while the code field is
  // visible.
  c().CodeField->show();
  c().Triangle->show();
  settle();
  QWidget* central = window->controls().central;
  const QWidget* below[] = {c().StopProcessButton, c().ProgressBar1, c().CurrentFile,
                            c().CurrentProcessString, c().FilesTotalNumber, c().Separator4,
                            c().HideButton, c().HistoryLogButton, c().PrefButton,
                            c().FunctionButton, c().SelectAFile, c().SelectWebFolder,
                            c().SelectButton, c().SmartHandlingOn, c().SmartModeDisplay,
                            c().ViewButton, c().ViewCodeButton, c().CurWebFolder,
                            c().CurrentWebFolderMenu, c().OutputPath, c().OutputPathString,
                            c().HelpWindowInfo, c().Separator1, c().Separator3};

  c().Triangle->click();
  settle();
  EXPECT_TRUE(window->lowerPartHidden());
  for (const QWidget* w : below) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
  EXPECT_TRUE(c().Triangle->isVisible());
  // The field must reach down to within about 20 pixels of the bottom edge, which proves that the
  // freed space is used and not left blank.
  EXPECT_GE(inCentral(c().CodeField).bottom(), central->height() - 20);

  c().Triangle->click();
  settle();
  EXPECT_FALSE(window->lowerPartHidden());
  for (const QWidget* w : below) EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
  EXPECT_LT(inCentral(c().CodeField).bottom(), inCentral(c().ProgressBar1).top());
  // What only a job or the advanced settings show stays hidden.
  EXPECT_FALSE(c().van->isVisible());
  EXPECT_FALSE(c().doRecursive->isVisible());
  EXPECT_FALSE(c().SinceButton->isVisible());

  // Smart Handling in the since-a-date mode brings "Select Date..." back.
  c().SmartHandlingOn->setChecked(true);
  t.settings.setRadio("DateDefined");
  // Disabled on purpose, so that the check below shows that ShowControls() enables the button as
  // well as showing it.
  c().SinceButton->setEnabled(false);
  // Called directly, without the triangle, so this part doesn't depend on the code field.
  window->HideControls();
  window->ShowControls();
  EXPECT_TRUE(c().SinceButton->isVisible());
  EXPECT_TRUE(c().SinceButton->isEnabled());

  // With the code field hidden the triangle only turns.
  c().CodeField->hide();
  c().Triangle->click();
  EXPECT_FALSE(window->lowerPartHidden());
}

// Asks helpTag() for the text and also sends a real tooltip event, so both the choice of the tag
// and the way it reaches the screen are covered.
TEST_F(MainWindowTest, HelpTagsShowTheStateOfTheirControlOnlyWhileTheBoxIsOn) {
  open();
  showWindow();
  c().SmartModeDisplay->setEnabled(false);  // Smart Handling is off

  const QString disabledTag =
      "Currently disabled because the 'Smart Handling' checkbox has not been checked.";
  EXPECT_EQ(window->helpTag(c().SmartModeDisplay), disabledTag);
  EXPECT_EQ(window->helpTag(c().doRecursive),
            "Currently disabled because the 'Folder' radio button has not been checked.");
  // The same disabled control now gives another reason: a single file as scope takes precedence
  // over the unchecked Smart Handling box.
  c().SelectAFile->setChecked(true);
  EXPECT_EQ(window->helpTag(c().SmartModeDisplay),
            "Currently disabled because Smart Handling does not make sense when you select a file.");
  // Back to the scope under which disabledTag is the right text for the event sent below.
  c().SelectWebFolder->setChecked(true);

  // A real tooltip request over the disabled display, through its pointer area.
  auto ask = [&](QWidget* w) {
    QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w, &e);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(ask(c().cursorMac), disabledTag);

  // click() acts as the user would and also emits clicked(), which setChecked() does not.
  c().HelpWindowInfo->click();
  ASSERT_FALSE(c().HelpWindowInfo->isChecked());
  for (QWidget* w : {static_cast<QWidget*>(c().SmartModeDisplay), static_cast<QWidget*>(c().doRecursive),
                     static_cast<QWidget*>(c().SinceButton), static_cast<QWidget*>(c().SameAgainButton),
                     static_cast<QWidget*>(c().Triangle), static_cast<QWidget*>(c().HelpWindowInfo),
                     static_cast<QWidget*>(c().OutputPathString)})
    EXPECT_TRUE(window->helpTag(w).isEmpty()) << w->objectName().toStdString();
  // The tag shown before goes, and none comes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ask(c().cursorMac).isEmpty(); }, 3000));
}

// Of these three values only "FALSE" turns the box off; "no" leaves it on like "true".
TEST_F(MainWindowTest, TheHelpTagBoxStartsFromItsStoredKey) {
  const std::pair<const char*, bool> cases[] = {{"FALSE", false}, {"no", true}, {"true", true}};
  for (const auto& [stored, on] : cases) {
    // Written before open(), since the box takes its state while the window opens. Each pass
    // replaces the window, so nothing carries over from the one before.
    t.state.AppPrefs.writeItemString("Dialog Preferences", "WindowHelpTags", stored);
    open();
    EXPECT_EQ(c().HelpWindowInfo->isChecked(), on) << stored;
  }
}

// Calls the observer directly, as a job would, without starting one.
TEST_F(MainWindowTest, ShowsTheProgressAndCountersAJobReports) {
  open();
  RunObserver& o = window->observer();
  o.status("Optimizing...");
  o.fileLabel("site/a.html");
  // Counters come as text and are shown unchanged, while progress() takes numbers and replaces the
  // bar's starting maximum of 100 with the total, 40.
  o.counters("3", "40");
  o.progress(3, 40);
  EXPECT_EQ(c().CurrentProcessString->text(), "Optimizing...");
  EXPECT_EQ(c().CurrentFileString->text(), "site/a.html");
  EXPECT_EQ(c().FilesProcessingNumber->text(), "3");
  EXPECT_EQ(c().FilesTotalNumber->text(), "40");
  EXPECT_TRUE(c().van->isVisibleTo(window.get()));
  EXPECT_EQ(c().ProgressBar1->maximum(), 40);
  // An empty total means there is just a running count, so the "of" between the two numbers has to
  // go.
  o.counters("12", "");
  EXPECT_FALSE(c().van->isVisibleTo(window.get()));
  o.stopEnabled(false);
  EXPECT_FALSE(c().StopProcessButton->isEnabled());
}

}  // namespace trimora::ui
