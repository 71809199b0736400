#pragma once
// What the windows may do at this moment: whether a run may start, which
// menu items and which of the main window's controls can be used, whether
// the main window's lower part shows, and whether closing the main window
// hides it or quits. One pure function of a plain state (the job at work,
// the update check's wait, the windows shown and the one in front, the log
// area, a question shown):
// the windows fill the state, the user interface applies the result each
// time the state changes and before a menu opens (a shortcut can fire
// without a menu opening), and every window asks it rather than keeping a
// flag of its own. An item the result does not name is disabled.
//
// The menu bar in use is the front window's: the main window's bar holds
// the application's items and the main window's commands, and the other
// windows without a bar of their own show it too (the main window's
// commands are off there), but for modal questions and small dialogs,
// which have none; the preferences window's bar holds only the
// edit items of its text fields; the code editor's bar its save, edit and
// find items, Open Main Window and Quit.

#include <set>
#include <string>
#include <string_view>

namespace trimora {

// The window in front, whose menu bar and handlers are in use; Other: a
// window that shows the main bar for the application's items only, or a
// small dialog without a bar.
enum class FrontWindow { Main, Preferences, CodeEditor, Welcome, Other };

// What the main window's code field holds: said by whoever fills it, never
// guessed from its text (a page may hold any characters).
enum class CodeFieldKind { PageCode, UpdateLog };

// The focused text field of the front window, if there is one.
struct TextFocus {
  bool present = false;
  bool readOnly = false;
  bool hasSelection = false;
  bool canUndo = false;
  // Not a text field: a viewer's page or picture, which carries out Cut,
  // Copy and Select All itself.
  bool viewer = false;
};

struct MenuState {
  FrontWindow front = FrontWindow::Main;
  bool busy = false;  // a processing run or a duplicate-folder job is running
  // The update check waits for a dial-up connection, trying again until a
  // reply comes or Stop ends it: the window is held as by a job.
  bool updateWait = false;
  // The log list is being rebuilt from a stored log, in batches between
  // which the window answers: nothing may change the log area meanwhile.
  bool logRebuilding = false;
  bool welcomeVisible = false;
  bool mainWindowVisible = false;
  bool prefsWindowVisible = false;

  // The main window.
  int functionIndex = 0;  // 0 optimize, 1 check tags, 2 check links
  int webFolderRows = 0;  // rows of the web-folder menu
  bool logListVisible = true;
  int logListRows = 0;
  bool historyLogVisible = false;  // the log list shows a history log
  bool codeFieldVisible = false;
  CodeFieldKind codeFieldKind = CodeFieldKind::PageCode;
  bool textFound = false;        // the last search in the code field had a hit
  bool currentLogEmpty = true;   // no current log for the web folder and function
  bool isUpdateLog = false;      // a refresh/sync log has been made since the start
  bool dontShowTextEditLogMsg = false;
  bool dontShowBrokenLinksMsg = false;

  // The code editor: its last search had a hit; its page is still
  // loading (nothing searches or edits it until it has loaded).
  bool editorTextFound = false;
  bool editorPageLoading = false;

  // A modal question or sheet is showing: nothing new starts under it.
  bool questionShown = false;
  // The user closed the main window: it is hidden, the program runs on.
  bool mainWindowClosed = false;
  // Top-level windows shown besides the main window (questions and sheets
  // included), and whether one of them offers the way back to it.
  int otherWindowsVisible = 0;
  bool otherWindowLeadsBack = false;
  // The main window's lower part is hidden (the code field expanded over it).
  bool lowerPartHidden = false;

  TextFocus focus;
};

struct MenuEnabling {
  std::set<std::string, std::less<>> enabled;
  // The enabled items that the focused text field carries out (cut, copy,
  // paste...) rather than a handler of the program.
  std::set<std::string, std::less<>> byTextField;
  // A job runs or the update check waits: the main window's Stop button
  // is switched on.
  bool enableStopButton = false;
  // A question waits for its answer: Stop is off under it, whatever the
  // job (which waits for the answer, and the answer says what comes next).
  bool stopButtonOff = false;
  std::string saveCurrentLogCaption;

  // A processing run may start now: no job at work, no update check
  // waiting, no log being rebuilt, no preferences window open, no first-run
  // wizard, no question waiting for its answer. Items handed over or
  // dropped meanwhile wait until it may.
  bool mayStartRun = false;
  // The main window's controls that start or change work are off (a job
  // at work, the update check waiting, the log being rebuilt, or the
  // preferences window open over the window), whatever part of the window
  // would switch one on.
  bool controlsLocked = false;
  // The controls are held off as well: no part of the main window switches
  // one on until the hold ends (the preferences window open over the
  // window, or its log being rebuilt). During a job or the update check's
  // wait the log's rows may still be viewed.
  bool controlsHeld = false;
  // The lower part shows unless the expanded code field covers it: once
  // the field goes, the controls come back, whoever hid the field.
  bool lowerPartShown = true;
  // Closing the main window only hides it while another window leads back
  // to it; else it quits, so no process is left without a window.
  bool closingMainWindowHides = false;
  // The main window closed and no other window left on screen: nothing
  // would be left to quit from, so the program quits.
  bool quitNow = false;

  bool isEnabled(std::string_view item) const { return enabled.find(item) != enabled.end(); }
  bool performedByTextField(std::string_view item) const {
    return byTextField.find(item) != byTextField.end();
  }
};

MenuEnabling menuEnabling(const MenuState& state);

// "Save &Current Rerozovar Log...", "... Tag Checker ...", "... Link Checker ...".
std::string_view saveCurrentLogCaption(int functionIndex);

}  // namespace trimora
