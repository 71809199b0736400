#include "ui/main/QuitPart.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QRadioButton>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>

#include "app/GlobalThings.h"
#include "app/MainPrefs.h"
#include "app/Startup.h"
#include "webfolders/WebFolderMenu.h"
#include "ui/app/EventHook.h"
#include "ui/main/DropPart.h"
#include "ui/main/EditorPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OpenDocumentsPart.h"
#include "ui/main/PreferencesPart.h"
#include "ui/main/StartupPart.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {

namespace {
constexpr const char* kBusyQuestion = "Do you really want to quit while the program is busy?";
constexpr const char* kWaitingQuestion =
    "Do you really want to quit before the items handed to Trimora are handled?";

// What a quit now would leave unhandled, for its question: the number of
// items and the first few of them.
std::string waitingText(const std::vector<std::string>& items) {
  constexpr std::size_t kNamed = 5;
  std::string text = std::to_string(items.size()) +
                     (items.size() == 1 ? " item handed to Trimora waits and will not be handled: "
                                        : " items handed to Trimora wait and will not be handled: ");
  for (std::size_t i = 0; i < items.size() && i < kNamed; ++i) text += (i ? ", " : "") + items[i];
  if (items.size() > kNamed) text += ", and " + std::to_string(items.size() - kNamed) + " more";
  return text + ".";
}

// Sees every window of the program go (hidden or closed, whatever window
// it is, parented to the main window or not) and, once the events of the
// moment have run, calls `gone`.
class WindowsGoneWatch : public QObject {
 public:
  WindowsGoneWatch(QObject* owner, std::function<void()> gone)
      : QObject(owner), gone_(std::move(gone)) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && !pending_) {
      auto* w = qobject_cast<QWidget*>(watched);
      if (w && w->isWindow()) {
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
          pending_ = false;
          gone_();
        });
      }
    }
    return false;
  }

 private:
  std::function<void()> gone_;
  bool pending_ = false;
};
}  // namespace

MainWindowKeys mainWindowKeys(const MainWindow& window) {
  const AppState& app = window.services().state;
  const MainWindowControls& c = window.controls();
  MainWindowKeys k;
  // The rows as the menu shows them; the error row stands for stored rows
  // that could not be read, and a menu of nothing else keeps what is stored.
  std::vector<std::string> rows;
  bool readable = c.CurrentWebFolderMenu->count() == 0;
  for (int i = 0; i < c.CurrentWebFolderMenu->count(); ++i) {
    rows.push_back(c.CurrentWebFolderMenu->itemText(i).toStdString());
    if (!webfolders::parseRow(rows.back()).isError()) readable = true;
  }
  if (readable) k.menuRows = std::move(rows);
  else k.menuRows.reset();
  k.menuIndex = c.CurrentWebFolderMenu->currentIndex();
  k.thisWebFolderPath = app.thisWebFolderPath;
  k.RerozovarOutputPath = app.RerozovarOutputPath;
  k.WebFolderName = app.WebFolderName;
  k.smartHandling = c.SmartHandlingOn->isChecked();
  k.helpTags = c.HelpWindowInfo->isChecked();
  k.LogPath = app.LogPath;
  k.rememberFunction = window.services().settings.getBool("RememberCurrentFunction");
  k.functionIndex = app.FunctionIndex;
  k.selectAFile = c.SelectAFile->isChecked();
  k.selectAFolder = c.SelectAFolder->isChecked();
  k.folderCaption = c.SelectAFolder->text().toStdString();
  k.selectWebFolder = c.SelectWebFolder->isChecked();
  k.recursive = c.doRecursive->isChecked();
  k.ColumnWidths1 = app.ColumnWidths1;
  k.ColumnWidths2 = app.ColumnWidths2;
  k.ColumnWidths3 = app.ColumnWidths3;
  // A maximized window keeps its place and size from before, to come back
  // to when it is no longer maximized.
  k.maximized = window.isMaximized();
  const QRect g = k.maximized ? window.normalGeometry() : window.geometry();
  const QSize content = g.size() - aroundContent(const_cast<MainWindow&>(window));
  k.height = content.height();
  k.width = content.width();
  k.left = g.x();
  k.top = g.y();
  k.ViewerTop = app.ViewerTop;
  k.ViewerLeft = app.ViewerLeft;
  k.ViewerWidth = app.ViewerWidth;
  k.ViewerHeight = app.ViewerHeight;
  k.iViewerTop = app.iViewerTop;
  k.iViewerLeft = app.iViewerLeft;
  return k;
}

