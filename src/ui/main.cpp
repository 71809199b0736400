// The program's entry: the application object, the dialogs, the state and
// its start-up, the main window, and the saving of the preferences at quit.
//
// --quit-after-start ends the program as soon as its window is up (used by
// the tests that start the real program).

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include "app/AppState.h"
#include "app/Startup.h"
#include "platform/Folders.h"
#include "ui/app/Pictures.h"
#include "ui/app/QtDialogs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Trimora"));
  QApplication::setOrganizationName(QStringLiteral("Velmark Software"));
  const bool quitAfterStart = app.arguments().contains(QStringLiteral("--quit-after-start"));

  trimora::ui::QtDialogs dialogs;
  trimora::AppState state;
  if (trimora::runStartup(trimora::platform::preferencesFolder(), state, dialogs) ==
      trimora::StartupOutcome::Quit)
    return 1;
  QApplication::setWindowIcon(QIcon(trimora::ui::TMRicon()));

  // Until the main window is built, a plain window with the version.
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Trimora"));
  auto* version = new QLabel(QString::fromStdString("v " + state.thisVersionNumber));
  version->setAlignment(Qt::AlignCenter);
  window.setCentralWidget(version);
  window.resize(480, 320);
  dialogs.setParentWindow(&window);
  window.show();

  if (quitAfterStart) QTimer::singleShot(0, &app, &QCoreApplication::quit);
  int rc = app.exec();
  state.isQuitting = true;
  dialogs.setParentWindow(nullptr);
  if (!trimora::savePreferences(state, dialogs) && rc == 0) rc = 1;
  return rc;
}
