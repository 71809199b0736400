// The program's entry, in the order the program relies on: the application
// object, the application's state and its dialogs, the main window (built,
// not yet shown); then, as the first event of the loop, the start-up, after
// which the main window opens. When the loop ends the preferences file is
// written.
//
// --quit-after-start ends the program as soon as its window is up (used by
// the tests that start the real program).

#include <QApplication>
#include <QIcon>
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

  trimora::AppState state;
  trimora::ui::QtDialogs dialogs;

  // Until the main window is built, a plain window with the version.
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Trimora"));
  auto* version = new QLabel(&window);
  version->setAlignment(Qt::AlignCenter);
  window.setCentralWidget(version);
  window.resize(480, 320);

  bool started = false;
  QTimer::singleShot(0, &app, [&] {
    if (trimora::runStartup(trimora::platform::preferencesFolder(), state, dialogs) ==
        trimora::StartupOutcome::Quit) {
      QCoreApplication::exit(1);
      return;
    }
    started = true;
    QApplication::setWindowIcon(QIcon(trimora::ui::TMRicon()));
    version->setText(QString::fromStdString("v " + state.thisVersionNumber));
    dialogs.setParentWindow(&window);
    window.show();
    if (quitAfterStart) QTimer::singleShot(0, &app, &QCoreApplication::quit);
  });

  int rc = app.exec();
  state.isQuitting = true;
  dialogs.setParentWindow(nullptr);
  // After a stop of the start-up nothing is written.
  if (started && !trimora::savePreferences(state, dialogs) && rc == 0) rc = 1;
  return rc;
}
