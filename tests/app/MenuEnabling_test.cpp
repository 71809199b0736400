/*
 * Checks, through tables of window states and expected answers, which menu commands are on and
 * what the windows may do at a given moment. A row starts from idle(), changes a few fields of the
 * MenuState and passes it to menuEnabling(), whose result is then asked by command name or read
 * flag by flag. The state is rebuilt for each row, so rows do not depend on their order. The first
 * two tests cover the commands with the Stop button, and the decisions on runs, locking, closing
 * and quitting. The last two cover the caption of the save command and the Edit items that a
 * focused text field carries out itself.
 */
#include "app/MenuEnabling.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace trimora {

namespace {

// The main window in front and idle, one web folder, an empty log list,
// no code shown, no current log.
MenuState idle() {
  // Fields not set here keep the defaults of MenuState, and the rows build on them: a changed
  // default shifts the starting point of every test below.
  MenuState s;
  s.front = FrontWindow::Main;
  s.mainWindowVisible = true;
  // One folder is the edge case: at 1 Remove, Sort and Move are off, at 2 they are on. Rows that
  // want to show another reason for "off" therefore raise this to 2.
  s.webFolderRows = 1;
  return s;
}

// A row names just the commands it is about; a command in neither list goes unchecked. The Stop
// button is different: it is compared in every row, so leaving out the last member claims that
// Stop is off.
struct Case {
  const char* what;
  std::function<void(MenuState&)> set;
  std::vector<std::string> on;
  std::vector<std::string> off;
  bool stop = false;
};

// These go off together when the main window cannot take commands, so rows use the list whole as
// their "off" side. A state that leaves even one of them on, such as the update wait with
// EditPreferences, has to spell out its own list.
const std::vector<std::string> kMainCommands = {
    "FilePurgeLog", "FileOpenLogwithTextEdit", "FileSaveCurrentLog", "EditFind", "EditFindNext",
    "EditSelectAll", "EditPreferences", "ConfigureAddWebFolder", "ConfigureRemoveWebFolder",
    "ConfigureResetPreferencesFile", "ConfigureChangeLocationofRerozovarOutputFolder",
    "ConfigureSortWebFoldersinWebFolderMenu", "ConfigureUndoDontShowMessageCommands",
    "ConfigureApplyCustomLabeltoCurrentWebFolder", "ConfigureMoveWebFoldersinWebFolderMenu",
    "ExtraSynchronizeDuplicateWebFolder", "ExtraRefreshDuplicateWebFolder",
    "ExtraShowUpdateSyncLog"};

// The first list is taken by value, so the shared constant stays as it is and the row gets an
// extended copy.
std::vector<std::string> plus(std::vector<std::string> a, std::initializer_list<const char*> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(MenuEnabling, FollowsTheStateOfTheWindows) {
  const std::vector<Case> cases = {
      {"busy: every command off, Stop and Quit on",
       [](MenuState& s) {
         // The other fields are set to what would switch commands on: two folders, a filled log, a
         // hit in the code, a kept sync log and a notice switched off. Being busy has to win over
         // all of them.
         s.busy = true;
         s.webFolderRows = 2;
         s.logListRows = 5;
         s.currentLogEmpty = false;
         s.codeFieldVisible = true;
         s.textFound = true;
         s.isUpdateLog = true;
         s.dontShowBrokenLinksMsg = true;
       },
       {"FileQuit", "AppleAboutTMR", "HelpShowManual"},
       plus(kMainCommands, {"FilePrintManual", "AppleCheckforUpdate"}),
       true},
      {"busy with a question showing: Stop off (the job waits for the answer)",
       [](MenuState& s) {
         // Same job as above, but the question takes Stop away. The loop also expects
         // stopButtonOff here, as it follows questionShown.
         s.busy = true;
         s.questionShown = true;
       },
       {},
       kMainCommands,
       false},
      {"the update check waiting for a dial-up connection: nothing that starts a job or changes "
       "the folders, Preferences and the logs on, Stop on",
       [](MenuState& s) {
         s.updateWait = true;
         // With two folders and a filled log, Remove, Sort and Move can be off here just because
         // of the wait, not because of the one-folder rule.
         s.webFolderRows = 2;
         s.logListRows = 5;
         s.currentLogEmpty = false;
         s.isUpdateLog = true;
       },
       {"EditPreferences", "FilePurgeLog", "FileOpenLogwithTextEdit", "FileSaveCurrentLog",
        "EditSelectAll", "ExtraShowUpdateSyncLog", "FileQuit"},
       {"ConfigureAddWebFolder", "ConfigureRemoveWebFolder", "ConfigureApplyCustomLabeltoCurrentWebFolder",
        "ConfigureSortWebFoldersinWebFolderMenu", "ConfigureMoveWebFoldersinWebFolderMenu",
        "ConfigureResetPreferencesFile", "ConfigureChangeLocationofRerozovarOutputFolder",
        "ExtraSynchronizeDuplicateWebFolder", "ExtraRefreshDuplicateWebFolder"},
       true},
      {"the log list rebuilt from a stored log: every command of the main window off, and the "
       "update check, which puts the area back first; no Stop",
       [](MenuState& s) {
         // Printing the manual stays on while the update check goes off, which is why the check is
         // added to the list and the manual is not.
         s.logRebuilding = true;
         s.webFolderRows = 2;
         s.logListRows = 5;
         s.currentLogEmpty = false;
         s.isUpdateLog = true;
       },
       {"FileQuit", "AppleAboutTMR", "HelpShowManual", "FilePrintManual"},
       plus(kMainCommands, {"AppleCheckforUpdate"})},
      {"idle, one web folder: Remove, Sort and Move off",
       [](MenuState&) {},
       {"ConfigureAddWebFolder", "ConfigureApplyCustomLabeltoCurrentWebFolder",
        "ConfigureResetPreferencesFile", "ConfigureChangeLocationofRerozovarOutputFolder",
        "ExtraSynchronizeDuplicateWebFolder", "ExtraRefreshDuplicateWebFolder", "EditPreferences",
        "FilePurgeLog", "FileOpenLogwithTextEdit", "FilePrintManual", "AppleCheckforUpdate"},
       {"ConfigureRemoveWebFolder", "ConfigureSortWebFoldersinWebFolderMenu",
        "ConfigureMoveWebFoldersinWebFolderMenu"}},
      {"two web folders: Remove, Sort and Move on",
       [](MenuState& s) { s.webFolderRows = 2; },
       {"ConfigureRemoveWebFolder", "ConfigureSortWebFoldersinWebFolderMenu",
        "ConfigureMoveWebFoldersinWebFolderMenu"},
       {}},
      {"a current log with rows: Save Current Log and Select All on",
       [](MenuState& s) {
         // Two separate facts: the rows in the list matter to Select All, the current log to Save.
         // Neither makes Find available, since that needs the code field.
         s.logListRows = 3;
         s.currentLogEmpty = false;
       },
       {"FileSaveCurrentLog", "EditSelectAll"},
       {"EditFind"}},
      {"history log shown: Save Current Log and Select All off",
       [](MenuState& s) {
         // The same log as in the row before, so the history log alone accounts for the change
         // from on to off.
         s.logListRows = 3;
         s.currentLogEmpty = false;
         s.historyLogVisible = true;
       },
       {},
       {"FileSaveCurrentLog", "EditSelectAll"}},
      {"empty log list, no code: Select All off; no current log: Save off",
       [](MenuState&) {},
       {},
       {"EditSelectAll", "FileSaveCurrentLog", "EditFind", "EditFindNext"}},
      {"a page's code shown: Find and Select All on, Find Next not before a hit",
       [](MenuState& s) { s.codeFieldVisible = true; },
       {"EditFind", "EditSelectAll"},
       {"EditFindNext"}},
      {"a page's code shown after a hit: Find Next on",
       [](MenuState& s) {
         // Find Next needs both: code on show and an earlier hit. The row before has the first
         // without the second.
         s.codeFieldVisible = true;
         s.textFound = true;
       },
       {"EditFind", "EditFindNext"},
       {}},
      {"the sync log shown: Select All and Show Refresh/Sync Log off",
       [](MenuState& s) {
         s.codeFieldVisible = true;
         // The kind of the code field makes the difference: with the sync log in it, Select All
         // and the command that would show that log are off, while Find stays on. The next row
         // keeps isUpdateLog but leaves the kind at its default, and both come on.
         s.codeFieldKind = CodeFieldKind::UpdateLog;
         s.isUpdateLog = true;
       },
       {"EditFind"},
       {"EditSelectAll", "ExtraShowUpdateSyncLog"}},
      {"a sync log kept, a page's code shown: Show Refresh/Sync Log on",
       [](MenuState& s) {
         s.codeFieldVisible = true;
         s.isUpdateLog = true;
       },
       {"ExtraShowUpdateSyncLog", "EditSelectAll"},
       {}},
      {"no refresh/sync log yet: Show Refresh/Sync Log off",
       [](MenuState& s) { s.codeFieldVisible = true; },
       {},
       {"ExtraShowUpdateSyncLog"}},
      {"Undo 'Don't Show' only after a notice was switched off",
       [](MenuState& s) { s.dontShowTextEditLogMsg = true; },
       {"ConfigureUndoDontShowMessageCommands"},
       {}},
      {"the wizard shows: the application's items off but the manual, Quit on",
       [](MenuState& s) {
         s.front = FrontWindow::Welcome;
         s.welcomeVisible = true;
         s.mainWindowVisible = false;
       },
       {"FileQuit", "HelpShowManual"},
       plus(kMainCommands, {"AppleAboutTMR", "HelpQuickStart", "FileOpenMainWindow",
                            "FileCloseMainWindow"})},
      {"the wizard shows while the hidden main window was in front last",
       [](MenuState& s) {
         // The front window is left at Main on purpose. The visible wizard must be enough to
         // switch the commands off, whatever was in front last.
         s.welcomeVisible = true;
         s.mainWindowVisible = false;
       },
       {"FileQuit"},
       plus(kMainCommands, {"AppleAboutTMR", "HelpQuickStart", "FileOpenMainWindow"})},
      {"main window shown: Close Main Window on, Open off",
       [](MenuState&) {},
       {"FileCloseMainWindow"},
       {"FileOpenMainWindow"}},
      {"preferences window open: Open and Close Main Window both off",
       [](MenuState& s) {
         // The main window is still visible here, so there is nothing to open. The later row with
         // the main window hidden shows that an open preferences window does not by itself keep
         // Open Main Window off.
         s.front = FrontWindow::Preferences;
         s.prefsWindowVisible = true;
       },
       {"AppleAboutTMR", "FilePrintManual"},
       plus(kMainCommands, {"FileOpenMainWindow", "FileCloseMainWindow"})},
      {"preferences window open, the main window's bar in use: its commands off all the same",
       [](MenuState& s) {
         // Here the front window stays Main, and the folders and the log would allow the commands.
         // The visible preferences window alone has to hold them back.
         s.prefsWindowVisible = true;
         s.webFolderRows = 2;
         s.logListRows = 3;
         s.currentLogEmpty = false;
       },
       {"AppleAboutTMR", "FileQuit"},
       plus(kMainCommands, {"FileCloseMainWindow"})},
      {"main window hidden: Open Main Window on",
       [](MenuState& s) {
         s.front = FrontWindow::Other;
         s.mainWindowVisible = false;
         s.prefsWindowVisible = true;
       },
       {"FileOpenMainWindow"},
       {"FileCloseMainWindow", "ConfigureAddWebFolder"}},
      {"another window with the main bar: its field's edit items, no main command",
       [](MenuState& s) {
         s.front = FrontWindow::Other;
         s.mainWindowVisible = false;
         // A read-only field with a selection can be copied from and selected, but not cut from or
         // pasted into. Select All is on because of this field, so kMainCommands, which contains
         // it, cannot serve as the "off" list.
         s.focus = {.present = true, .readOnly = true, .hasSelection = true};
       },
       {"FileOpenMainWindow", "FileQuit", "EditCopy", "EditSelectAll"},
       {"EditCut", "EditPaste", "FileCloseMainWindow", "EditFind", "FileSaveCurrentLog",
        "ConfigureAddWebFolder", "ConfigureResetPreferencesFile", "EditPreferences"}},
      {"code editor before a hit: Find and Save on, Find Next and Replace off",
       [](MenuState& s) { s.front = FrontWindow::CodeEditor; },
       {"EditFind", "FileSave"},
       {"EditFindNext", "EditReplace", "ConfigureAddWebFolder"}},
      {"code editor after a hit: Find Next and Replace on",
       [](MenuState& s) {
         s.front = FrontWindow::CodeEditor;
         // The editor has its own hit flag, apart from textFound, which belongs to the code field
         // of the main window.
         s.editorTextFound = true;
       },
       {"EditFindNext", "EditReplace"},
       {}},
      {"code editor whose page is still loading: no search, Save on",
       [](MenuState& s) {
         s.front = FrontWindow::CodeEditor;
         // The hit is set so that the loading page has to overrule it; without it Find Next and
         // Replace would be off anyway.
         s.editorTextFound = true;
         s.editorPageLoading = true;
       },
       {"FileSave"},
       {"EditFind", "EditFindNext", "EditReplace"}},
  };
  for (const Case& c : cases) {
    // All rows share the same expectation lines, so a failure needs this text to tell which row it
    // came from.
    SCOPED_TRACE(c.what);
    MenuState s = idle();
    c.set(s);
    const MenuEnabling e = menuEnabling(s);
    for (const auto& item : c.on) EXPECT_TRUE(e.isEnabled(item)) << item;
    for (const auto& item : c.off) EXPECT_FALSE(e.isEnabled(item)) << item;
    EXPECT_EQ(e.enableStopButton, c.stop);
    // Not the reverse of enableStopButton: in the idle rows both are false. It must equal
    // questionShown whether or not a job is running.
    EXPECT_EQ(e.stopButtonOff, s.questionShown);
  }
}

// Whether a run may start, whether the main window's controls are locked,
// whether its lower part shows, and what closing a window leads to.
TEST(MenuEnabling, DecidesWhatTheWindowsMayDoNow) {
  // The rows fill this by position and all members are bool, so a changed order would still
  // compile and quietly compare the wrong answers.
  struct Answers {
    bool start, locked, lowerPart, closeHides, quitNow;
    // Stronger than locked: a running job and the update wait lock the controls without holding
    // them, while the log rebuild and the open preferences window do both.
    bool held = false;  // nothing switches a control on
  };
  struct Row {
    const char* what;
    std::function<void(MenuState&)> set;
    Answers want;
  };
  const Row rows[] = {
      {"idle", [](MenuState&) {}, {true, false, true, false, false}},
      {"a job at work", [](MenuState& s) { s.busy = true; }, {false, true, true, false, false}},
      {"the update check waiting", [](MenuState& s) { s.updateWait = true; },
       {false, true, true, false, false}},
      {"the log list rebuilt", [](MenuState& s) { s.logRebuilding = true; },
       {false, true, true, false, false, true}},

      {"the preferences window open",
       [](MenuState& s) {
         s.prefsWindowVisible = true;
         // Another window is counted but does not lead back, so closing the main window is not
         // expected to hide it.
         s.otherWindowsVisible = 1;
       },
       {false, true, true, false, false, true}},
      {"a question showing", [](MenuState& s) { s.questionShown = true; },
       {false, false, true, false, false}},
      {"the first-run wizard", [](MenuState& s) { s.welcomeVisible = true; },
       {false, false, true, false, false}},
      {"the code field expanded over the lower part",
       [](MenuState& s) {
         s.codeFieldVisible = true;
         // The hidden flag counts just while the code field is visible. The next row keeps the
         // flag without the field, and the lower part shows again. A run may start in both.
         s.lowerPartHidden = true;
       },
       {true, false, false, false, false}},
      {"the lower part hidden with the code field gone (a run's end left it so)",
       [](MenuState& s) {
         s.codeFieldVisible = false;
         s.lowerPartHidden = true;
       },
       {true, false, true, false, false}},
      {"another window that leads back: closing the main window hides it",
       [](MenuState& s) {
         s.otherWindowsVisible = 1;
         s.otherWindowLeadsBack = true;
       },
       {true, false, true, true, false}},
      {"main window closed, a window without a way back still shown",
       [](MenuState& s) {
         s.mainWindowVisible = false;
         // Closed differs from not visible: quitting takes a closed main window and no other
         // window left. Here one is still counted, so the program goes on.
         s.mainWindowClosed = true;
         s.otherWindowsVisible = 1;
       },
       {true, false, true, false, false}},
      {"main window closed and the last other window gone: quit",
       [](MenuState& s) {
         s.mainWindowVisible = false;
         s.mainWindowClosed = true;
       },
       {true, false, true, false, true}},
      {"main window not shown yet (start-up): no quit",
       [](MenuState& s) { s.mainWindowVisible = false; }, {true, false, true, false, false}},
      {"main window closed under the first-run wizard: the wizard decides",
       [](MenuState& s) {
         s.mainWindowVisible = false;
         s.mainWindowClosed = true;
         // The wizard blocks the quit that the same two fields caused above, and it also keeps a
         // run from starting.
         s.welcomeVisible = true;
       },
       {false, false, true, false, false}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    MenuState s = idle();
    r.set(s);
    const MenuEnabling e = menuEnabling(s);
    EXPECT_EQ(e.mayStartRun, r.want.start);
    EXPECT_EQ(e.controlsLocked, r.want.locked);
    EXPECT_EQ(e.lowerPartShown, r.want.lowerPart);
    EXPECT_EQ(e.closingMainWindowHides, r.want.closeHides);
    EXPECT_EQ(e.quitNow, r.want.quitNow);
    EXPECT_EQ(e.controlsHeld, r.want.held);
  }
}

TEST(MenuEnabling, SaveCurrentLogCaptionFollowsTheFunction) {
  const std::pair<int, const char*> cases[] = {{0, "Save &Current Rerozovar Log..."},
                                               {1, "Save &Current Tag Checker Log..."},
                                               {2, "Save &Current Link Checker Log..."}};
  for (const auto& [function, caption] : cases) {
    // In this idle state there is no current log and the save command is off, so the caption has
    // to be right even while the command cannot be chosen.
    MenuState s = idle();
    s.functionIndex = function;
    EXPECT_EQ(menuEnabling(s).saveCurrentLogCaption, caption);
  }
}

TEST(MenuEnabling, EditItemsFollowTheFocusedTextField) {
  struct FocusCase {
    FrontWindow front;
    // Filled by position in the rows: field present, read-only, text selected, something to undo.
    TextFocus focus;
    std::vector<std::string> on, off;
  };
  const FocusCase cases[] = {
      // The main window's read-only code field with a selection: only Copy.
      {FrontWindow::Main, {true, true, true, false}, {"EditCopy"},
       {"EditCut", "EditPaste", "EditClear"}},
      {FrontWindow::Main, {}, {}, {"EditCut", "EditCopy", "EditPaste", "EditClear"}},
      // A field of the preferences window, nothing selected, something to undo.
      {FrontWindow::Preferences, {true, false, false, true}, {"EditPaste", "EditUndo", "EditSelectAll"},
       {"EditCut", "EditCopy", "EditClear"}},
      {FrontWindow::CodeEditor, {true, false, true, false}, {"EditCut", "EditCopy", "EditClear"},
       {"EditUndo"}},
  };
  for (const auto& c : cases) {
    MenuState s = idle();
    s.front = c.front;
    s.focus = c.focus;
    const MenuEnabling e = menuEnabling(s);
    for (const auto& item : c.on) {
      EXPECT_TRUE(e.isEnabled(item)) << item;
      // Being enabled is not enough: the item must also be reported as carried out by the field,
      // so that the caller sends it there. Items in the other list are checked just for being off.
      EXPECT_TRUE(e.performedByTextField(item)) << item;
    }
    for (const auto& item : c.off) EXPECT_FALSE(e.isEnabled(item)) << item;
  }
  // The main window's Select All is its own command, never the field's.
  MenuState s = idle();
  s.focus = {true, true, true, false};
  // The visible code field is what turns the main window's own Select All on. In the preferences
  // window the same command belongs to the field, as the table above expects.
  s.codeFieldVisible = true;
  EXPECT_TRUE(menuEnabling(s).isEnabled("EditSelectAll"));
  EXPECT_FALSE(menuEnabling(s).performedByTextField("EditSelectAll"));
}

}  // namespace trimora
