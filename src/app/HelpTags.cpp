/*
 * Chooses the help tag for a control of the main window from the control's name and a snapshot of
 * the window's state. Where a control can be disabled, the text often says why instead of what the
 * control does. An empty result means there is no tag to show.
 */
#include "app/HelpTags.h"

#include "app/GlobalThings.h"
#include "text/Text.h"

namespace trimora {

namespace {
constexpr std::string_view kNoSmartForAFile =
    "Currently disabled because Smart Handling does not make sense when you select a file.";
constexpr std::string_view kSmartHandling =
    "The Smart Handling option enables you to automatically handle only your modified files.";

// Appends a further sentence, so the text passed in has to end with its own full stop.
std::string seePrefs(std::string_view text) {
  return std::string(text) + " For details see the Smart Handling tab in " + GlobalThings::Prefs() +
         ".";
}
}  // namespace

// Anything other than "false", in whatever letter case, counts as on, so a missing or unfamiliar
// value leaves the help tags showing.
bool helpTagsOnFromStored(std::string_view stored) { return !text::equalsCI(stored, "false"); }

std::string mainWindowHelpTag(std::string_view control, const HelpTagState& s) {
  // Comes before all the names, so switching help tags off also silences the one for the control
  // that activates them.
  if (!s.helpTagsOn) return {};
  if (control == "HelpWindowInfo")
    return "Activate the help tags that appear when you move the pointer over controls that need "
           "some explanation.";
  if (control == "SmartHandlingOn") {
    // Only an enabled checkbox gets the pointer to the preferences. A disabled one explains itself
    // by the file scope if that applies, and otherwise shows the plain description.
    if (s.smartHandlingEnabled) return seePrefs(kSmartHandling);
    return std::string(s.fileScope ? kNoSmartForAFile : kSmartHandling);
  }
  if (control == "SmartModeDisplay" || control == "cursorMac") {
    // Tested before the display's own state: when a file is selected, that is the reason given,
    // even if the checkbox is off too.
    if (s.fileScope) return std::string(kNoSmartForAFile);
    if (!s.smartModeDisplayEnabled)
      return "Currently disabled because the 'Smart Handling' checkbox has not been checked.";
    return seePrefs("You can change the Smart Handling Mode by clicking on '" + s.smartModeText +
                    "'.");
  }
  if (control == "SinceButton")
    return "Select a date for handling only files which have been changed since that date. The "
           "default date is yesterday.";
  if (control == "doRecursive")
    return s.doRecursiveEnabled
               ? "Optimize or check files also in subfolders of a selected folder."
               : "Currently disabled because the 'Folder' radio button has not been checked.";
  if (control == "CurrentWebFolderMenu") {
    // With fewer than two rows there is no tag.
    if (s.webFolderRows < 2) return {};
    return "You can change the Web Folder Menu by choosing any of the first five commands from the "
           "Configure menu. You can also right-click this menu.";
  }
  if (control == "SameAgainButton")
    return s.sameAgainEnabled
               ? "Learn about this button in the chapter 'Same Again Button' of the Manual."
               : "Currently disabled. Read more in the chapter 'Same Again Button' of the Manual.";
  if (control == "Triangle") {
    // Lets this one tag be silenced while the others stay on; the text below tells the user how to
    // do it.
    if (s.noTriangleTag) return {};
    return "Expand or collapse the text field if it either holds the optimized HTML code or holds "
           "the update/sync log.\nRight-click me (or click me while holding down the Alt key) to "
           "hide this help tag until exiting the program.";
  }
  if (control == "OutputPathString")
    return "You can change the output path by choosing 'Relocate Rerozovar Output Folder' from the "
           "Configure menu. Do not move the Rerozovar Output folder manually!";
  // A name not handled above gets no tag, so a new control stays silent until it has a branch
  // here.
  return {};
}

}  // namespace trimora
