#pragma once
// Files and folders handed to the program from outside: the paths of its
// command line (the desktop entry's %F) and those of a later launch, which
// the running program receives (SingleInstance). They are collected in
// AppState::droppedItems in the order they came and handled as items
// dropped on the window: half a second after the last one arrived, once
// the start-up has finished and a run may start (a job at work, an open
// preferences window or a question is waited for), the drop handler starts
// one run on all of them. A later launch
// also brings the program to the front, minimized or not: the main window
// with what holds the run back over it (a question, the preferences
// window), or the first-run wizard while it shows.

#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class OpenDocumentsPart : public MainWindowPart {
 public:
  // The delay between the last path and the run.
  static constexpr int kDelayMs = 500;

  explicit OpenDocumentsPart(MainWindow& window);

  // What handles the items handed on (AppState::droppedItems) as a drop.
  void setDropHandler(std::function<void()> handler) { dropHandler_ = std::move(handler); }

  // Paths from the command line or a later launch; relative ones are taken
  // from the current folder. showWindow: a later launch asked to be seen.
  void open(const std::vector<std::string>& paths, bool showWindow);

  void stateChanged() override;
  // What arrived and is not handed on yet.
  const std::vector<std::string>& waitingItems() const { return items_; }

 private:
  void bringWindowsToFront();
  void arm();
  void fire();
  bool startedUp() const;

  std::function<void()> dropHandler_;
  std::vector<std::string> items_;  // arrived, not yet handed on
  QTimer timer_;  // the design's Timer1
  bool waiting_ = false;  // items arrived while they could not be handled
};

}  // namespace trimora::ui
