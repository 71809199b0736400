#pragma once
// What the main window keeps besides its controls. Jobs never write here:
// they report through the window's observer, which runs on the UI thread.
//
// Kept elsewhere:
//  - the stop request of the running job: the job runner's stop token;
//  - the next duplicate-folder job's mode: the DuplicateMode it is made with;
//  - the folder a chooser returned: FilePicker::pick's result;
//  - the current log of each web folder and function: `currentLogs`, by
//    the web folder's path, never by its row in the web-folder menu;
//  - the row of the current web folder: the web-folder menu's current index.

#include <array>
#include <string>
#include <vector>

#include "app/MenuEnabling.h"
#include "processing/RunLog.h"

namespace trimora::ui {

struct MainWindowState {
  // Runs.
  bool SameAgainButtonPressed = false;  // the next start repeats the last choice
  std::string ChosenItem;               // the file or folder of the last run
  std::vector<std::string> AgainDropList;  // the dropped items of the last run
  bool webFolderRecursive = false;      // the dropped item is the web folder itself
  bool OutputPathError = false;         // a new Rerozovar Output folder had to be made
  std::string InitialTimeDate;          // the smart-mode text kept across a follow-up run

  CurrentLogs currentLogs;  // by web-folder path and function
  // The event log of the last synchronize or refresh while it is the
  // current log (MainWindow::currentLog); "" when the stored one is.
  std::string eventLogCurrent;

  // The log area.
  bool HistoryLogVisible = false;  // the log list shows a history log
  bool LogSorting = false;         // a heading click may sort the rows
  std::string LogItem;             // first cell of the selected row
  bool FileInOrigWF = false;
  bool LogItemOut = false;
  // What the code field holds; set together with its text (setCodeFieldText).
  CodeFieldKind codeFieldKind = CodeFieldKind::PageCode;
  bool isUpdateLog = false;  // a refresh/sync log has been made since the start
  std::string tempCode;      // the update/sync log, put aside while the field does not show it
  std::string tempHints;     // the hint text kept while another one shows
  std::array<bool, 3> LogSaved{};  // per function: a copy of its history log was saved
  bool noTriangleTag = false;  // the triangle's help tag is put away until quit

  // Find in the code field.
  std::string currentString;
  std::string FoundText;
  long FoundAtChar = 0;
  bool TextFound = false;

  // Notices the user chose not to see again.
  bool DontShowTextEditLogMsg = false;
  bool OKTextEditLogButtonPressed = false;
  bool DontShowBrokenLinksMsg = false;

  // The window's life.
  bool DontWritePrefs = false;  // quit without writing the preferences file
  bool hasOpened = false;       // open() has run
  bool initialRun = false;      // the first-run wizard has just finished
  bool firstRun = false;        // working flag of the PNG advice
};

}  // namespace trimora::ui
