#include "ui/app/QtJobRunner.h"

#include <QMetaObject>

#include "app/AppState.h"
#include "ui/app/QueuedObserver.h"

namespace trimora::ui {

QtJobRunner::QtJobRunner(const Settings& live, AppState& state, QObject* parent)
    : JobRunner(parent), live_(live), state_(state) {}

QtJobRunner::~QtJobRunner() {
  if (thread_.joinable()) {
    thread_.request_stop();
    thread_.join();
  }
}

bool QtJobRunner::start(Request request) {
  auto ticket = std::make_shared<JobGuard::Ticket>(guard_.tryAcquire());
  if (!*ticket) return false;
  if (thread_.joinable()) thread_.join();  // the previous job's thread has returned already

  auto observer =
      request.observer ? std::make_shared<QueuedObserver>(*request.observer, this) : nullptr;
  auto finished = std::make_shared<std::function<void()>>(std::move(request.finished));
  Settings snapshot = live_;
  if (request.adjustSnapshot) request.adjustSnapshot(snapshot);
  auto body = [this, snapshot = std::move(snapshot), work = std::move(request.work), observer,
               finished, ticket](std::stop_token stop) {
    JobContext context{snapshot, stop, observer ? static_cast<RunObserver&>(*observer)
                                                : nullObserver()};
    try {
      if (work) work(context);
    } catch (...) {
      // A job reports its own failures; nothing may leave its thread.
    }
    if (observer) observer->drain();
    // Queued after every call the job made, so the UI side sees them first.
    QMetaObject::invokeMethod(
        this,
        [this, finished, ticket] {
          ticket->release();
          state_.IsProcessing = false;
          if (*finished) (*finished)();
          // "Not busy" only once the job's own end has been handled, and not
          // at all when that end started the next job.
          if (!busy()) emit busyChanged(false);
        },
        Qt::QueuedConnection);
  };
  try {
    thread_ = makeThread(std::move(body));
  } catch (const std::exception&) {
    // No thread, no job: the runner stays free, and the caller says why.
    ticket->release();
    if (request.couldNotStart) request.couldNotStart();
    return false;
  }
  // The job's end reaches this thread only through its queue, so it comes
  // after these.
  state_.IsProcessing = true;
  emit busyChanged(true);
  return true;
}

std::jthread QtJobRunner::makeThread(std::function<void(std::stop_token)> body) {
  return std::jthread(std::move(body));
}

void QtJobRunner::requestStop() {
  if (thread_.joinable()) thread_.request_stop();
}

}  // namespace trimora::ui
