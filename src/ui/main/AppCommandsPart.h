#pragma once
// The application's commands that the main window carries out: Open Main
// Window, Close Main Window (as its close box: hidden while another window
// of the program is open, else the program quits) and Product Support.
// Quit is QuitPart's; Print Manual and the other help windows are
// Guidance's; Check for Update is UpdatePart's.

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class AppCommandsPart : public MainWindowPart {
 public:
  explicit AppCommandsPart(MainWindow& window);

  void openMainWindow();
  void productSupport();
};

}  // namespace trimora::ui
