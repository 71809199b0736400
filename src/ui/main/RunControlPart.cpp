#include "ui/main/RunControlPart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

#include "app/ControlEnabling.h"
#include "checkers/links/LinkCheckCall.h"
#include "checkers/tags/TagCheckCall.h"
#include "platform/Files.h"
#include "processing/FileOK.h"
#include "processing/OptimizeCall.h"
#include "settings/SmartHandling.h"
#include "settings/WebFolderRecords.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/EventHook.h"
#include "ui/app/FileTypeFilters.h"
#include "ui/app/FolderChooser.h"
#include "ui/app/QtText.h"
#include "ui/main/FunctionScopePart.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RowSelectionPart.h"
#include "ui/main/WebFolderMenuPart.h"
#include "webfolders/FolderChecks.h"

namespace trimora::ui {

namespace wf = webfolders;

RunControlPart::RunControlPart(MainWindow& w) : MainWindowPart(w) {
  const MainWindowControls& c = w.controls();
  QObject::connect(c.SelectButton, &QPushButton::clicked, &w, [this] { SelectProcess(); });
  // The pointer on its way to Select: Smart Handling's value as it is now
  // is the one the file scope shows later.
  new EventHook(c.SelectButton, [this](QEvent* e) {
    if (e->type() == QEvent::Enter)
      window.services().state.smartHandlingStatus = window.controls().SmartHandlingOn->isChecked();
    return false;
  });
  QObject::connect(c.SameAgainButton, &QPushButton::clicked, &w, [this] { SameAgainButton_Action(); });
  QObject::connect(c.StopProcessButton, &QPushButton::clicked, &w, [this] { StopProcess(); });
  // The cancel keys, Escape and Ctrl+., stop what Stop stops while Stop can be pressed.
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_Period)}) {
    auto* cancel = new QShortcut(key, &w);
    QObject::connect(cancel, &QShortcut::activated, &w, [this] {
      QPushButton* stop = window.controls().StopProcessButton;
      if (stop->isEnabled()) stop->click();
    });
  }
  // Nothing to stop once a job (a run, a duplicate-folder job) has ended,
  // unless the update check waits on.
  QObject::connect(&w.services().jobs, &JobRunner::busyChanged, &w, [this](bool busy) {
    if (!busy && !window.services().actions.now().enableStopButton)
      window.controls().StopProcessButton->setEnabled(false);
  });
}

bool RunControlPart::WebFolderPathOK() {
  WebFolderMenuPart& menuPart = *window.part<WebFolderMenuPart>();
  const std::size_t rows = menuPart.menu().size();
  const bool ok = wf::WebFolderPathOK(window.services().state, menuPart.editMenu(),
                                      window.services().dialogs);
  if (menuPart.menu().size() != rows) {
    // The lost folder's row went: the first row is current now.
    menuPart.showRows();
    menuPart.makeCurrent(menuPart.menu().current());
  }
  return ok;
}

bool RunControlPart::RerozovarOutputPathOK() {
  UiServices& s = window.services();
  const std::string before = s.state.RerozovarOutputPath;
  wf::OutputCheck check{s.dialogs, folderChooser(s.files), wf::userFolders(),
                        window.part<WebFolderMenuPart>()->menu().folderPaths()};
  const bool ok = wf::RerozovarOutputPathOK(s.state, check);
  if (check.madeFolder) window.state().OutputPathError = true;
  if (s.state.RerozovarOutputPath != before) {
    s.state.savePath = s.state.RerozovarOutputPath;
    window.controls().OutputPathString->setText(qs(s.state.RerozovarOutputPath));
  }
  return ok;
}

bool RunControlPart::SelectProcess() {
  const MainWindowControls& c = window.controls();
  if (!c.LogList->isVisibleTo(&window)) {
    // The area shows code or an event log: an empty list takes its place,
    // for the run's rows.
    window.hideCodeField();
    window.part<LogAreaPart>()->setHideButton(kHideShowCaption, false);
    window.part<RowSelectionPart>()->SetViewButtonsEnabled();
    window.part<LogListPart>()->clearRows();
    c.LogList->show();
  }
  window.part<LogAreaPart>()->CheckTextLogCodeField();
  window.state().SameAgainButtonPressed = false;
  AppState& app = window.services().state;
  app.FilesDropped = false;
  app.draggingItems = false;
  return StartProcess();
}

