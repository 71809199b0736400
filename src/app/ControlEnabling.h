#pragma once
// Locking and unlocking the main window's controls while a job runs or the
// preferences window is open: which controls go off at the start, and
// which come back at the end, in a state that depends on the scope, Smart
// Handling and what the log area holds. Controls are named as in the main
// window; one that the result does not name keeps the state it has.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trimora {

inline constexpr std::string_view kHideShowCaption = "Hide/Show";
// The code button's two captions: the code is only viewed, or edited.
inline constexpr std::string_view kViewCodeCaption = "&View Code";
inline constexpr std::string_view kEditCodeCaption = "Edit C&ode";

// The controls switched off, in order.
std::span<const std::string_view> controlsToDisable();

struct ControlState {
  bool historyLogVisible = false;
  bool selectAFileOn = false;
  bool selectAFolderOn = false;
  bool smartHandlingOn = false;
  bool logListEmpty = true;
  bool codeFieldVisible = false;
  bool currentLogEmpty = true;  // no current log for the web folder and function
  std::string hideButtonCaption;
};

struct ControlEnabling {
  std::vector<std::pair<std::string_view, bool>> enabled;  // in order
  std::optional<std::string> hideButtonCaption;            // set when it changes
  // Always: the progress bar back to maximum 1, value 0; the wheel hidden.
};

ControlEnabling controlsToEnable(const ControlState& state);

}  // namespace trimora
