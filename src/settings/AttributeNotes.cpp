/*
 * Keeps the notes and locks in step with the optimizer's width/height and alt options. Each event
 * changes only the fields it concerns, so the result depends on what earlier events left behind.
 * altToOptChanged() shares its note and lock with altToOptLoaded(), and settle() afterwards gives
 * back what switching the option off left locked.
 */
#include "settings/AttributeNotes.h"

#include "app/ControlEnabling.h"
#include "settings/Settings.h"
#include "text/Text.h"

namespace trimora {
namespace {
constexpr int kOptimize = 0;
constexpr int kCheckTags = 1;
constexpr int kCheckLinks = 2;
}  // namespace

std::string AttributeNotes::altNoteText() const {
  return altNoteShort ? text::replaceFirst(kAltNoteText, " (see Rerozovar tab)", "")
                      : std::string(kAltNoteText);
}

void AttributeNotes::widthHeightToOptChanged(bool checked, int functionIndex) {
  if (checked) {
    if (functionIndex == kOptimize) widthHeightNote = true;
    altNoteShort = true;
    // The tag checker adds them itself only when it is the function chosen.
    addMissingWHEnabled = functionIndex == kCheckTags;
  } else {
    widthHeightNote = false;
    altNoteShort = false;
    addMissingWHEnabled = true;
  }
}

std::string_view AttributeNotes::altToOptChanged(bool checked, int functionIndex,
                                                 const Settings& s) {
  if (checked) {
    altToOptLoaded(true, functionIndex);
    bracketDown = true;
    checkAltEnabled = functionIndex == kCheckLinks;
    return kEditCodeCaption;
  }
  // This can only lock. With CheckAltAttributes on, a lock set earlier stays until settle() lifts
  // it.
  if (!s.getBool("CheckAltAttributes")) addMissingAltEnabled = false;
  altNote = false;
  bracketDown = false;
  checkAltEnabled = true;
  return kViewCodeCaption;
}

void AttributeNotes::altToOptLoaded(bool checked, int functionIndex) {
  if (!checked) return;
  altNote = functionIndex == kOptimize;
  if (altNote) addMissingAltEnabled = false;
}

void AttributeNotes::checkAltChanged(const Settings& s) {
  // With CheckAltAttributes off and AddAltAttributesToOpt on, neither branch applies and the
  // enabling stays as it was.
  if (s.getBool("CheckAltAttributes")) addMissingAltEnabled = true;
  else if (!s.getBool("AddAltAttributesToOpt")) addMissingAltEnabled = false;
}

void AttributeNotes::settle(const Settings& s) {
  if (altNote) addMissingAltEnabled = false;
  if (!s.getBool("AddAltAttributesToOpt") && s.getBool("CheckAltAttributes"))
    addMissingAltEnabled = true;
}

// altNoteShort is left alone, so the wording of the alt note outlasts the switch.
void AttributeNotes::windowActivated() {
  altNote = false;
  widthHeightNote = false;
  bracketDown = false;
  addMissingAltEnabled = true;
  checkAltEnabled = true;
  addMissingWHEnabled = true;
}

}  // namespace trimora
