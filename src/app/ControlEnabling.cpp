/*
 * Computes which controls to lock and which to unlock, as plain lists of names, without touching
 * any window. controlsToDisable gives a fixed list, while controlsToEnable builds its list from a
 * ControlState passed in by the caller.
 */
#include "app/ControlEnabling.h"

namespace trimora {

std::span<const std::string_view> controlsToDisable() {
  // Static storage keeps the array alive after the return, since the span only points into it.
  static constexpr std::string_view kControls[] = {
      "HideButton",      "HistoryLogButton", "PrefButton",      "FunctionButton",
      "SelectButton",    "SameAgainButton",  "SelectAFile",     "SelectAFolder",
      "doRecursive",     "SmartHandlingOn",  "SelectWebFolder", "ViewButton",
      "ViewCodeButton",  "CurrentWebFolderMenu", "Hints",       "SmartModeDisplay",
      "SinceButton"};
  return kControls;
}

ControlEnabling controlsToEnable(const ControlState& s) {
  ControlEnabling out;
  auto on = [&](std::string_view control, bool enabled) { out.enabled.emplace_back(control, enabled); };
  if (!s.historyLogVisible) on("HistoryLogButton", true);
  on("PrefButton", true);
  on("FunctionButton", true);
  on("SelectButton", true);
  on("SelectAFolder", true);
  if (s.selectAFolderOn) on("doRecursive", true);
  on("CurrentWebFolderMenu", true);
  on("SelectAFile", true);
  on("SelectWebFolder", true);
  // Named in either case, so file scope switches it off explicitly instead of leaving its state
  // alone.
  on("SmartHandlingOn", !s.selectAFileOn);
  // With nothing to hide or show the button goes off, and its caption is reset only if it differs.
  if (s.logListEmpty && !s.codeFieldVisible && s.currentLogEmpty) {
    on("HideButton", false);
    if (s.hideButtonCaption != kHideShowCaption) out.hideButtonCaption = std::string(kHideShowCaption);
  } else if (s.hideButtonCaption != kHideShowCaption) {
    on("HideButton", true);
  }
  on("Hints", true);
  if (s.smartHandlingOn) {
    on("SmartModeDisplay", true);
    on("SinceButton", true);
  }
  return out;
}

}  // namespace trimora
