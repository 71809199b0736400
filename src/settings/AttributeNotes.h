#pragma once
// The tag checker's attribute options (Miscellaneous tab) and the
// optimizer's (Rerozovar tab): while the optimizer adds missing width and
// height or alt attributes, the tag checker's counterpart is locked and,
// under "Optimize Web Files", a note in the tag-checking group says so.
// What is locked depends on the function chosen when the option changed
// and on the order of events, so this is kept as state that the events
// below change, in the order the window raises them:
//   the option's change -> its event; showing the window under another
//   function than "Optimize Web Files" -> windowActivated (once the
//   handlers of the moment have run); AddAltAttributesToOpt switched off
//   and the Miscellaneous tab's Set Defaults -> settle (likewise after the
//   handlers of the moment).
// Only the enabling is kept here; the values the user's changes set go
// with the other interlocks (PrefsInterlocks::userChanged).

#include <string>
#include <string_view>

namespace trimora {

class Settings;

inline constexpr std::string_view kAltNoteText =
    "You have chosen to add missing alt attributes while optimizing (see Rerozovar tab).";
inline constexpr std::string_view kWidthHeightNoteText =
    "You have chosen to add missing width and height attributes while optimizing (see Rerozovar "
    "tab).";

struct AttributeNotes {
  bool widthHeightNote = false;  // WidthHeightAttributesAdded shown
  bool altNote = false;          // AltStringAdded shown
  bool altNoteShort = false;     // the alt note ends "while optimizing."
  bool bracketDown = false;      // Separator3 shown in place of Separator2
  bool addMissingWHEnabled = true;
  bool checkAltEnabled = true;
  bool addMissingAltEnabled = true;

  std::string altNoteText() const;

  // AddWHAttributesToOpt changed.
  void widthHeightToOptChanged(bool checked, int functionIndex);
  // AddAltAttributesToOpt changed; returns the caption of the main window's
  // code button (kEditCodeCaption or kViewCodeCaption). When it was switched off,
  // settle() follows.
  std::string_view altToOptChanged(bool checked, int functionIndex, const Settings& s);
  // The window is built with AddAltAttributesToOpt checked.
  void altToOptLoaded(bool checked, int functionIndex);
  // CheckAltAttributes changed (its new value is in s).
  void checkAltChanged(const Settings& s);
  // After the handlers of the moment: AddMissingAltAttributes as the other
  // two options allow.
  void settle(const Settings& s);
  // The window became active under another function than "Optimize Web
  // Files": no note, all three options free.
  void windowActivated();

  bool operator==(const AttributeNotes&) const = default;
};

}  // namespace trimora
