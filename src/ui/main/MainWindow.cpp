/*
 * Builds the main window in a fixed order and relays what happens to its parts. The constructor
 * makes the controls first, since layout, menus, help tags and parts all work on them, and ends
 * with a first round of enabling. open() later puts stored preferences into controls and lets the
 * parts do their own start-up. State, web-folder and output-folder changes reach the parts through
 * tellParts, and job reports take the same road through PartsObserver, so one order setting
 * governs both.
 */
#include "ui/main/MainWindow.h"

#include <QCheckBox>
#include <QToolButton>

#include "app/HelpTags.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/Keyboard.h"
#include "ui/main/StartupPart.h"
#include "ui/main/WebFolderMenuPart.h"

namespace trimora::ui {

// Hands every report of a job to every part, in the parts' order. A run's
// move to another web folder is made current first, where the current web
// folder is kept; the parts then hear of it as of any other change of web
// folder.
class MainWindow::PartsObserver : public RunObserver {
 public:
  explicit PartsObserver(MainWindow& w) : w_(w) {}

  void status(std::string_view t) override { each([&](RunObserver& o) { o.status(t); }); }
  void fileLabel(std::string_view t) override { each([&](RunObserver& o) { o.fileLabel(t); }); }
  void progress(long v, long m) override { each([&](RunObserver& o) { o.progress(v, m); }); }
  void logRow(const LogListRow& r) override { each([&](RunObserver& o) { o.logRow(r); }); }
  void eventLog(std::string_view t) override { each([&](RunObserver& o) { o.eventLog(t); }); }
  void finished() override { each([&](RunObserver& o) { o.finished(); }); }
  void stopEnabled(bool e) override { each([&](RunObserver& o) { o.stopEnabled(e); }); }
  void progressWheel(bool s) override { each([&](RunObserver& o) { o.progressWheel(s); }); }
  void counters(std::string_view d, std::string_view t) override {
    each([&](RunObserver& o) { o.counters(d, t); });
  }
  void hint(std::string_view t) override { each([&](RunObserver& o) { o.hint(t); }); }
  void clearLog() override { each([&](RunObserver& o) { o.clearLog(); }); }
  void logCellBold(std::size_t r, int c) override { each([&](RunObserver& o) { o.logCellBold(r, c); }); }
  void scrollLogToEnd() override { each([&](RunObserver& o) { o.scrollLogToEnd(); }); }
  // The one report that is not fanned out: only the path is used, and the index is ignored. It
  // needs a WebFolderMenuPart among the parts.
  void webFolderSwitched(std::size_t, std::string_view path) override {
    w_.part<WebFolderMenuPart>()->followRun(path);
  }
  void currentLog(std::string_view p, int f, std::string_view t) override {
    each([&](RunObserver& o) { o.currentLog(p, f, t); });
  }
  void showBrokenLinksAdvice() override { each([&](RunObserver& o) { o.showBrokenLinksAdvice(); }); }
  void runEnded(const RunEndReport& r) override { each([&](RunObserver& o) { o.runEnded(r); }); }

 private:
  // Each part is itself a RunObserver, so the call lands on whichever handlers that part
  // overrides. The order is looked up anew for every report.
  template <typename Call>
  void each(Call&& call) {
    w_.tellParts([&](MainWindowPart& part) { call(part); });
  }
  MainWindow& w_;
};

MainWindow::MainWindow(UiServices& services, QWidget* parent)
    : QMainWindow(parent), services_(services) {
  setObjectName("MainWindow");
  setWindowTitle("Trimora");
  createControls();
  layoutControls();
  createMenus();
  installHelpTags();
  // Made before the parts, because observer() dereferences this pointer and the parts are given
  // the window as they are constructed.
  observer_ = std::make_unique<PartsObserver>(*this);
  installParts();
  keyboardWalk(this);

  connect(c_.Triangle, &QToolButton::toggled, this, &MainWindow::triangleToggled);
  // The controls follow the job through the enabling (applyMenuResult).
  connect(&services_.jobs, &JobRunner::busyChanged, this, [this] { stateChanged(); });
  // The second resize reads the size set by the first, so each dimension ends as the larger of the
  // two. With a minimum hint of 700 by 500 and nothing added around the content, the window
  // becomes 700 by 561.
  resize(minimumSizeHint());
  resize(size().expandedTo(QSize(kDesignWidth, kDesignHeight) + aroundContent(*this)));
  stateChanged();
}

MainWindow::~MainWindow() {
  // Nothing may ask this window for its state while it is taken apart.
  services_.actions.forget(this);
}

void MainWindow::open() {
  const AppState& app = services_.state;
  c_.HelpWindowInfo->setChecked(
      helpTagsOnFromStored(app.AppPrefs.readItem(kHelpTagsSection, kHelpTagsKey)));
  c_.OutputPathString->setText(QString::fromStdString(app.RerozovarOutputPath));
  setAdvancedControls(services_.settings.getBool("ShowAdvancedControls"));
  // The parts hear of the opening only after the window's own controls hold the stored values, so
  // they can read them; the enabling comes last.
  tellParts([](MainWindowPart& part) { part.opened(); });
  stateChanged();
}

void MainWindow::stateChanged() {
  tellParts([](MainWindowPart& part) { part.stateChanged(); });
  // Refreshed after the parts, so the actions are judged by what the parts have just changed.
  services_.actions.refresh();
}

void MainWindow::webFolderChanged() {
  tellParts([](MainWindowPart& part) { part.webFolderChanged(); });
}

void MainWindow::outputFolderMoved(const std::string& from, const std::string& to) {
  tellParts([&](MainWindowPart& part) { part.outputFolderMoved(from, to); });
}

RunObserver& MainWindow::observer() { return *observer_; }

}  // namespace trimora::ui
