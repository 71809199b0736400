#pragma once
// The help tags of the preferences window: the explaining text of each of
// its controls, shown as the control's tooltip only while the window's box
// "Enable Help Tags" (HelpInfo, stored as [Dialog Preferences] "HelpTags")
// is checked. A control that other options can lock gets a text saying why
// while it is disabled, and its normal explanation otherwise.

#include <span>
#include <string>
#include <string_view>

namespace trimora {

struct PrefsHelpTag {
  std::string_view control;
  std::string_view text;      // the normal explanation
  std::string_view disabled{};  // while the control is disabled; "" : the normal text
};

// Every control with a help tag, in the window's control order.
std::span<const PrefsHelpTag> prefsHelpTags();

struct PrefsHelpTagState {
  bool helpTagsOn = true;   // HelpInfo
  bool enabled = true;      // the control itself
  bool checkAltOn = true;   // CheckAltAttributes (one text depends on it)
};

// The control's help tag now; "" while help tags are off and for a control
// without one.
std::string prefsHelpTag(std::string_view control, const PrefsHelpTagState& state);

}  // namespace trimora
