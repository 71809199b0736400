/*
 * Runs one update check at a time on a job and brings its callbacks to this object's thread.
 * start() takes the request and sets the flags, the observer methods only queue calls, and
 * present() ends the check and shows the outcome. The flags and the status are therefore touched
 * on one thread only.
 */
#include "ui/guidance/UpdateChecker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include "app/AppState.h"
#include "app/Dialogs.h"
#include "settings/Settings.h"
#include "ui/guidance/VersionWindow.h"

namespace trimora::ui {

namespace {
QString checkingStatus() {
  return QString::fromUtf8(update::kCheckingStatus.data(),
                           static_cast<qsizetype>(update::kCheckingStatus.size()));
}
}  // namespace

UpdateChecker::UpdateChecker(const Settings& live, Dialogs& dialogs, platform::Desktop& desktop,
                             QObject* parent)
    : QObject(parent),
      live_(live),
      dialogs_(dialogs),
      desktop_(desktop),
      quit_([] { QCoreApplication::quit(); }),
      versionText_(kVersionNumber) {}

// The job calls back into this object, so it is stopped while the other members still exist.
UpdateChecker::~UpdateChecker() { job_.stop(); }

void UpdateChecker::checkForUpdate() { start(true); }

void UpdateChecker::checkAtStartup() {
  if (live_.getBool("CheckUpdate") && live_.getBool("DirectConnect")) start(false);
}

void UpdateChecker::stop() {
  if (!checking_) return;
  job_.stop();
  setStatus(QString());
}

void UpdateChecker::start(bool manual) {
  if (checking_) {
    // An automatic check turns into a manual one: present() reads manual_ at the end, so the
    // outcome is then told to the user.
    if (manual && !manual_) {
      manual_ = true;
      setStatus(checkingStatus());
    }
    return;
  }
  update::CheckRequest request = update::requestFor(live_, versionText_);
  request.options = options_;
  // Copied before the request is moved into the job, because present() needs it for the texts.
  request_ = request;
  manual_ = manual;
  if (!job_.start(std::move(request), *this)) return;
  // A result that comes at once is still handled after this, as finished() only queues it.
  checking_ = true;
  emit checkingChanged(true);
  if (manual) setStatus(checkingStatus());
}

void UpdateChecker::finished(const update::CheckResult& result) {
  // Called on the job's thread; the lambda holds its own copy of the result.
  QMetaObject::invokeMethod(this, [this, result] { present(result); }, Qt::QueuedConnection);
}

void UpdateChecker::waitingForConnection() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The queued call may arrive after the check has ended, and repeated reports of waiting
        // give one signal.
        if (!checking_ || waiting_) return;
        waiting_ = true;
        emit awaitingConnection();
      },
      Qt::QueuedConnection);
}

void UpdateChecker::present(const update::CheckResult& result) {
  // Cleared before the signals and the message, so that whoever reacts to them finds the check
  // ended.
  checking_ = false;
  waiting_ = false;
  setStatus(QString());
  emit checkingChanged(false);

  if (result.outcome == update::Outcome::Newer) {
    // The QPointer turns null when the window is deleted; a window still open is filled again
    // instead.
    if (!window_) {
      window_ = new VersionWindow(dialogs_, desktop_, quit_, parentWindow_);
      emit versionWindowMade(window_);
    }
    window_->fill(update::versionWindowText(result.newer, request_.server));
    window_->show();
    window_->raise();
    window_->activateWindow();
  } else if (const update::Notice n = update::noticeFor(result, manual_, request_); n.show) {
    MessageModule::Message(dialogs_, n.message, n.explanation, "", n.icon);
  }
  emit checkEnded(result.outcome);
}

void UpdateChecker::setStatus(const QString& text) {
  if (text == status_) return;
  status_ = text;
  emit statusChanged(status_);
}

VersionWindow* UpdateChecker::versionWindow() const { return window_; }

}  // namespace trimora::ui