QuitPart::QuitPart(MainWindow& w)
    : MainWindowPart(w), exit_([](int code) { QCoreApplication::exit(code); }) {
  UiServices& s = w.services();
  // The application's handler: Quit works from every window.
  s.actions.setHandler("FileQuit", [this] { quit(); });
  new EventHook(&w, [this](QEvent* e) {
    return e->type() == QEvent::Close && closeRequested(static_cast<QCloseEvent*>(e));
  });
  QObject::connect(&s.jobs, &JobRunner::busyChanged, &w, [this](bool busy) {
    if (!busy) jobEnded();
    // Nothing new runs to its end once the quit waits: it is stopped too.
    else if (waitingForJob_) window.services().jobs.requestStop();
  });
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &w, [this](QSessionManager& m) {
    quit(m.allowsInteraction());
    if (!ended_ && !waitingForJob_) m.cancel();  // the user kept the program
  });
  // The main window closed and the last other window gone, whatever it
  // was: nothing would be left to quit from.
  new WindowsGoneWatch(&w, [this] {
    if (!ended_ && !waitingForJob_ && window.services().actions.now().quitNow) quit();
  });
}

void QuitPart::quit(bool interactive) {
  if (ended_ || waitingForJob_) return;
  UiServices& s = window.services();
  AppState& app = s.state;

  // A changed page in the code editor is offered for saving; keeping the
  // editor open keeps the program.
  if (auto* editor = window.part<EditorPart>(); editor && interactive && !editor->closeEditor())
    return;

  // Changed options of an open preferences window.
  if (auto* part = window.part<PreferencesPart>(); part && part->hasPrefs()) {
    PrefsWindow& prefs = part->prefs();
    if (prefs.isVisible()) {
      bool extra = false;
      const bool save =
          interactive && prefs.hasUnsavedChanges() &&
          ConfirmModule::Confirm(s.dialogs, extra,
                                 "Do you want to save your settings in " + GlobalThings::Prefs() + "?",
                                 "", "Save", "Don't Save", 1);
      if (save) prefs.save();
      else prefs.cancel();
      prefs.hide();
    }
  }
  app.isQuitting = true;

  // Files handed over (by a later start, the command line or a drop) that
  // wait for a run: the later start was told they were taken, so the quit
  // says they will not be handled, and Don't Quit keeps them.
  const std::vector<std::string> waiting = waitingItems();
  if (!waiting.empty() && !interactive)
    std::fprintf(stderr, "trimora: quitting: %s\n", waitingText(waiting).c_str());
  if (s.jobs.busy() || !waiting.empty()) {
    bool extra = false;
    if (interactive &&
        !ConfirmModule::Confirm(s.dialogs, extra, s.jobs.busy() ? kBusyQuestion : kWaitingQuestion,
                                waiting.empty() ? std::string() : waitingText(waiting), "Quit",
                                "Don't Quit", 1)) {
      app.isQuitting = false;
      // The wizard, while it shows, stands for the main window.
      if (!app.WelcomeVisible) {
        app.MainWindowVisible = true;
        app.MainWindowClosed = false;
        window.show();
        window.raise();
      }
      return;
    }
  }
  if (s.jobs.busy()) {
    // The preferences file is written once the job has really ended.
    waitingForJob_ = true;
    s.jobs.requestStop();
    if (s.jobs.busy()) return;
    waitingForJob_ = false;
  }
  finishQuit();
}

std::vector<std::string> QuitPart::waitingItems() const {
  std::vector<std::string> items;
  if (auto* opened = window.part<OpenDocumentsPart>()) items = opened->waitingItems();
  if (auto* drops = window.part<DropPart>()) {
    const std::vector<std::string> dropped = drops->waitingItems();
    items.insert(items.end(), dropped.begin(), dropped.end());
  }
  return items;
}

void QuitPart::jobEnded() {
  if (!waitingForJob_) return;
  waitingForJob_ = false;
  finishQuit();
}

bool QuitPart::writeMainPrefs() {
  UiServices& s = window.services();
  if (window.state().DontWritePrefs) return true;
  // Nothing of a start-up that never read the file is written back.
  auto* startup = window.part<StartupPart>();
  if (startup && !startup->keysRead()) return true;
  writeMainWindowKeys(s.state.AppPrefs, mainWindowKeys(window), s.state.ResetPrefs);
  s.settings.saveWindowOptions(s.state.AppPrefs);
  return savePreferences(s.state, s.dialogs);
}

void QuitPart::finishQuit() {
  AppState& app = window.services().state;
  ended_ = true;
  const bool written = writeMainPrefs();
  app.MainWindowVisible = false;
  app.MainWindowClosed = true;
  exit_(written ? 0 : 1);
}

bool QuitPart::closeRequested(QCloseEvent* event) {
  if (ended_) return false;  // the program is ending: let it close
  event->ignore();
  AppState& app = window.services().state;
  if (window.services().actions.now().closingMainWindowHides) {
    window.hide();
    app.MainWindowVisible = false;
    app.MainWindowClosed = true;
    window.stateChanged();
  } else {
    quit();
  }
  return true;
}

}  // namespace trimora::ui
