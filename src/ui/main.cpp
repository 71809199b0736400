// The program's entry, in the order the program relies on: the application
// object, the application's state, live settings and services, the main
// window (built, not yet shown); then, as the first event of the loop, the
// start-up, after which the main window opens. When the loop ends the
// preferences file is written.
//
// --quit-after-start ends the program as soon as its window is up (used by
// the tests that start the real program).

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "app/AppState.h"
#include "app/Startup.h"
#include "platform/Folders.h"
#include "settings/Settings.h"
#include "settings/WebFolderRecords.h"
#include "ui/app/Actions.h"
#include "ui/app/Pictures.h"
#include "ui/app/QtDesktop.h"
#include "ui/app/QtDialogs.h"
#include "ui/app/QtFilePicker.h"
#include "ui/app/QtJobRunner.h"
#include "ui/app/UiServices.h"
#include "ui/guidance/Guidance.h"
#include "ui/guidance/Welcome.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PreferencesPart.h"
#include "ui/preferences/PrefsWindow.h"
#include "ui/webengine/WebEnginePageView.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Trimora"));
  QApplication::setOrganizationName(QStringLiteral("Velmark Software"));
  const bool quitAfterStart = app.arguments().contains(QStringLiteral("--quit-after-start"));

  using namespace trimora;
  AppState state;
  Settings settings = Settings::defaults();
  ui::QtDialogs dialogs;
  ui::QtFilePicker files;
  ui::QtDesktop desktop;
  ui::QtJobRunner jobs(settings, state);
  ui::Actions actions(jobs);
  ui::WebEnginePageViewMaker pageViews;
  ui::UiServices services{state, settings, dialogs, files, desktop, jobs, actions, pageViews};
  // Until the quit with its questions is built: Quit ends the event loop,
  // after which the preferences file is written.
  actions.setHandler("FileQuit", [] { QCoreApplication::quit(); });

  ui::Guidance guidance(services);
  ui::MainWindow window(services);
  guidance.setParentWindow(&window);

  bool started = false;
  QPointer<ui::Welcome> welcome;
  QTimer::singleShot(0, &app, [&] {
    if (runStartup(platform::preferencesFolder(), state, dialogs) == StartupOutcome::Quit) {
      QCoreApplication::exit(1);
      return;
    }
    started = true;
    QApplication::setWindowIcon(QIcon(ui::TMRicon()));
    settings.load(state.AppPrefs);
    applyWebFolderRecords(settings, state.WebFolderName, state.prefStr, state.pref3Str);

    dialogs.setParentWindow(&window);
    files.setParentWindow(&window);
    window.open();
    QObject::connect(&window.part<ui::PreferencesPart>()->prefs(),
                     &ui::PrefsWindow::questionsAnswersRequested, &guidance,
                     &ui::Guidance::showQuestionsAnswers);
    // The main window's own start-up goes here: its stored geometry and
    // flags, the first-run wizard when no web folder is configured yet,
    // the duplicate of the web folder, the hint shown after a moment.
    window.controls().Hints->show();
    if (state.thisWebFolderPath.find('/') == std::string::npos) {
      // No web folder yet: the first-run wizard instead of the main window.
      welcome = new ui::Welcome(services, window, [&guidance] { guidance.showQuickStart(); });
      QObject::connect(welcome, &ui::Welcome::quitRequested, &app, &QCoreApplication::quit);
      welcome->showWizard();
    } else {
      window.show();
    }
    if (quitAfterStart) QTimer::singleShot(0, &app, &QCoreApplication::quit);
  });

  int rc = app.exec();
  state.isQuitting = true;
  dialogs.setParentWindow(nullptr);
  files.setParentWindow(nullptr);
  delete welcome;
  // After a stop of the start-up nothing is written, nor while the
  // first-run wizard shows (DontWritePrefs).
  if (started && !window.state().DontWritePrefs && !savePreferences(state, dialogs) && rc == 0) rc = 1;
  return rc;
}
