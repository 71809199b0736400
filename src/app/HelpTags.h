#pragma once
// The main window's help tags: the explaining texts of its controls, which
// depend on the window's state (a control disabled, the scope chosen, the
// smart-handling mode shown). They exist only while the window's box
// "Enable Help Tags" is checked; the user interface asks for a control's
// text at the moment it is to be shown.

#include <string>
#include <string_view>

namespace trimora {

// Where the box's state is stored, "true" or "false".
inline constexpr const char* kHelpTagsSection = "Dialog Preferences";
inline constexpr const char* kHelpTagsKey = "WindowHelpTags";

// The box from its stored word: only "false" (any letter case) unchecks it;
// a missing key or any other text leaves it checked.
bool helpTagsOnFromStored(std::string_view stored);

struct HelpTagState {
  bool helpTagsOn = true;  // the box "Enable Help Tags"
  bool fileScope = false;  // the scope "File" is chosen
  bool smartHandlingEnabled = true;
  bool smartModeDisplayEnabled = false;
  std::string smartModeText = "Date + Time";
  bool doRecursiveEnabled = false;
  bool sameAgainEnabled = false;
  int webFolderRows = 0;
  bool noTriangleTag = false;  // the triangle's tag was put away until quit
};

// The help tag of the main window's control of that name; "" for none.
std::string mainWindowHelpTag(std::string_view control, const HelpTagState& state);

}  // namespace trimora
