#pragma once
// The progress and status rows while a job runs: the process and file
// texts, the progress bar, the two counters with the "of" between them,
// the busy wheel and the Stop button as the job asks.

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class StatusLabelsPart : public MainWindowPart {
 public:
  using MainWindowPart::MainWindowPart;

  void status(std::string_view text) override;
  void fileLabel(std::string_view text) override;
  void progress(long value, long maximum) override;
  void counters(std::string_view done, std::string_view total) override;
  void stopEnabled(bool enabled) override;
  void progressWheel(bool shown) override;
};

}  // namespace trimora::ui
