#pragma once
// The program's options as a value: a map from the setting's name (the
// preferences control's name) to its typed value. A job takes a copy at its
// start; a snapshot is a copy, revert is assignment, compare is ==.
//
// At start-up:
//   Settings s = Settings::defaults();
//   loadWebFolderLists(prefs, prefStr, pref3Str);   // WebFolderRecords.h
//   s.load(prefs);
//   applyWebFolderRecords(s, webFolderName, prefStr, pref3Str);
// Save: s.save(prefs, webFolderName, prefStr, pref3Str); the file itself is
// written later by PrefFileItem::putText.

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/SettingsTable.h"

namespace trimora {

class PrefFileItem;

class Settings {
 public:
  // bool: check boxes; long long: numbers, sliders and choices (the chosen
  // index); string: texts and dates; vector: list boxes (one entry a row).
  using Value = std::variant<bool, long long, std::string, std::vector<std::string>>;

  void set(std::string_view name, Value value);
  bool has(std::string_view name) const;
  const Value* find(std::string_view name) const;

  // Typed reads. A missing setting, or one of another kind, reads as
  // false / 0 / "" / {}. Reading a name that is no row of the settings
  // table is a fault of the program: while requireKnownNames is on (debug
  // builds and the tests) it stops the program with the name.
  bool getBool(std::string_view name) const;
  long long getInt(std::string_view name) const;
  const std::string& getText(std::string_view name) const;
  const std::vector<std::string>& getList(std::string_view name) const;

  static void requireKnownNames(bool on);

  const std::map<std::string, Value, std::less<>>& values() const { return values_; }
  bool operator==(const Settings&) const = default;

  // --- The settings store (rows of SettingsTable) ---

  // Every option at the value it has when nothing is stored.
  static Settings defaults();
  static Value defaultValue(const SettingRow& row);

  // Loads every option stored in the preferences text under its section and
  // key (or an older one), on top of the current values; the per-web-folder
  // options come from the records instead (applyWebFolderRecords). At the
  // first load of a text without the "First Run 8" marker the JPEG quality
  // is reset to 70 and the marker is written.
  void load(PrefFileItem& prefs);

  // The Save button: writes every option into the in-memory preferences
  // text and replaces the web folder's two records in prefStr / pref3Str.
  // Also ends a non-empty exclusion list with a line end and repairs a year
  // text that is not four characters long (currentYear 0: today's year).
  void save(PrefFileItem& prefs, std::string_view webFolderName, std::string& prefStr,
            std::string& pref3Str, int currentYear = 0);

  // The main window's share: DirectConnect, ShowAdvancedControls and
  // UpdateServer.
  void saveWindowOptions(PrefFileItem& prefs) const;

  // Defaults of the per-web-folder options: the 24 optimizer options, and
  // with AllDefaults also the three exclusion check boxes.
  void SetDefaultOptions();
  void AllDefaults();

  // Turns a radio button on and the other buttons of its group off.
  void setRadio(std::string_view name);
  // Dependent options that the window keeps off while their master is off
  // (or, for AllCodeXHTML, on): the locks of PrefsInterlocks.
  void applyInterlocks();
  // The hidden PNG-level pop-up (PNGcompressionLevel) follows the chosen
  // compression radio button.
  void followCompressionLevel();

 private:
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace trimora
