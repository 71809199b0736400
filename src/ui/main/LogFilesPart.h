#pragma once
// The File menu's log commands: Save Current Log (the current log of the
// web folder and function into a file the user names), Save and/or Clear
// History Log (a byte-for-byte copy offered first, then the log emptied),
// and Open History Log with Text Editor (the desktop's text editor, after
// a notice the user can switch off; the start-up reads its stored key).

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class LogFilesPart : public MainWindowPart {
 public:
  explicit LogFilesPart(MainWindow& window);

  void FileSaveCurrentLog();
  void FilePurgeLog();
  // Shows the notice (unless switched off) and returns; the log opens when
  // the notice is accepted.
  void FileOpenLogwithTextEdit();

 private:
  void openHistoryLog();
  bool logFolderFound();
};

}  // namespace trimora::ui