bool RunControlPart::StartProcess(std::function<void(Settings&)> adjustSnapshot) {
  UiServices& s = window.services();
  AppState& app = s.state;
  MainWindowState& st = window.state();
  const MainWindowControls& c = window.controls();
  // One job at a time, and none under the preferences window or a question:
  // a start then does nothing.
  if (!s.actions.now().mayStartRun) return false;
  if (!WebFolderPathOK() || !RerozovarOutputPathOK()) return false;
  st.HistoryLogVisible = false;

  const RunScope scope = window.part<FunctionScopePart>()->scope();
  const bool again = st.SameAgainButtonPressed;
  bool cancelled = false;
  if (!app.FilesDropped) {
    if (scope == RunScope::File) {
      c.SmartHandlingOn->setEnabled(false);
      if (again) {
        app.ChosenFile = st.ChosenItem;
      } else {
        PickRequest p;
        p.mode = PickRequest::Mode::OpenFile;
        p.title = "Trimora";
        const bool optimize = app.FunctionIndex == 0;
        p.prompt = optimize ? "Choose a web page or a JPEG or PNG image:" : "Choose a web page:";
        // Every file the run takes, and only those: the run's own test.
        const auto function = static_cast<RunFunction>(app.FunctionIndex);
        const std::vector<std::string> extensions = s.settings.getList("FileExtensions");
        p.nameFilters = {utf8(nameFilterForRun(extensions, function,
                                               optimize ? "Web pages and images" : "Web pages"))};
        p.acceptsFile = [extensions, function](const std::string& name) {
          return takesKindOf(name, extensions, function);
        };
        p.startFolder = app.thisWebFolderPath;
        const auto chosen = s.files.pick(p);
        app.ChosenFile = chosen.empty() ? std::string() : chosen.front();
        cancelled = chosen.empty();
      }
    } else if (scope == RunScope::Folder) {
      if (again) {
        app.ChosenFolder = st.ChosenItem;
      } else {
        app.ChosenFolder = folderChooser(s.files)({"Choose a folder:", "Choose", app.thisWebFolderPath});
        cancelled = app.ChosenFolder.empty();
      }
    }
  }
  if (cancelled) {
    if (window.part<LogListPart>()->model().size() == 0)
      window.part<LogAreaPart>()->setHideButton(kHideShowCaption, false);
    else
      window.part<RowSelectionPart>()->SetViewButtonsEnabled();
    return false;
  }

  window.putUpdateLogAside();
  app.savePath = app.savedSavePath = app.RerozovarOutputPath;

  RunInput in = makeRunInput(app, scope, window.part<WebFolderMenuPart>()->runEntries());
  in.doRecursive = scope == RunScope::Folder ? c.doRecursive->isChecked() : scope == RunScope::WebFolder;
  in.smartHandlingOn = scope != RunScope::File && c.SmartHandlingOn->isChecked();
  in.sameAgainPressed = again;
  in.sameAgainEnabled = c.SameAgainButton->isEnabled();
  in.chosenItem = st.ChosenItem;
  in.againDropList = st.AgainDropList;
  // A run that moves on to another web folder takes that folder's settings
  // on top of the ones it started with.
  in.settingsForWebFolder = [base = s.settings, prefStr = app.prefStr,
                             pref3Str = app.pref3Str](const WebFolderEntry& e) {
    Settings out = base;
    applyWebFolderRecords(out, platform::baseName(e.path), prefStr, pref3Str);
    return out;
  };
  Dialogs* dialogs = &s.dialogs;
  const bool dontShowAdvice = st.DontShowBrokenLinksMsg;
  const bool started = s.jobs.start(
      {.name = "processing run",
       .work =
           [in = std::move(in), dialogs, dontShowAdvice](JobRunner::JobContext& ctx) {
             OptimizeCall optimize;
             tags::TagCheckCall tags;
             links::LinkCheckCall links;
             links.setDontShowBrokenLinksMsg(dontShowAdvice);
             Run run(ctx.settings, in, ctx.observer, *dialogs, {&optimize, &tags, &links});
             run.run(ctx.stop);
           },
       .observer = &window.observer(),
       .adjustSnapshot = std::move(adjustSnapshot),
       .finished = [this] { runFinished(); },
       // Nothing has changed: the last run's log and Same Again stay.
       .couldNotStart = [dialogs] {
         MessageModule::Message(*dialogs, kNoProcessThread, "", "", 0);
       }});
  if (!started) return false;
  // The run's reports reach this thread through its queue, after these.
  st.currentLogs.clear(app.thisWebFolderPath, app.FunctionIndex);
  st.eventLogCurrent.clear();
  lastScope_ = scope;
  lastRunFinished_ = false;
  return true;
}

