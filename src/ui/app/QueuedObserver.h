#pragma once
// A RunObserver for a job's thread: every call is copied and handed to the
// target observer on the thread of `context` (the UI thread), in the order
// made. Calls still queued when `context` goes are dropped.
//
// The status text, the file label, the progress, the counters and the busy
// wheel change with every file: they reach the target at most about 20 times a second
// (kDisplayInterval). A value that comes sooner is kept, later ones replace
// it, and the latest one follows when the interval is over, and at the
// latest before runEnded(), finished() and webFolderSwitched(). drain()
// hands over what is kept at once.

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

#include "app/RunObserver.h"

namespace trimora::ui {

class QueuedObserver : public RunObserver {
 public:
  static constexpr std::chrono::milliseconds kDisplayInterval{50};

  QueuedObserver(RunObserver& target, QObject* context);
  ~QueuedObserver() override;

  // Hands the kept display values over now (the job's end).
  void drain();

  void status(std::string_view text) override;
  void fileLabel(std::string_view text) override;
  void progress(long value, long maximum) override;
  void logRow(const LogListRow& row) override;
  void eventLog(std::string_view text) override;
  void finished() override;
  void stopEnabled(bool enabled) override;
  void progressWheel(bool shown) override;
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
  struct Display;
  template <typename Call>
  void post(Call&& call);
  // Keeps a display value; set writes it into the pending values.
  template <typename Set>
  void display(Set&& set);

  RunObserver& target_;
  QPointer<QObject> context_;
  std::shared_ptr<Display> display_;
};

}  // namespace trimora::ui
