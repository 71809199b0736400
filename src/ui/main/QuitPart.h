#pragma once
// Closing the main window and quitting the program.
//
// Quit (the menu item, the last window closed, a logout): a changed page
// in the code editor is offered for saving (keeping it keeps the program),
// changed options
// of an open preferences window are offered for saving ("Do you want to
// save your settings in Preferences?"); while a job runs the user is asked
// "Do you really want to quit while the program is busy?"; while items
// handed to the program wait for their run, the question (that one, or
// "Do you really want to quit before the items handed to Trimora are
// handled?" without a job) names them, and "Don't Quit" keeps them and
// the program. "Quit" asks the
// job to stop and waits, with events running, until it has really ended;
// only then are the main window's keys written and the preferences file
// saved (a failed save is reported), and the program ends.
//
// The close box or Ctrl+W on the main window (Close Main Window, from any
// window's menu bar) only hides it while another window of the program is
// open whose menu bar offers Open Main Window, the way back; with no such
// window open it quits the same way. With the main window closed, the last
// window of the program to go, whatever it is, quits; so does a SIGTERM
// (TermSignal), as Quit does, the preferences file written.

#include <functional>
#include <string>
#include <vector>

#include "ui/main/MainWindowPart.h"

class QCloseEvent;

namespace trimora {
struct MainWindowKeys;
}

namespace trimora::ui {

// The main window's keys as the window and the application state hold them.
MainWindowKeys mainWindowKeys(const MainWindow& window);

class QuitPart : public MainWindowPart {
 public:
  explicit QuitPart(MainWindow& window);

  // The Quit command. interactive false (a logout that allows no dialog):
  // unsaved options are dropped and a running job is stopped unasked.
  void quit(bool interactive = true);
  // Writes the main window's keys (the reset values while
  // AppState::ResetPrefs is set) and saves the file, unless DontWritePrefs.
  // False when the file could not be written (the user was told).
  bool writeMainPrefs();

  // How the program ends (tests record it); by default the event loop's exit.
  void setExit(std::function<void(int)> exit) { exit_ = std::move(exit); }
  // The quit waits for a job to end.
  bool waitingForJob() const { return waitingForJob_; }

 private:
  bool closeRequested(QCloseEvent* event);
  // The items handed over or dropped that wait for a run.
  std::vector<std::string> waitingItems() const;
  void jobEnded();
  void finishQuit();

  std::function<void(int)> exit_;
  bool waitingForJob_ = false;
  bool ended_ = false;
};

}  // namespace trimora::ui
