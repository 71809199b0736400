#include "ui/main/OpenDocumentsPart.h"

#include "platform/Paths.h"
#include "ui/main/MainWindow.h"
#include "ui/main/StartupPart.h"

namespace trimora::ui {

OpenDocumentsPart::OpenDocumentsPart(MainWindow& w) : MainWindowPart(w) {
  timer_.setSingleShot(true);
  timer_.setInterval(kDelayMs);
  QObject::connect(&timer_, &QTimer::timeout, &w, [this] { fire(); });
  QObject::connect(&w.services().jobs, &JobRunner::busyChanged, &w, [this](bool busy) {
    if (!busy && waiting_) arm();
  });
}

void OpenDocumentsPart::open(const std::vector<std::string>& paths, bool showWindow) {
  AppState& app = window.services().state;
  for (const std::string& p : paths) {
    if (p.empty()) continue;
    app.droppedItems.push_back(platform::absolutePath(p, platform::workingFolder()));
  }
  if (showWindow && !app.WelcomeVisible && app.thisWebFolderPath.find('/') != std::string::npos) {
    app.MainWindowVisible = true;
    app.MainWindowClosed = false;
    window.show();
    window.raise();
    window.activateWindow();
  }
  if (!app.droppedItems.empty()) arm();
}

void OpenDocumentsPart::stateChanged() {
  // The start-up has just finished: items given on the command line wait
  // for it.
  if (waiting_ && !timer_.isActive()) {
    auto* startup = window.part<StartupPart>();
    if (startup && startup->hasStartedUp() && !window.services().jobs.busy()) arm();
  }
}

void OpenDocumentsPart::arm() {
  waiting_ = false;
  timer_.start();
}

void OpenDocumentsPart::fire() {
  UiServices& s = window.services();
  auto* startup = window.part<StartupPart>();
  if (s.state.droppedItems.empty()) return;
  if (s.jobs.busy() || s.state.WelcomeVisible || (startup && !startup->hasStartedUp())) {
    waiting_ = true;  // the job's end or the start-up's brings them back
    return;
  }
  if (dropHandler_) dropHandler_();
}

}  // namespace trimora::ui
