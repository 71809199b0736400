#pragma once
// Options of the preferences window that only make sense together with
// another one: a locked option's control is disabled (and, for most, its
// value switched off) while the option it follows says so; two notes show
// while the image option beside them is on; switching "Treat all code as
// XHTML" off gives the two options it locked their values of the web
// folder's record back. All of it is a function of the settings, so the
// window recomputes it on every refresh and applies it.
//
// The tag checker's three options are locked by the optimizer's attribute
// options instead, in the order of events (AttributeNotes.h).

#include <span>
#include <string_view>

namespace trimora {

class Settings;
struct AppState;

namespace PrefsInterlocks {

struct Lock {
  std::string_view control;  // the locked control
  std::string_view master;   // the option it follows
  bool freeWhen = true;      // the master's value that frees it
  bool offWhenLocked = true; // its value is switched off while it is locked
};

std::span<const Lock> locks();

// False while a lock holds the control. labelsSupported: whether files in
// the output folder can carry labels (LabelColor, and with it its pop-up).
bool enabled(const Settings& s, std::string_view control, bool labelsSupported = true);

// The two notes "Under the Extra tab you can specify ..." and the image
// option each follows; true while the note is to be shown.
bool noteShown(const Settings& s, std::string_view note);

// What the window does after the user changed the option `changed` (its
// new value is already in s): "Treat all code as XHTML" switched off gives
// its two options the values of the web folder's record back, a permanent
// connection switched on puts back the saved update check, the rules of
// followChange, the PNG compression level follows its radio buttons, and
// every lock switches off what it holds.
void userChanged(Settings& s, std::string_view changed, const AppState& app);

// What follows from a change of the option `changed` (its new value is
// already in s): the tag checker's "Add them with an empty string" goes on
// with the optimizer's "Add missing alt attributes" and off with "Check
// for missing alt attributes". Called only when the value has changed.
void followChange(Settings& s, std::string_view changed);

// The same for options the program changed in the window's settings since
// `before`: a web folder's record applied when the web folder changes, when
// the window opens and on Cancel (after the snapshot); then the locks. Not
// at start-up, where the values are read rather than changed, and not in a
// run's own copy of the settings, which changes none of the user's options.
void followChanges(Settings& s, const Settings& before);

// RemoveOptionalEndTags and RemoveQuotes from the current web folder's
// options record ("on unless false"); without a record they keep their
// values. Of two records of the web folder (a file edited by hand), the
// first, which is the one applied to the window (applyWebFolderRecords).
void restoreXHTMLOptions(Settings& s, const AppState& app);

}  // namespace PrefsInterlocks
}  // namespace trimora
