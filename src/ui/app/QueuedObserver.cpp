#include "ui/app/QueuedObserver.h"

#include <QMetaObject>

#include <string>

namespace trimora::ui {

template <typename Call>
void QueuedObserver::post(Call&& call) {
  QObject* context = context_.data();
  if (!context) return;
  QMetaObject::invokeMethod(
      context, [&target = target_, call = std::forward<Call>(call)]() { call(target); },
      Qt::QueuedConnection);
}

void QueuedObserver::status(std::string_view text) {
  post([t = std::string(text)](RunObserver& o) { o.status(t); });
}
void QueuedObserver::fileLabel(std::string_view text) {
  post([t = std::string(text)](RunObserver& o) { o.fileLabel(t); });
}
void QueuedObserver::progress(long value, long maximum) {
  post([=](RunObserver& o) { o.progress(value, maximum); });
}
void QueuedObserver::logRow(const LogListRow& row) {
  post([row](RunObserver& o) { o.logRow(row); });
}
void QueuedObserver::eventLog(std::string_view text) {
  post([t = std::string(text)](RunObserver& o) { o.eventLog(t); });
}
void QueuedObserver::finished() {
  post([](RunObserver& o) { o.finished(); });
}
void QueuedObserver::stopEnabled(bool enabled) {
  post([=](RunObserver& o) { o.stopEnabled(enabled); });
}
void QueuedObserver::counters(std::string_view done, std::string_view total) {
  post([d = std::string(done), t = std::string(total)](RunObserver& o) { o.counters(d, t); });
}
void QueuedObserver::hint(std::string_view text) {
  post([t = std::string(text)](RunObserver& o) { o.hint(t); });
}
void QueuedObserver::clearLog() {
  post([](RunObserver& o) { o.clearLog(); });
}
void QueuedObserver::logCellBold(std::size_t row, int column) {
  post([=](RunObserver& o) { o.logCellBold(row, column); });
}
void QueuedObserver::scrollLogToEnd() {
  post([](RunObserver& o) { o.scrollLogToEnd(); });
}
void QueuedObserver::webFolderSwitched(std::size_t menuIndex, std::string_view path) {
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
  post([report](RunObserver& o) { o.runEnded(report); });
}

}  // namespace trimora::ui
