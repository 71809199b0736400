#pragma once
// The end of a processing run. Its finishing: the closing rows (the
// function's own, or the run's status row when there are none), the
// history log and the current log of its rows, and the display it leaves.
// The endings without a finishing: the abort display of a run a scope gave
// up, and a run ended by an unexpected error. And the report the main
// window takes over, whose display (hint, captions, the states of the
// buttons) is decided from how the run ended and nothing else.

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

#include "app/RunObserver.h"

namespace trimora {

class RunState;

class RunEnd {
 public:
  explicit RunEnd(RunState& run);

  // level: the relative path of the last single file that passed the
  // eligibility test ("" when none did).
  void finishProcess(const std::string& level);
  void abortDisplay();
  // A run ended by an unexpected error: during the run, or while it was
  // finishing (the summary, the logs, the display left).
  void failed(const std::string& why);
  void failedFinishing(const std::string& why);
  // The facts of the report that the end display is decided from.
  void recordTheEnd();

 private:
  std::size_t startFinish(const std::string& level);
  void writeLogs(std::time_t now, std::size_t lc);
  std::string historyLogFolder();
  void tellFailures();
  void displayReset();
  void failedWith(std::string_view message, const std::string& why);

  RunState& run_;
};

// Sets the display fields of report (hint, hideButtonCaption,
// hideButtonEnabled, viewCodeCaption, sameAgain, smartHandlingEnabled)
// from its facts.
void decideEndDisplay(RunEndReport& report);

}  // namespace trimora
