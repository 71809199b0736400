#include "ui/main/DropPart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

#include "app/Dialogs.h"
#include "platform/Files.h"
#include "processing/MissingItems.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OpenDocumentsPart.h"
#include "ui/main/WebFolderMenuPart.h"
#include "ui/main/WebFolderMenuAccess.h"
#include "webfolders/DropCollector.h"

namespace trimora::ui {

namespace {

// The local files of a drag, in its order.
std::vector<std::string> localPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  return paths;
}

}  // namespace

DropPart::DropPart(MainWindow& w) : QObject(&w), MainWindowPart(w) {
  if (auto* opened = w.part<OpenDocumentsPart>())
    opened->setDropHandler([this] { IconDroppedFiles(window.services().state.droppedItems); });
  w.setAcceptDrops(true);
  w.installEventFilter(this);
  // Items that waited go once a run may start again (the job has ended,
  // the preferences window or the question has closed), after the end
  // handling of what held them.
  connect(&w.services().actions, &Actions::applied, this, [this](const MenuEnabling& now) {
    if (!now.mayStartRun || waiting_.empty() || nextScheduled_) return;
    nextScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
      nextScheduled_ = false;
      jobEnded();
    });
  });
}

bool DropPart::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* e = static_cast<QDropEvent*>(event);
      if (localPaths(e->mimeData()).empty()) return false;
      e->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      std::vector<std::string> paths = localPaths(e->mimeData());
      if (paths.empty()) return false;
      e->acceptProposedAction();
      // Out of the drag's own event handling: the drop may ask questions.
      QTimer::singleShot(0, this, [this, paths = std::move(paths)] { Hints_DropObject(paths); });
      return true;
    }
    default:
      return false;
  }
}

void DropPart::Hints_DropObject(const std::vector<std::string>& paths) {
  handle({false, paths});
}

void DropPart::IconDroppedFiles(const std::vector<std::string>& paths) { handle({true, paths}); }

std::vector<std::string> DropPart::waitingItems() const {
  std::vector<std::string> items;
  for (const Pending& p : waiting_) items.insert(items.end(), p.paths.begin(), p.paths.end());
  return items;
}

void DropPart::jobEnded() {
  if (waiting_.empty() || !window.services().actions.now().mayStartRun) return;
  Pending next = std::move(waiting_.front());
  waiting_.erase(waiting_.begin());
  handle(std::move(next));
}

void DropPart::handle(Pending pending) {
  UiServices& s = window.services();
  const MainWindowControls& c = window.controls();
  if (pending.paths.empty()) return;
  if (!s.actions.now().mayStartRun) {
    waiting_.push_back(std::move(pending));
    return;
  }
  // What is not on disk is named, each once, and left out; nothing else
  // of the window changes for it, so a hand-over of such paths alone
  // leaves the log as it was.
  if (const std::vector<std::string> missing = takeMissingItems(pending.paths); !missing.empty())
    MessageModule::Message(s.dialogs, kMissingItemsMessage, missingItemsExplanation(missing), "",
                           static_cast<int>(DialogIcon::Caution));
  if (pending.paths.empty()) return;
  AppState& app = s.state;
  MainWindowState& ws = window.state();
  app.droppedFiles.clear();
  app.droppedItems.clear();
  window.part<LogAreaPart>()->CheckTextLogCodeField();
  ws.SameAgainButtonPressed = false;

  // Files given on the command line or to a second start are handled as
  // they are; with a folder among them they are handled as a drop on the
  // window is, the folder's files gathered (a run on the items as they are
  // would refuse the folder without a word).
  const bool anyFolder = std::any_of(pending.paths.begin(), pending.paths.end(),
                                     [](const std::string& p) { return platform::isDirectory(p); });
  if (pending.fromIcon && !anyFolder) {
    if (!c.SelectAFile->isChecked()) c.SelectAFile->setChecked(true);
    startRun(std::move(pending.paths));
    return;
  }

  // The drop spot takes drops only while it is enabled.
  if (!pending.fromIcon && !c.Hints->isEnabled()) return;
  window.raise();
  window.activateWindow();

  webfolders::DropContext ctx;
  ctx.webFolderPaths = webFolderPaths(window);
  ctx.currentWebFolderPath = app.thisWebFolderPath;
  ctx.currentWebFolderName = app.WebFolderName;
  ctx.smartHandlingOn = c.SmartHandlingOn->isChecked();
  ctx.recursive = c.doRecursive->isChecked();
  ctx.alwaysDropRecursive = s.settings.getBool("AlwaysDropRecursive");
  auto plan = std::make_shared<webfolders::DropPlan>(webfolders::planDrop(pending.paths, ctx));
  // The web folder of the first item becomes current first: that change
  // of web folder starts afresh (log, Same Again, what was dropped before).
  if (plan->switchToRow) window.part<WebFolderMenuPart>()->makeCurrent(static_cast<int>(*plan->switchToRow));
  app.draggingItems = true;

  if (plan->uncheckSmartHandling && c.SmartHandlingOn->isChecked()) c.SmartHandlingOn->setChecked(false);
  for (const std::string& refusal : plan->refusals) MessageModule::Message(s.dialogs, refusal, "", "OK", 0);
  ws.webFolderRecursive = plan->webFolderRecursive;
  switch (plan->scope) {
    case webfolders::DropScope::File: c.SelectAFile->setChecked(true); break;
    case webfolders::DropScope::Folder: c.SelectAFolder->setChecked(true); break;
    case webfolders::DropScope::WebFolder: c.SelectWebFolder->setChecked(true); break;
    case webfolders::DropScope::Unchanged: break;
  }
  if (plan->collect.empty()) return;

  // The folders' files are gathered off the UI thread; Stop ends that too.
  auto collected = std::make_shared<webfolders::DropCollection>();
  s.jobs.start({.name = "collect dropped items",
                .work =
                    [plan, collected](JobRunner::JobContext& job) {
                      *collected = webfolders::collectDrop(*plan, job.stop);
                    },
                .finished =
                    [this, collected] {
                      // Stopped or not, what was collected is handled.
                      startRun(std::move(collected->files));
                    }});
  c.StopProcessButton->setEnabled(s.jobs.busy());
}

void DropPart::startRun(std::vector<std::string> files) {
  // A drop whose items were all refused, or whose folders held no file,
  // starts nothing and leaves the log of the last run as it was.
  if (files.empty()) return;
  window.observer().clearLog();
  AppState& app = window.services().state;
  app.droppedItems = std::move(files);
  app.FilesDropped = true;
  startProcess(window);
}

}  // namespace trimora::ui
