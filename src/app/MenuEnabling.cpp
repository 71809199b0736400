#include "app/MenuEnabling.h"

#include <initializer_list>

namespace trimora {

namespace {

void enable(MenuEnabling& out, std::initializer_list<std::string_view> items) {
  for (std::string_view item : items) out.enabled.emplace(item);
}

// The application's own items, whatever window is in front; while the
// first-run wizard shows, the manual alone.
void applicationItems(const MenuState& s, MenuEnabling& out) {
  if (s.welcomeVisible) return;
  enable(out, {"AppleAboutTMR", "HelpQuickStart", "HelpShowManual", "HelpCustomerSupport"});
  if (!s.busy) enable(out, {"FilePrintManual"});
  // The check first puts the log area back to the current log.
  if (!s.busy && !s.logRebuilding) enable(out, {"AppleCheckforUpdate"});
  if (!s.mainWindowVisible)
    enable(out, {"FileOpenMainWindow"});
  else if (!s.prefsWindowVisible)
    enable(out, {"FileCloseMainWindow"});
}

// Edit items carried out by the focused text field.
void textFieldItems(const MenuState& s, MenuEnabling& out,
                    std::initializer_list<std::string_view> items) {
  const TextFocus& f = s.focus;
  if (!f.present) return;
  if (f.viewer) {
    for (std::string_view item : items)
      if (item == "EditCut" || item == "EditCopy" || item == "EditSelectAll") {
        out.enabled.emplace(item);
        out.byTextField.emplace(item);
      }
    return;
  }
  const bool editable = !f.readOnly;
  for (std::string_view item : items) {
    bool on = false;
    if (item == "EditUndo") on = editable && f.canUndo;
    else if (item == "EditCut" || item == "EditClear") on = editable && f.hasSelection;
    else if (item == "EditCopy") on = f.hasSelection;
    else if (item == "EditPaste") on = editable;
    else if (item == "EditSelectAll") on = true;
    if (!on) continue;
    out.enabled.emplace(item);
    out.byTextField.emplace(item);
  }
}

void mainWindowItems(const MenuState& s, MenuEnabling& out) {
  textFieldItems(s, out, {"EditCut", "EditCopy", "EditPaste", "EditClear"});
  if (s.busy || s.prefsWindowVisible || s.logRebuilding) {
    // Every command of the main window is off while a job runs (Print
    // Manual too, by the application's rule; Stop is switched on), while
    // the preferences window is open over it and while its log is rebuilt.
    return;
  }
  const bool codeIsLog = s.codeFieldKind == CodeFieldKind::UpdateLog;
  enable(out, {"FilePurgeLog", "FileOpenLogwithTextEdit", "EditPreferences"});
  // While the update check waits, as while a job runs, nothing starts a job
  // or changes the web folders or the output folder; the other commands
  // stay, Preferences among them, which cannot end the wait.
  if (!s.updateWait) {
    enable(out, {"ConfigureAddWebFolder", "ConfigureApplyCustomLabeltoCurrentWebFolder",
                 "ConfigureResetPreferencesFile", "ConfigureChangeLocationofRerozovarOutputFolder",
                 "ExtraSynchronizeDuplicateWebFolder", "ExtraRefreshDuplicateWebFolder"});
    if (s.webFolderRows >= 2)
      enable(out, {"ConfigureRemoveWebFolder", "ConfigureSortWebFoldersinWebFolderMenu",
                   "ConfigureMoveWebFoldersinWebFolderMenu"});
  }
  if (!s.historyLogVisible && !s.currentLogEmpty) enable(out, {"FileSaveCurrentLog"});
  if (!s.historyLogVisible && ((s.logListVisible && s.logListRows > 0) ||
                               (s.codeFieldVisible && !codeIsLog)))
    enable(out, {"EditSelectAll"});
  if (s.codeFieldVisible) {
    enable(out, {"EditFind"});
    if (s.textFound) enable(out, {"EditFindNext"});
  }
  if (s.dontShowTextEditLogMsg || s.dontShowBrokenLinksMsg)
    enable(out, {"ConfigureUndoDontShowMessageCommands"});
  if (s.isUpdateLog && (!s.codeFieldVisible || !codeIsLog)) enable(out, {"ExtraShowUpdateSyncLog"});
}

}  // namespace

std::string_view saveCurrentLogCaption(int functionIndex) {
  switch (functionIndex) {
    case 1: return "Save &Current Tag Checker Log...";
    case 2: return "Save &Current Link Checker Log...";
    default: return "Save &Current Rerozovar Log...";
  }
}

MenuEnabling menuEnabling(const MenuState& s) {
  MenuEnabling out;
  out.saveCurrentLogCaption = saveCurrentLogCaption(s.functionIndex);
  const bool held = s.busy || s.updateWait;  // by a job, or by the update check's wait
  out.mayStartRun = !held && !s.logRebuilding && !s.prefsWindowVisible && !s.welcomeVisible &&
                    !s.questionShown;
  out.controlsLocked = held || s.logRebuilding || s.prefsWindowVisible;
  out.controlsHeld = s.logRebuilding || s.prefsWindowVisible;
  out.stopButtonOff = s.questionShown;
  out.enableStopButton = held && !s.questionShown && s.front == FrontWindow::Main && !s.welcomeVisible;
  out.lowerPartShown = !(s.lowerPartHidden && s.codeFieldVisible);
  out.closingMainWindowHides = s.otherWindowLeadsBack;
  out.quitNow = s.mainWindowClosed && !s.mainWindowVisible && s.otherWindowsVisible == 0 &&
                !s.welcomeVisible;
  out.enabled.emplace("FileQuit");  // at every moment, also during a job
  // The first-run wizard stands in for every window until it finishes,
  // whichever window was in front before it; only the manual opens from
  // it, as F1 opens it from every window.
  if (s.welcomeVisible) {
    out.enabled.emplace("HelpShowManual");
    return out;
  }
  applicationItems(s, out);
  switch (s.front) {
    case FrontWindow::Main:
      mainWindowItems(s, out);
      break;
    case FrontWindow::Preferences:
      textFieldItems(s, out,
                     {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"});
      break;
    case FrontWindow::CodeEditor:
      enable(out, {"FileSave"});
      if (!s.editorPageLoading) enable(out, {"EditFind"});
      if (s.editorTextFound && !s.editorPageLoading) enable(out, {"EditFindNext", "EditReplace"});
      textFieldItems(s, out, {"EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"});
      break;
    case FrontWindow::Other:
      // A window with the main bar and no commands of its own (the manual,
      // About, the viewers...): its text fields' edit items.
      textFieldItems(s, out, {"EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"});
      break;
    case FrontWindow::Welcome:
      break;
  }
  return out;
}

}  // namespace trimora
