#pragma once
// Every option of the preferences window in one table: its name, kind,
// default, where it is stored in the preferences file and the older places
// it is still read from. Loading, saving, defaults, the per-web-folder
// records and the window's bindings all read this table; no other file
// repeats these facts.
//
// Conventions of the values (see Settings):
//   bool    check boxes and radio buttons: true = on.
//   int     numbers and the slider (JPEGquality, 40 to 100).
//   choice  pop-up menus: the selected row's index, a long long (0-based);
//           the rows a choice offers are listed in the row.
//   text    edit fields: a std::string; lines end with LF ("\n").
//   date    a std::string: the date as the system writes its short date,
//           empty when not set (RealDateField, set by SinceDate).
//   list    list boxes: a std::vector<std::string>, one entry a row.
//
// Radio buttons with the same radioGroup are one group: exactly one of them
// is on after every load, default or record applied (Settings::setRadio).
//
// Storage:
//   Global          section = the group box's caption, key = the control's
//                   caption (check box, radio button) or name (pop-up menu,
//                   slider); read by the common loading rule with fallbacks.
//   OwnKey          a fixed section and key read by a loader of its own
//                   (HelpInfo, ShowAdvancedControls, CheckUpdate,
//                   DirectConnect, UpdateServer).
//   SettingsRecord  a field of the current web folder's settings record.
//   OptionsRecord   a field of the current web folder's options record.
//   ExtensionList   the TAB-joined rows of FileExtensions.
//   NotStored       lives only while the program runs.

#include <cstddef>
#include <span>
#include <string_view>

namespace trimora {

enum class SettingKind { Bool, Int, Text, Choice, List, Date };

enum class SettingStorage { Global, OwnKey, SettingsRecord, OptionsRecord, ExtensionList, NotStored };

// How a stored word becomes on or off.
enum class Polarity {
  None,           // not a bool
  OnUnlessFalse,  // "false" (any case) is off, everything else on
  OnlyIfTrue,     // "true" (any case) is on, everything else off
};

struct PrefKey {
  std::string_view section;
  std::string_view key;
};

struct SettingRow {
  std::string_view name{};  // the control's name, the setting's name everywhere
  SettingKind kind = SettingKind::Bool;
  SettingStorage storage = SettingStorage::NotStored;
  int tab = 0;                  // 0 below the tabs, 1 Filters ... 5 Extra
  std::string_view groupBox{};    // designer name of the enclosing group box
  std::string_view section{};     // preferences section (the group box's caption)
  std::string_view key{};         // preferences key; empty: the caption
  std::string_view caption{};     // the control's caption, empty for fields and menus
  Polarity polarity = Polarity::None;
  long long defaultNumber = 0;  // bool (0/1), int, choice index
  std::string_view defaultText{}; // text and date
  std::span<const PrefKey> fallbacks{};  // older places, read in order, never written
  int recordField = 0;          // 2.. for the two record kinds
  std::string_view radioGroup{};  // radio buttons only
  long long minimum = 0;        // int only
  long long maximum = 0;
  std::span<const std::string_view> rows{};  // choice only: the rows offered

  bool defaultBool() const { return defaultNumber != 0; }
  std::string_view prefKey() const { return key.empty() ? caption : key; }
  bool isRadio() const { return !radioGroup.empty(); }
};

namespace SettingsTable {

// All rows, in the window's control order.
std::span<const SettingRow> rows();
// The row of a setting, nullptr for an unknown name (exact case).
const SettingRow* find(std::string_view name);
// The members of a radio group, in control order.
std::span<const SettingRow* const> radioGroup(std::string_view group);
// The order in which Save writes the global options.
std::span<const std::string_view> saveOrder();

// Fields of the per-web-folder records: the setting stored in field n
// (2-based as stored; field 1 is the web folder's name).
inline constexpr std::size_t kSettingsRecordFields = 8;
inline constexpr std::size_t kOptionsRecordFields = 25;
const SettingRow& settingsRecordField(std::size_t field);  // 2..8 (7: BodyTag)
const SettingRow& optionsRecordField(std::size_t field);   // 2..25

// The extension list.
inline constexpr std::string_view kExtensionSection = "File Extensions";
inline constexpr std::string_view kExtensionKey = "User Defined Suffixes";
inline constexpr std::string_view kOlderExtensionSections[] = {"Allowed Suffixes",
                                                               "Allowed Extensions"};
inline constexpr std::size_t kFixedExtensions = 8;
std::span<const std::string_view> defaultFileExtensions();  // 28 rows

// Fixed keys of the store.
inline constexpr PrefKey kSettingsList = {"Pref Settings", "User Settings"};
inline constexpr PrefKey kOptionsList = {"Optimization Options", "Options"};
inline constexpr PrefKey kFirstRunMarker = {"Starting Up", "First Run 8"};
inline constexpr PrefKey kOlderDirectConnect = {"General Preferences", "Cable/ADSL/DSL/T1/T3"};
inline constexpr long long kDefaultJPEGquality = 70;

// The only creator row on Linux, where files carry no creator code.
inline constexpr std::string_view kNoCreatorRow = "        <No Creator Type>";

}  // namespace SettingsTable
}  // namespace trimora