void RunControlPart::SameAgainButton_Action() {
  UiServices& s = window.services();
  MainWindowState& st = window.state();
  const MainWindowControls& c = window.controls();
  c.Hints->setText(qs(kDefaultHint));
  st.SameAgainButtonPressed = true;
  // The last run's own scope, whatever the log shows now.
  const RunScope scope = lastScope_;
  if (scope != RunScope::WebFolder && !s.state.FilesDropped) {
    if (st.ChosenItem.empty()) {
      MessageModule::Message(s.dialogs, "An unexpected error occurred while handling the same file.",
                             "", "", 0);
      return;
    }
    if (!platform::exists(st.ChosenItem)) {
      const std::string what = scope == RunScope::Folder ? "Could not find the folder "
                                                         : "Could not find the file ";
      MessageModule::Message(s.dialogs, what + "\"" + platform::baseName(st.ChosenItem) + "\".", "",
                             "Cancel", 1);
      return;
    }
  }
  window.part<LogAreaPart>()->CheckTextLogCodeField();
  if (!s.state.draggingItems) window.part<FunctionScopePart>()->setScope(scope);
  window.part<LogListPart>()->clearRows();
  s.state.smartHandlingStatus = c.SmartHandlingOn->isChecked();
  StartProcess();
}

void RunControlPart::StopProcess() {
  // Only a request: the run ends at its next check, and its end gives the
  // controls back.
  window.services().jobs.requestStop();
  // The date rule of a duplicate job's follow-up ends with it (the run took
  // its own copy of the flag as it started).
  window.services().state.isDupSmartHandling = false;
  window.controls().StopProcessButton->setEnabled(false);
  window.controls().Hints->setText(qs(kDefaultHint));
}

void RunControlPart::runEnded(const RunEndReport& report) {
  MainWindowState& st = window.state();
  AppState& app = window.services().state;
  const MainWindowControls& c = window.controls();
  // Only the run that follows a duplicate job judges by date and time for it.
  app.isDupSmartHandling = false;
  st.ChosenItem = report.chosenItem;
  st.AgainDropList = report.againDropList;
  if (report.clearDroppedItems) app.droppedItems.clear();
  if (!report.logPath.empty()) app.LogPath = report.logPath;
  // The folder the run wrote into: the log area finds the copies of its
  // rows there, and returns to it after a history log.
  if (!report.savedSavePath.empty()) app.savePath = app.savedSavePath = report.savedSavePath;
  if (!report.hint.empty()) c.Hints->setText(qs(report.hint));
  lastRunFinished_ = report.ending == RunEndReport::Ending::Finished;
  // A finished run over the entire web folder can be repeated as it was.
  int sameAgain = report.sameAgain;
  if (lastRunFinished_ && report.scope == RunScope::WebFolder && !app.FilesDropped) sameAgain = 1;
  if (sameAgain >= 0) c.SameAgainButton->setEnabled(sameAgain == 1);
}

void RunControlPart::runFinished() { window.stateChanged(); }

}  // namespace trimora::ui
