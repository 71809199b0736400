#pragma once
// A RunObserver for a job's thread: every call is copied and handed to the
// target observer on the thread of `context` (the UI thread), in the order
// made. Calls still queued when `context` goes are dropped.

#include <QObject>
#include <QPointer>

#include "app/RunObserver.h"

namespace trimora::ui {

class QueuedObserver : public RunObserver {
 public:
  QueuedObserver(RunObserver& target, QObject* context) : target_(target), context_(context) {}

  void status(std::string_view text) override;
  void fileLabel(std::string_view text) override;
  void progress(long value, long maximum) override;
  void logRow(const LogListRow& row) override;
  void eventLog(std::string_view text) override;
  void finished() override;
  void stopEnabled(bool enabled) override;
  void counters(std::string_view done, std::string_view total) override;
  void hint(std::string_view text) override;
  void clearLog() override;
  void logCellBold(std::size_t row, int column) override;
  void scrollLogToEnd() override;
  void webFolderSwitched(std::size_t menuIndex, std::string_view path) override;
  void currentLog(std::string_view webFolderPath, int functionIndex, std::string_view text) override;
  void showBrokenLinksAdvice() override;
  void runEnded(const RunEndReport& report) override;

 private:
  template <typename Call>
  void post(Call&& call);

  RunObserver& target_;
  QPointer<QObject> context_;
};

}  // namespace trimora::ui
