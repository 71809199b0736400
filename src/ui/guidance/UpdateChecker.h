#pragma once
// The update check as the user meets it. The Help menu's "Check for
// Update" asks for a manual check, the start-up for an automatic one (only
// with CheckUpdate and DirectConnect on). A newer version opens the new
// version window; any other outcome is told only for a manual check.
//
// The check has a status of its own ("Checking for update" while a manual
// check runs), shown wherever the main window chooses, and tells when it
// begins to wait for a dial-up connection; it never touches the status,
// progress or controls of a run or a duplicate-folder job.
//
// The main window and the start-up use it like this:
//   UpdateChecker updates(liveSettings, dialogs, desktop);
//   updates.setParentWindow(&mainWindow);
//   updates.setQuit(/* the ordinary quit: isQuitting, then close the main window */);
//   connect(checkForUpdateAction, &QAction::triggered, &updates, &UpdateChecker::checkForUpdate);
//   connect(&updates, &UpdateChecker::statusChanged, /* its status label */);
//   connect(&updates, &UpdateChecker::checkingChanged, /* Stop enabled while no job runs */);
//   connect(&updates, &UpdateChecker::awaitingConnection, /* the window's state: isWaiting() */);
//   Stop with no job running: updates.stop();
//   start-up, when the wizard is not shown and the main window was not closed:
//   QTimer::singleShot(100, &updates, &UpdateChecker::checkAtStartup);

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>

#include "update/CheckReport.h"
#include "update/UpdateCheck.h"

class QWidget;

namespace trimora {
class Dialogs;
class Settings;
namespace platform {
class Desktop;
}

namespace ui {

class VersionWindow;

class UpdateChecker : public QObject, private update::UpdateObserver {
  Q_OBJECT
 public:
  // live: the application's settings, copied at the start of each check.
  UpdateChecker(const Settings& live, Dialogs& dialogs, platform::Desktop& desktop,
                QObject* parent = nullptr);
  ~UpdateChecker() override;

  // The window the new version window stays above.
  void setParentWindow(QWidget* window) { parentWindow_ = window; }
  // The program's ordinary quit, after the download page went to the
  // browser (default: the application's quit).
  void setQuit(std::function<void()> quit) { quit_ = std::move(quit); }
  void setVersionText(std::string version) { versionText_ = std::move(version); }
  update::CheckOptions& options() { return options_; }

  // "Check for Update": a manual check. While a check runs it becomes a
  // manual one and nothing new starts.
  void checkForUpdate();
  // The start-up check.
  void checkAtStartup();
  // Stop: ends a running check at once, silently.
  void stop();

  bool isChecking() const { return checking_; }
  // The running check was asked for from the menu.
  bool isManual() const { return checking_ && manual_; }
  // The running check waits for a dial-up connection, from
  // awaitingConnection() until the check has ended (also by Stop).
  bool isWaiting() const { return checking_ && waiting_; }
  const QString& status() const { return status_; }
  // The new version window while it is open, else nullptr.
  VersionWindow* versionWindow() const;

 signals:
  void statusChanged(const QString& text);
  void checkingChanged(bool checking);
  // The running check waits for a dial-up connection, asking again every
  // few seconds until a reply comes or it is stopped.
  void awaitingConnection();
  // A check has ended and what it had to say was shown.
  void checkEnded(update::Outcome outcome);
  // The new version window was made (once per window, before it shows).
  void versionWindowMade(QWidget* window);

 private:
  void start(bool manual);
  void finished(const update::CheckResult& result) override;  // on the check's thread
  void waitingForConnection() override;                        // likewise
  void present(const update::CheckResult& result);
  void setStatus(const QString& text);

  const Settings& live_;
  Dialogs& dialogs_;
  platform::Desktop& desktop_;
  QPointer<QWidget> parentWindow_;
  std::function<void()> quit_;
  std::string versionText_;
  update::CheckOptions options_;
  update::CheckRequest request_;  // of the running check: its server may serve http:// links
  bool checking_ = false;
  bool manual_ = false;
  bool waiting_ = false;
  QString status_;
  QPointer<VersionWindow> window_;
  update::UpdateCheck job_;  // last: stopped and joined first
};

}  // namespace ui
}  // namespace trimora
