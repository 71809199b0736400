#include "ui/main/StartupPart.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QCheckBox>
#include <QScreen>
#include <QTimer>

#include "app/Dialogs.h"
#include "app/MainPrefs.h"
#include "duplicate/DuplicateJob.h"
#include "settings/SmartHandling.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/ScreenFit.h"
#include "ui/main/DuplicateJobs.h"
#include "ui/main/FunctionScopePart.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PreferencesPart.h"
#include "ui/main/QuitPart.h"
#include "ui/main/UpdatePart.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {

namespace {
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The update check at launch waits this long after the start-up.
constexpr int kUpdateCheckDelayMs = 100;

}  // namespace

QSize aroundContent(QMainWindow& window) {
  // Only the menu bar, unless the desktop shows it outside the window. Not
  // measured from the content's size, which a hidden window lays out only
  // when it is shown.
  const auto* bar = qobject_cast<const QMenuBar*>(window.menuWidget());
  if (!bar || bar->isNativeMenuBar()) return {};
  return {0, bar->sizeHint().height()};
}

StartupPart::StartupPart(MainWindow& w) : MainWindowPart(w) {}

void StartupPart::startUp(std::function<void()> done) {
  done_ = std::move(done);
  AppState& app = window.services().state;
  if (app.isQuitting) return;
  applyStoredKeys(
      readMainWindowKeys(app.AppPrefs, window.controls().SelectAFolder->text().toStdString()));
  keysRead_ = true;

  if (app.thisWebFolderPath.find('/') == std::string::npos) {
    // First run: the wizard has the stage; the window stays hidden.
    window.hide();
    app.MainWindowVisible = false;
    app.WelcomeVisible = true;
    wizard_->showWizard();
    finish();
    return;
  }
  startNormally();
}

void StartupPart::startNormally(std::function<void(const DuplicateJobResult&)> afterDuplicate) {
  AppState& app = window.services().state;
  afterDuplicate_ = std::move(afterDuplicate);
  app.MainWindowVisible = true;
  app.noWF = false;
  window.show();
  // At the program's start nothing of the program's work can run without
  // a thread, and nothing has been done yet: the program ends. After the
  // first-run wizard the main window stays, with the new web folder's
  // duplicate left to the next Duplicate job.
  const bool launch = !startedUp_;
  for (;;) {
    const std::string webFolder = app.thisWebFolderPath;
    const DuplicateStart started = startDuplicateJob(
        window, DuplicateMode::Duplicate, [this](const DuplicateJobResult& r) { duplicateEnded(r); },
        {}, launch ? kNoDuplicateThreadAtStart : nullptr);
    if (started == DuplicateStart::Started) return;
    if (started == DuplicateStart::NoThread && launch) {
      afterDuplicate_ = nullptr;
      window.part<QuitPart>()->quit();
      return;
    }
    // A lost web folder has been taken out of the menu: the one now
    // current gets its duplicate.
    if (started == DuplicateStart::FolderMissing && app.thisWebFolderPath != webFolder) continue;
    break;
  }
  // No duplicate job (the checks have told why, another job holds the
  // runner, or after the wizard no thread could be made for it): the
  // start-up goes on without waiting.
  DuplicateJobResult none;
  none.outcome = DuplicateOutcome::Refused;
  duplicateEnded(none);
}

void StartupPart::duplicateEnded(const DuplicateJobResult& result) {
  UiServices& s = window.services();
  reportDuplicateEnd(window, result);  // the start-up is over: the job's last status goes
  if (auto after = std::move(afterDuplicate_)) after(result);
  if (s.settings.getBool("CheckUpdate") && s.settings.getBool("DirectConnect") &&
      !s.state.MainWindowClosed) {
    s.state.ManualUpdateCheck = false;
    std::function<void()> check = updateCheck_;
    if (!check)
      if (auto* updates = window.part<UpdatePart>())
        check = [updates] { updates->CheckForUpdate(false); };
    if (check) QTimer::singleShot(kUpdateCheckDelayMs, &window, check);
  }
  finish();
}

void StartupPart::applyStoredKeys(const StoredMainWindow& k) {
  UiServices& s = window.services();
  AppState& app = s.state;
  const MainWindowControls& c = window.controls();

  s.settings.set("CheckUpdate", k.checkUpdate);
  s.settings.set("DirectConnect", k.directConnect);
  MainWindowState& st = window.state();
  if (k.dontShowTextEditLogMsg) st.DontShowTextEditLogMsg = true;
  if (k.dontShowBrokenLinksMsg) st.DontShowBrokenLinksMsg = true;

  QRect r = window.geometry();
  const QSize extra = aroundContent(window);
  const QSize content = r.size() - extra;
  r.setSize(QSize(k.width.value_or(content.width()), k.height.value_or(content.height())) + extra);
  if (k.left) r.moveLeft(*k.left);
  if (k.top) r.moveTop(*k.top);
  if (k.width || k.height || k.left || k.top) {
    // With its title bar on a screen.
    const QMargins frame = frameAround(&window);
    window.setGeometry(fitToScreens(r.marginsAdded(frame), availableScreens()).marginsRemoved(frame));
  }
  if (k.maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);

  app.ViewerTop = k.ViewerTop;
  app.ViewerLeft = k.ViewerLeft;
  app.ViewerWidth = k.ViewerWidth;
  app.ViewerHeight = k.ViewerHeight;
  app.iViewerTop = k.iViewerTop;
  app.iViewerLeft = k.iViewerLeft;
  app.ColumnWidths1 = k.ColumnWidths1;
  app.ColumnWidths2 = k.ColumnWidths2;
  app.ColumnWidths3 = k.ColumnWidths3;

  // Of the three scope buttons the last one stored on wins, as when each
  // was set in turn; with none on, the folder scope.
  QRadioButton* scope = k.selectWebFolder ? c.SelectWebFolder
                        : k.selectAFolder ? c.SelectAFolder
                        : k.selectAFile   ? c.SelectAFile
                                          : c.SelectAFolder;
  scope->setChecked(true);
  c.doRecursive->setChecked(k.recursive);
  c.SmartHandlingOn->setChecked(k.smartHandling);

  // As the user's choice would: the function part follows.
  app.FunctionIndex = k.functionIndex;
  if (auto* chooser = window.part<FunctionScopePart>()) chooser->setFunction(k.functionIndex);
  else c.FunctionButton->setCurrentIndex(k.functionIndex);
}

void StartupPart::finish() {
  UiServices& s = window.services();
  AppState& app = s.state;
  const MainWindowControls& c = window.controls();
  if (auto* list = window.part<LogListPart>()) list->DefineColumnWidths();
  app.savePath = app.RerozovarOutputPath;
  c.OutputPathString->setText(qs(app.RerozovarOutputPath));
  c.Hints->setText(qs(kDefaultHint));
  window.state().hasOpened = true;
  // The current web folder's options go into the settings (a folder
  // without records gets the defaults, nothing of another folder).
  if (auto* prefs = window.part<PreferencesPart>()) prefs->prefs().webFolderChanged();
  c.Hints->show();
  startedUp_ = true;
  window.stateChanged();
  // The keyboard starts on the default button: Return starts what the
  // function and scope say.
  if (window.isVisible() && c.SelectButton->isEnabled()) c.SelectButton->setFocus(Qt::OtherFocusReason);
  if (auto done = std::move(done_)) done();
}

}  // namespace trimora::ui
