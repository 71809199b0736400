/*
 * Calls made on one thread are turned into closures that run later on another, over two routes.
 * post() queues a call as it comes, while display() writes into a shared, mutex-guarded set of
 * pending values that is emptied either at once, by a timer or by drain(). Both routes end in the
 * event queue of the context object. A posted call can therefore overtake a display value still
 * being kept, which is why the calls that close a stage drain first.
 */
#include "ui/app/QueuedObserver.h"

#include <QMetaObject>
#include <QTimer>

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace trimora::ui {

using Clock = std::chrono::steady_clock;

// The display values not yet handed over, shared with the delayed
// hand-over on the UI thread (which may outlive the observer).
struct QueuedObserver::Display {
  std::mutex mutex;
  std::optional<std::string> status, fileLabel;
  std::optional<std::pair<long, long>> progress;
  std::optional<std::pair<std::string, std::string>> counters;
  std::optional<bool> wheel;
  Clock::time_point lastHandedOver{};
  // True while a timer is due to empty the pending values; clearing it turns that timer into a
  // no-op.
  bool handOverScheduled = false;

  bool empty() const { return !status && !fileLabel && !progress && !counters && !wheel; }
  // Takes the pending values as one call on the target; the lock is held.
  std::function<void(RunObserver&)> take() {
    auto call = [s = std::move(status), f = std::move(fileLabel), p = progress,
                 c = std::move(counters), w = wheel](RunObserver& o) {
      if (s) o.status(*s);
      if (f) o.fileLabel(*f);
      if (p) o.progress(p->first, p->second);
      if (c) o.counters(c->first, c->second);
      if (w) o.progressWheel(*w);
    };
    // A moved-from optional still counts as filled, so without these resets empty() would stay
    // false and the next hand-over would repeat old or hollow values.
    status.reset();
    fileLabel.reset();
    progress.reset();
    counters.reset();
    wheel.reset();
    lastHandedOver = Clock::now();
    return call;
  }
};

// The target is only referenced, so it must live as long as the context can still run queued
// calls.
QueuedObserver::QueuedObserver(RunObserver& target, QObject* context)
    : target_(target), context_(context), display_(std::make_shared<Display>()) {}

QueuedObserver::~QueuedObserver() = default;

template <typename Call>
void QueuedObserver::post(Call&& call) {
  QObject* context = context_.data();
  if (!context) return;
  // The capture binds to the target itself, not to this object, so a queued call stays valid after
  // the observer is gone.
  QMetaObject::invokeMethod(
      context, [&target = target_, call = std::forward<Call>(call)]() { call(target); },
      Qt::QueuedConnection);
}

template <typename Set>
void QueuedObserver::display(Set&& set) {
  std::function<void(RunObserver&)> now;
  {
    std::lock_guard lock(display_->mutex);
    set(*display_);
    // The value is already stored, so the pending timer will take it. With progress 1, 2 and 3
    // within 50 ms of each other, 1 goes out at once, 2 starts the timer, 3 overwrites 2, and the
    // target sees 1 and 3.
    if (display_->handOverScheduled) return;
    const auto since = Clock::now() - display_->lastHandedOver;
    if (since >= kDisplayInterval) {
      now = display_->take();
    } else {
      // The rest of the interval is waited for on the UI thread; whatever
      // comes meanwhile replaces the kept values.
      display_->handOverScheduled = true;
      // The cast drops fractions: 20.4 ms after the last hand-over, the 29.6 ms left become 29.
      // The timer doesn't check the interval again, so the early wake-up costs no second wait.
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kDisplayInterval - since);
      QObject* context = context_.data();
      if (!context) return;
      // The timer needs a thread with a running event loop, so it is started from a call queued to
      // the context.
      QMetaObject::invokeMethod(
          context,
          [context, wait, d = display_, &target = target_] {
            QTimer::singleShot(wait, context, [d, &target] {
              std::function<void(RunObserver&)> call;
              {
                std::lock_guard lock(d->mutex);
                if (!d->handOverScheduled) return;  // drained meanwhile
                d->handOverScheduled = false;
                call = d->take();
              }
              // Runs after the lock is released, so a slow target doesn't block the job's thread.
              call(target);
            });
          },
          Qt::QueuedConnection);
      return;
    }
  }
  post(std::move(now));
}

void QueuedObserver::drain() {
  std::function<void(RunObserver&)> call;
  {
    std::lock_guard lock(display_->mutex);
    // A timer already started can't be recalled from here; it finds the flag cleared and leaves.
    display_->handOverScheduled = false;
    if (display_->empty()) return;
    call = display_->take();
  }
  post(std::move(call));
}

void QueuedObserver::status(std::string_view text) {
  display([t = std::string(text)](Display& d) { d.status = t; });
}
void QueuedObserver::fileLabel(std::string_view text) {
  display([t = std::string(text)](Display& d) { d.fileLabel = t; });
}
void QueuedObserver::progress(long value, long maximum) {
  display([=](Display& d) { d.progress = std::pair(value, maximum); });
}
// Rows are never merged or delayed, since each one counts.
void QueuedObserver::logRow(const LogListRow& row) {
  post([row](RunObserver& o) { o.logRow(row); });
}
void QueuedObserver::eventLog(std::string_view text) {
  post([t = std::string(text)](RunObserver& o) { o.eventLog(t); });
}
void QueuedObserver::finished() {
  // Queued first, the last display values arrive ahead of the closing call.
  drain();
  post([](RunObserver& o) { o.finished(); });
}
void QueuedObserver::stopEnabled(bool enabled) {
  post([=](RunObserver& o) { o.stopEnabled(enabled); });
}
void QueuedObserver::progressWheel(bool shown) {
  display([=](Display& d) { d.wheel = shown; });
}
void QueuedObserver::counters(std::string_view done, std::string_view total) {
  display([c = std::pair(std::string(done), std::string(total))](Display& d) { d.counters = c; });
}
void QueuedObserver::hint(std::string_view text) {
  post([t = std::string(text)](RunObserver& o) { o.hint(t); });
}
void QueuedObserver::clearLog() {
  post([](RunObserver& o) { o.clearLog(); });
}
// The row index relies on earlier logRow() and clearLog() calls having arrived, which the shared
// queue ensures.
void QueuedObserver::logCellBold(std::size_t row, int column) {
  post([=](RunObserver& o) { o.logCellBold(row, column); });
}
void QueuedObserver::scrollLogToEnd() {
  post([](RunObserver& o) { o.scrollLogToEnd(); });
}
void QueuedObserver::webFolderSwitched(std::size_t menuIndex, std::string_view path) {
  drain();
  post([menuIndex, p = std::string(path)](RunObserver& o) { o.webFolderSwitched(menuIndex, p); });
}
void QueuedObserver::currentLog(std::string_view webFolderPath, int functionIndex,
                                std::string_view text) {
  post([p = std::string(webFolderPath), functionIndex, t = std::string(text)](RunObserver& o) {
    o.currentLog(p, functionIndex, t);
  });
}
void QueuedObserver::showBrokenLinksAdvice() {
  post([](RunObserver& o) { o.showBrokenLinksAdvice(); });
}
void QueuedObserver::runEnded(const RunEndReport& report) {
  drain();
  post([report](RunObserver& o) { o.runEnded(report); });
}

}  // namespace trimora::ui
