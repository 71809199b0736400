// The program's entry, in the order the program relies on: the application
// object, the application's state, live settings and services, the main
// window (built, not yet shown); then, as the first event of the loop, the
// start-up, after which the main window opens. The Quit command writes the
// preferences file and ends the loop.
//
// The command line (app/CommandLine): --help, --version and an unknown
// option answer before any window system is asked for; --quit-after-start quits as soon as
// the start-up has finished, asking nothing, as a logout does (used by the
// tests that start the real program, where nobody answers a question).

#include <QApplication>

#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "app/AppState.h"
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "platform/Desktop.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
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

std::vector<std::string> argumentsOf(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

// Prints what the command line asks to be printed; the exit code, or -1
// when the program is to start.
int answered(const trimora::CommandLine& line) {
  using Action = trimora::CommandLine::Action;
  switch (line.action) {
    case Action::Help: std::fputs(trimora::usage().c_str(), stdout); return 0;
    case Action::Version: std::fputs(trimora::versionText().c_str(), stdout); return 0;
    case Action::Refused:
      std::fprintf(stderr, "trimora: %s\nTry \"trimora --help\" for more information.\n",
                   line.error.c_str());
      return 2;
    case Action::Run: break;
  }
  return -1;
}
}  // namespace

int main(int argc, char** argv) {
  // --help, --version and an unknown option answer without a display; a
  // command line that may hold the toolkit's own options is judged once
  // the toolkit has taken them out of argv.
  const std::vector<std::string> given = argumentsOf(argc, argv);
  if (const trimora::CommandLine early = trimora::parseCommandLine(given, "/");
      early.action != trimora::CommandLine::Action::Run &&
      (early.action != trimora::CommandLine::Action::Refused ||
       !trimora::mayHoldToolkitOption(given)))
    return answered(early);

  trimora::platform::tuneAllocatorForRuns();
  trimora::ui::prepareWebEngine();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Trimora"));
  QApplication::setOrganizationName(QStringLiteral("Velmark Software"));
  // The installed desktop entry's id: the desktop matches the windows to it.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(trimora::platform::kDesktopEntryId));

  // The files and folders the program was opened with, as absolute paths
  // of the bytes given (QApplication::arguments would decode them).
  const trimora::CommandLine line =
      trimora::parseCommandLine(argumentsOf(argc, argv), trimora::platform::workingFolder());
  if (const int rc = answered(line); rc >= 0) return rc;
  const bool quitAfterStart = line.quitAfterStart;
  const std::vector<std::string>& documents = line.paths;
  // A path that does not exist is said here; the run that gets it names it
  // in the window too. Asked for nothing else, the launch fails.
  const std::vector<std::string> missing = trimora::missingPaths(documents);
  for (const std::string& path : missing)
    std::fprintf(stderr, "trimora: %s\n", trimora::missingPathText(path).c_str());
  const bool onlyMissing = !documents.empty() && missing.size() == documents.size();
  // One program per configuration: this launch becomes it, or a program
  // already running on this configuration takes the paths over. The lock
  // lies in the preferences folder (made here), else in the folder of this
  // user's own that also holds the socket.
  const std::string preferencesFolder = trimora::platform::preferencesFolder();
  if (!onlyMissing) (void)trimora::platform::ensurePrivateFolder(preferencesFolder);
  std::string noPrivateFolder;
  const std::string privateFolder = trimora::platform::ownPrivateFolder(noPrivateFolder);
  trimora::ui::SingleInstance instance(
      trimora::ui::instancePlaces(preferencesFolder, privateFolder, noPrivateFolder));
  const trimora::ui::SingleInstance::Start start = instance.start(documents, !onlyMissing);
  for (const std::string& remark : instance.remarks()) std::fprintf(stderr, "trimora: %s\n", remark.c_str());
  switch (start) {
    case trimora::ui::SingleInstance::Start::First: break;
    case trimora::ui::SingleInstance::Start::HandedOver: return onlyMissing ? 1 : 0;
    case trimora::ui::SingleInstance::Start::NoAnswer:
      std::fputs("trimora: Trimora is running already but does not answer.\n", stderr);
      return 1;
    case trimora::ui::SingleInstance::Start::NotRunning:
    case trimora::ui::SingleInstance::Start::Unreachable:
    case trimora::ui::SingleInstance::Start::Refused:
    case trimora::ui::SingleInstance::Start::Unsure:
      return 1;  // what stopped it is said above
  }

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
  // The paths of this launch, then of later ones (also those that come
  // while the start-up asks its questions): they wait for its end.
  window.part<ui::OpenDocumentsPart>()->open(documents, false);
  QObject::connect(&instance, &ui::SingleInstance::opened, &window,
                   [&window](const std::vector<std::string>& paths) {
                     window.part<ui::OpenDocumentsPart>()->open(paths, true);
                   });
  // An ending program takes no paths: a launch meanwhile waits for the
  // lock and becomes the program.
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance,
                   [&instance] { instance.stopListening(); });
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
    if (runStartup(platform::preferencesFolder(), platform::dataFolder(), state, dialogs) == StartupOutcome::Quit) {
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
      // Said once in the window too: what later starts are given goes nowhere.
      if (!instance.listening() && !instance.listenError().empty())
        QTimer::singleShot(0, &window, [&] {
          MessageModule::Message(
              dialogs, "Files opened with Trimora while it runs cannot reach it.",
              "Trimora could not listen for them (" + instance.listenError() +
                  "). Until you quit and start it again, opening a file with Trimora only says "
                  "that it cannot be reached.",
              "OK", static_cast<int>(DialogIcon::Caution));
        });
      if (quitAfterStart)
        QTimer::singleShot(0, &app, [&] { window.part<ui::QuitPart>()->quit(false); });
    });
  });

  const int rc = app.exec();
  state.isQuitting = true;
  dialogs.setParentWindow(nullptr);
  files.setParentWindow(nullptr);
  return rc;
}
