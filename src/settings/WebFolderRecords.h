#pragma once
// The options that belong to one web folder, kept as two records per web
// folder inside two lists stored in the preferences text:
//   settings list  [Pref Settings] "User Settings"        fields split by char 12
//   options list   [Optimization Options] "Options"       fields split by TAB
// Every record ends with char 11; field 1 is the web folder's name. A list
// holds at most one record per web folder (names compared ignoring case);
// saving moves the current web folder's records to the end of their lists.
//
// Text fields (the exclusion list and the inserted code) are stored with
// each line end as TAB and "[" / "]" as "!@{" / "!@}", as files of earlier
// versions hold them. So that every text comes back exactly, a TAB, char 11,
// char 12 and a literal "!@" inside the text are written "!@t", "!@v", "!@f"
// and "!@@"; records of earlier versions never hold those and read as before.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Settings.h"

namespace trimora {

class PrefFileItem;

inline constexpr char kRecordEnd = '\v';          // char 11
inline constexpr char kSettingsFieldSep = '\f';   // char 12
inline constexpr char kOptionsFieldSep = '\t';

namespace RecordText {
// Text (LF, CR or CR LF line ends) to its stored field form, and back (line
// ends come back as LF).
std::string encode(std::string_view text);
std::string decode(std::string_view field);
}  // namespace RecordText

struct WebFolderSettingsRecord {
  std::string webFolderName;    // 1
  std::string excludedFolders;  // 2 ExcludedFolders, one name a line
  bool caseSensitive = true;    // 3 CaseSensitive
  bool applyOnlyToOptimizing = false;  // 4 ApplyOnlyToOptimizing
  bool nestedFolders = true;    // 5 NestedFolders
  std::string analyticsCode;    // 6 AnalyticsCode
  bool bodyTag = true;          // 7 BodyTag (false: HeadTag)
  bool optimizeOnlyImages = false;  // 8 OptimizeOnlyImages

  // A missing field reads as the option's default, except field 7, which
  // selects HeadTag unless it is "true"; a present one by the option's
  // reading rule ("on unless false" / "on only for true").
  static WebFolderSettingsRecord parse(std::string_view record);
  static WebFolderSettingsRecord fromSettings(const Settings& s, std::string_view webFolderName);
  static WebFolderSettingsRecord defaults(std::string_view webFolderName);
  std::string format() const;  // the fields joined, without terminator
  void applyTo(Settings& s) const;
  bool operator==(const WebFolderSettingsRecord&) const = default;
};

struct WebFolderOptionsRecord {
  std::string webFolderName;
  // values[i] is field i + 2: the option SettingsTable::optionsRecordField(i + 2).
  std::array<bool, 24> values{};

  static WebFolderOptionsRecord parse(std::string_view record);
  static WebFolderOptionsRecord fromSettings(const Settings& s, std::string_view webFolderName);
  static WebFolderOptionsRecord defaults(std::string_view webFolderName);
  bool get(std::string_view settingName) const;
  std::string format() const;
  void applyTo(Settings& s) const;
  bool operator==(const WebFolderOptionsRecord&) const = default;
};

namespace RecordList {
// The records of a list, without terminators. A non-empty rest after the
// last terminator (a list not written by this program) is a record too.
std::vector<std::string_view> split(std::string_view list);
// Field 1 of a record.
std::string_view nameOf(std::string_view record, char separator);
// The first record of the web folder: its position and length (without the
// terminator), found by its first field alone, ignoring case.
struct Found {
  std::size_t position = 0;
  std::size_t length = 0;
};
std::optional<Found> find(std::string_view list, std::string_view name, char separator);
// The list without the web folder's records, the rest unchanged byte for
// byte, and the new record with its terminator appended at the end.
std::string replace(std::string_view list, std::string_view name, std::string_view record,
                    char separator);
std::string remove(std::string_view list, std::string_view name, char separator);
}  // namespace RecordList

// A name that can be field 1 of a record: not empty, and without a line
// end, TAB, char 11 or char 12, which would split the record or the list.
bool isStorableWebFolderName(std::string_view name);

// Reads both lists at start-up, exactly as stored.
void loadWebFolderLists(const PrefFileItem& prefs, std::string& prefStr, std::string& pref3Str);
// Replaces the web folder's record in its list and stores the list. A name
// that cannot be stored (no web folder yet) changes no list but still
// stores it.
void storeSettingsRecord(const Settings& s, std::string_view webFolderName, std::string& prefStr,
                         PrefFileItem& prefs);
void storeOptionsRecord(const Settings& s, std::string_view webFolderName, std::string& pref3Str,
                        PrefFileItem& prefs);
// Removing a web folder: both records go, both lists are stored.
void removeWebFolderRecords(std::string_view webFolderName, std::string& prefStr,
                            std::string& pref3Str, PrefFileItem& prefs);

// Puts the current web folder's options into the settings: its options
// record (the first one) and its settings record (the last one). A web
// folder without a record gets the defaults of every per-folder option, so
// nothing of the web folder shown before stays.
void applyWebFolderRecords(Settings& s, std::string_view webFolderName, std::string_view prefStr,
                           std::string_view pref3Str);

// The preferences window's preparation for the current web folder: its
// records applied; a web folder just added (newWebFolder, then cleared)
// starts from the defaults of AllDefaults, whatever an older record of the
// same name holds.
void prepareWebFolderOptions(Settings& s, std::string_view webFolderName, std::string_view prefStr,
                             std::string_view pref3Str, bool& newWebFolder);

// The rows of the visible exclusion list: one per line of ExcludedFolders;
// a name without "." is a folder (shown in bold).
struct ExcludedItem {
  std::string name;
  bool isFolder = false;
};
std::vector<ExcludedItem> excludedItems(std::string_view excludedFolders);

}  // namespace trimora
