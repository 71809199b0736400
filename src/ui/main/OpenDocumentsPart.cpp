#include "ui/main/OpenDocumentsPart.h"

#include <QApplication>

#include <utility>

#include "platform/Paths.h"
#include "ui/app/DialogOwner.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PreferencesPart.h"
#include "ui/preferences/PrefsWindow.h"
#include "ui/main/StartupPart.h"

namespace trimora::ui {

OpenDocumentsPart::OpenDocumentsPart(MainWindow& w) : MainWindowPart(w) {
  timer_.setSingleShot(true);
  timer_.setInterval(kDelayMs);
  QObject::connect(&timer_, &QTimer::timeout, &w, [this] { fire(); });
  // Items that came while nothing could start go once a run may start
  // again: the job has ended, the preferences window or the question has
  // closed.
  QObject::connect(&w.services().actions, &Actions::applied, &w, [this](const MenuEnabling& now) {
    if (waiting_ && now.mayStartRun && !timer_.isActive() && startedUp()) arm();
  });
}

void OpenDocumentsPart::open(const std::vector<std::string>& paths, bool showWindow) {
  AppState& app = window.services().state;
  for (const std::string& p : paths) {
    if (p.empty()) continue;
    items_.push_back(platform::absolutePath(p, platform::workingFolder()));
  }
  if (showWindow) bringWindowsToFront();
  if (!items_.empty()) arm();
}

void OpenDocumentsPart::bringWindowsToFront() {
  AppState& app = window.services().state;
  Actions& actions = window.services().actions;
  // The first-run wizard stands for every window while it shows.
  if (app.WelcomeVisible) {
    if (QWidget* wizard = actions.shownWindow(FrontWindow::Welcome)) bringToFront(wizard);
    return;
  }
  if (app.thisWebFolderPath.find('/') == std::string::npos) return;
  app.MainWindowVisible = true;
  app.MainWindowClosed = false;
  bringToFront(&window);
  // A question or the preferences window that holds the run back stays
  // in front, with the keyboard.
  QWidget* front = QApplication::activeModalWidget();
  if (auto* part = window.part<PreferencesPart>(); !front && part && part->hasPrefs() && part->prefs().isVisible())
    front = &part->prefs();
  if (front) bringToFront(front);
}

bool OpenDocumentsPart::startedUp() const {
  auto* startup = window.part<StartupPart>();
  return !startup || startup->hasStartedUp();
}

void OpenDocumentsPart::stateChanged() {
  // The start-up has just finished: items given on the command line wait
  // for it.
  if (waiting_ && !timer_.isActive() && startedUp() && window.services().actions.now().mayStartRun)
    arm();
}

void OpenDocumentsPart::arm() {
  waiting_ = false;
  timer_.start();
}

void OpenDocumentsPart::fire() {
  UiServices& s = window.services();
  if (items_.empty()) return;
  if (!startedUp() || !s.actions.now().mayStartRun) {
    waiting_ = true;  // the start-up's end, or the end of what holds the run back, brings them back
    return;
  }
  s.state.droppedItems = std::exchange(items_, {});
  if (dropHandler_) dropHandler_();
}

}  // namespace trimora::ui
