// The program's entry, in the order the program relies on: the application
// object, the application's state, live settings and services, the main
// window (built, not yet shown); then, as the first event of the loop, the
// start-up, after which the main window opens. The Quit command writes the
// preferences file and ends the loop.
//
// --quit-after-start quits (as the Quit command does) as soon as the start-up
// has finished (used by
// the tests that start the real program).

#include <QApplication>

#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>

#include "app/AppState.h"
#include "app/Startup.h"
#include "platform/Folders.h"
#include "platform/System.h"
#include "settings/Settings.h"
#include "settings/WebFolderRecords.h"
#include "ui/app/Actions.h"
#include "ui/app/Pictures.h"
#include "ui/app/QtDesktop.h"
#include "ui/app/QtDialogs.h"
#include "ui/app/QtFilePicker.h"
#include "ui/app/ScreenFit.h"
#include "ui/app/QtJobRunner.h"
#include "ui/app/SingleInstance.h"
#include "ui/app/TermSignal.h"
#include "ui/app/UiServices.h"
#include "ui/guidance/Guidance.h"
#include "ui/guidance/Welcome.h"
#include "ui/main/FirstRunWizard.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OpenDocumentsPart.h"
#include "ui/main/PreferencesPart.h"
#include "ui/main/QuitPart.h"
#include "ui/main/StartupPart.h"
#include "ui/preferences/PrefsWindow.h"
#include "ui/webengine/WebEnginePageView.h"

namespace {
// The first-run wizard as the start-up asks for it.
class FirstRun final : public trimora::ui::FirstRunWizard {
 public:
  explicit FirstRun(std::function<void()> show) : show_(std::move(show)) {}
  void showWizard() override { show_(); }

 private:
  std::function<void()> show_;
};
}  // namespace

int main(int argc, char** argv) {
  trimora::platform::tuneAllocatorForRuns();
  trimora::ui::prepareWebEngine();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Trimora"));
  QApplication::setOrganizationName(QStringLiteral("Velmark Software"));
  // The installed desktop entry's id: the desktop matches the windows to it.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.trimora.Trimora"));
  const bool quitAfterStart = app.arguments().contains(QStringLiteral("--quit-after-start"));

  // The files and folders the program was opened with, as absolute paths.
  std::vector<std::string> documents;
  QStringList documentList;
  for (const QString& arg : app.arguments().mid(1)) {
    if (arg.startsWith(QStringLiteral("--"))) continue;
    documentList << QFileInfo(arg).absoluteFilePath();
    documents.push_back(documentList.back().toStdString());
  }
  // A program already running on this configuration takes them over.
  trimora::ui::SingleInstance instance(trimora::ui::instanceSocketPath(
      QString::fromStdString(trimora::platform::preferencesFolder())));
  if (instance.handOver(documentList)) return 0;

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
  // The program ends through its Quit (QuitPart), which writes the
  // preferences file; a hidden main window is not the end of it.
  app.setQuitOnLastWindowClosed(false);
  // However small the screen, every window opens on it whole.
  ui::fitWindowsToScreens(app);

  ui::Guidance guidance(services);
  ui::MainWindow window(services);
  // A logout's SIGTERM quits as Quit does, the preferences file written.
  ui::TermSignal term;
  QObject::connect(&term, &ui::TermSignal::received, &window,
                   [&window] { window.part<ui::QuitPart>()->quit(false); });
  guidance.setParentWindow(&window);

  // No web folder yet: the start-up hands over to the first-run wizard.
  QPointer<ui::Welcome> welcome;
  FirstRun firstRun([&] {
    welcome = new ui::Welcome(services, window, [&guidance] { guidance.showQuickStart(); });
    QObject::connect(welcome, &ui::Welcome::quitRequested, &window,
                     [&window] { window.part<ui::QuitPart>()->quit(); });
    welcome->showWizard();
  });
  QTimer::singleShot(0, &app, [&] {
    if (runStartup(platform::preferencesFolder(), state, dialogs) == StartupOutcome::Quit) {
      QCoreApplication::exit(1);
      return;
    }
    QApplication::setWindowIcon(QIcon(ui::TMRicon()));
    settings.load(state.AppPrefs);
    applyWebFolderRecords(settings, state.WebFolderName, state.prefStr, state.pref3Str);

    dialogs.setParentWindow(&window);
    files.setParentWindow(&window);
    window.open();
    QObject::connect(&window.part<ui::PreferencesPart>()->prefs(),
                     &ui::PrefsWindow::questionsAnswersRequested, &guidance,
                     &ui::Guidance::showQuestionsAnswers);
    window.part<ui::StartupPart>()->setFirstRunWizard(&firstRun);
    window.part<ui::StartupPart>()->startUp([&] {
      if (quitAfterStart)
        QTimer::singleShot(0, &app, [&] { window.part<ui::QuitPart>()->quit(); });
    });
    auto* opened = window.part<ui::OpenDocumentsPart>();
    opened->open(documents, false);
    instance.listen();
    QObject::connect(&instance, &ui::SingleInstance::opened, &window, [opened](const QStringList& paths) {
      std::vector<std::string> items;
      for (const QString& p : paths) items.push_back(p.toStdString());
      opened->open(items, true);
    });
  });

  const int rc = app.exec();
  state.isQuitting = true;
  dialogs.setParentWindow(nullptr);
  files.setParentWindow(nullptr);
  return rc;
}
