/*
 * Turns the dependencies between options into answers and edits on a Settings value. kLocks is the
 * shared rule list: enabled() reads it to answer for one control, and Settings::applyInterlocks()
 * walks it through locks() to switch values off, so a rule added there reaches both. userChanged()
 * handles one edit by the user and followChanges() a batch compared with a snapshot; both expect
 * the new values in s already and finish with applyInterlocks().
 */
#include "settings/PrefsInterlocks.h"

#include "app/AppState.h"
#include "settings/Settings.h"
#include "settings/SettingsTable.h"
#include "settings/WebFolderRecords.h"
#include "text/Text.h"

namespace trimora::PrefsInterlocks {
namespace {

// A control is locked while its master differs from freeWhen: with AllCodeXHTML true and freeWhen
// false, RemoveQuotes is locked and switched off. No master here is itself a locked control, so
// one pass settles everything in any order; a chained rule would have to stand after the rule that
// locks its master.
constexpr Lock kLocks[] = {
    {"RemoveCSScomments", "RemoveBlockCommentsJS"},
    {"RemoveMacromediaComments", "RemoveCommentsHTML"},
    {"AlsoNcode", "RemoveReturns"},
    {"AllReturns", "RemoveReturns", true, false},  // the radio buttons keep their choice
    {"WasteReturns", "RemoveReturns", true, false},
    {"AlsoTcode", "RemoveSpace"},
    {"AllTabs", "RemoveSpace", true, false},
    {"WasteTabs", "RemoveSpace", true, false},
    {"RemoveOptionalEndTags", "AllCodeXHTML", false},
    {"RemoveQuotes", "AllCodeXHTML", false},
    {"CheckUpdate", "DirectConnect"},
    {"LabelColorList", "LabelColor", true, false},
    {"DateMonth", "DateDefined", true, false},
    {"DateDay", "DateDefined", true, false},
    {"DateYear", "DateDefined", true, false},
};

// Options of Mac files that Linux files do not have: their stored values
// are kept, and they are never enabled.
constexpr std::string_view kNotOnLinux[] = {"CreatorType", "CreatorTypeList"};

struct Note {
  std::string_view note;
  std::string_view option;
};
constexpr Note kNotes[] = {{"StaticText23", "OptimizeJPEGimages"},
                           {"StaticText29", "OptimizePNGimages"}};

}  // namespace

std::span<const Lock> locks() { return kLocks; }

// A control has to pass each test in turn, so LabelColorList needs both label support and
// LabelColor switched on. A name that no rule mentions counts as enabled.
bool enabled(const Settings& s, std::string_view control, bool labelsSupported) {
  for (std::string_view never : kNotOnLinux)
    if (control == never) return false;
  if (control == "LabelColor") return labelsSupported;
  if (control == "LabelColorList" && !labelsSupported) return false;
  for (const Lock& lock : kLocks)
    if (lock.control == control && s.getBool(lock.master) != lock.freeWhen) return false;
  return true;
}

bool noteShown(const Settings& s, std::string_view note) {
  for (const Note& n : kNotes)
    if (n.note == note) return s.getBool(n.option);
  return false;
}

void restoreXHTMLOptions(Settings& s, const AppState& app) {
  if (app.WebFolderName.empty() || app.pref3Str.empty()) return;
  const auto found = RecordList::find(app.pref3Str, app.WebFolderName, kOptionsFieldSep);
  if (!found) return;
  const WebFolderOptionsRecord record = WebFolderOptionsRecord::parse(
      std::string_view(app.pref3Str).substr(found->position, found->length));
  for (std::string_view name : {"RemoveOptionalEndTags", "RemoveQuotes"}) s.set(name, record.get(name));
}

void userChanged(Settings& s, std::string_view changed, const AppState& app) {
  if (changed == "AllCodeXHTML" && !s.getBool(changed)) restoreXHTMLOptions(s, app);
  if (changed == "DirectConnect" && s.getBool(changed)) {
    // The update check as it was last saved.
    const SettingRow& row = *SettingsTable::find("CheckUpdate");
    // Anything other than a stored "true" leaves the check off, the same reading load() gives this
    // option.
    s.set(row.name, text::equalsCI(app.AppPrefs.readItem(row.section, row.prefKey()), "true"));
  }
  followChange(s, changed);
  s.followCompressionLevel();
  s.applyInterlocks();
}

void followChange(Settings& s, std::string_view changed) {
  // While the optimizer adds empty alt attributes the tag checker adds them too.
  if (changed == "AddAltAttributesToOpt" && s.getBool(changed)) s.set("AddMissingAltAttributes", true);
  // The tag checker adds no alt attributes it does not look for.
  if (changed == "CheckAltAttributes" && !s.getBool(changed)) s.set("AddMissingAltAttributes", false);
}

void followChanges(Settings& s, const Settings& before) {
  // The order decides when both changed: with AddAltAttributesToOpt now on and CheckAltAttributes
  // now off, the first step sets AddMissingAltAttributes to true and the second sets it back to
  // false.
  for (std::string_view name : {"AddAltAttributesToOpt", "CheckAltAttributes"})
    if (s.getBool(name) != before.getBool(name)) followChange(s, name);
  s.applyInterlocks();
}

}  // namespace trimora::PrefsInterlocks
