/*
 * Checks the settings table for agreement within itself and pins what a fresh Settings object
 * holds. Loops over rows() test rules that apply to whole groups of rows, so a new row falls under
 * them without a new test, while lookups through find() pin single entries. The expected counts,
 * record positions and default values are written out as literals, so a deliberate change to the
 * table has to be made here as well.
 */
#include "settings/SettingsTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "settings/Settings.h"

namespace trimora {
namespace {

TEST(SettingsTable, NamesAreUniqueAndFound) {
  std::set<std::string_view> names;
  for (const SettingRow& row : SettingsTable::rows()) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    // Addresses are compared, so find() must return the row inside the table and not an equal
    // copy.
    EXPECT_EQ(SettingsTable::find(row.name), &row);
  }
  EXPECT_EQ(SettingsTable::find("removecomments"), nullptr);
}

TEST(SettingsTable, SaveOrderHoldsEveryGlobalOptionOnce) {
  // A multiset keeps duplicates, so an option listed twice counts as 2 and fails below. The two
  // iterators come from separate calls, which is only valid while saveOrder() hands out the same
  // sequence each time.
  std::multiset<std::string_view> saved(SettingsTable::saveOrder().begin(),
                                        SettingsTable::saveOrder().end());
  for (const SettingRow& row : SettingsTable::rows()) {
    // CheckUpdate is expected in the save order whatever its storage kind.
    const bool written = row.storage == SettingStorage::Global || row.name == "CheckUpdate";
    EXPECT_EQ(saved.count(row.name), written ? 1u : 0u) << row.name;
  }
  // The loop looks up names taken from the table only; the total also catches a saved name that
  // matches no row.
  EXPECT_EQ(saved.size(), 30u);
}

TEST(SettingsTable, NoTwoStoredOptionsShareAPlace) {
  std::set<std::pair<std::string, std::string>> places;
  auto lower = [](std::string_view v) {
    std::string out(v);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  for (const SettingRow& row : SettingsTable::rows()) {
    if (row.storage != SettingStorage::Global && row.storage != SettingStorage::OwnKey) continue;
    EXPECT_FALSE(row.section.empty()) << row.name;
    EXPECT_FALSE(row.prefKey().empty()) << row.name;
    // Sections and keys are found ignoring case.
    EXPECT_TRUE(places.insert({lower(row.section), lower(row.prefKey())}).second) << row.name;
  }
}

TEST(SettingsTable, RecordFieldsAreCompleteAndConsistent) {
  // Numbering starts at 2 because field 1 of a record is the web folder's name. The upper bound is
  // itself a valid field.
  for (std::size_t n = 2; n <= SettingsTable::kSettingsRecordFields; ++n)
    EXPECT_EQ(SettingsTable::settingsRecordField(n).recordField, static_cast<int>(n));
  for (std::size_t n = 2; n <= SettingsTable::kOptionsRecordFields; ++n) {
    const SettingRow& row = SettingsTable::optionsRecordField(n);
    EXPECT_EQ(row.recordField, static_cast<int>(n));
    EXPECT_EQ(row.kind, SettingKind::Bool);
    // A missing field reads as the default; the reading rule must agree.
    EXPECT_EQ(row.defaultBool(), row.polarity == Polarity::OnUnlessFalse) << row.name;
  }
  // Records are read by position, so moving a field would make stored records assign one option's
  // word to another.
  EXPECT_EQ(SettingsTable::optionsRecordField(2).name, "OptimizeJS");
  EXPECT_EQ(SettingsTable::optionsRecordField(25).name, "AlsoTcode");
  EXPECT_EQ(SettingsTable::settingsRecordField(7).name, "BodyTag");
  EXPECT_THROW(SettingsTable::optionsRecordField(26), std::out_of_range);
}

TEST(SettingsTable, EveryRadioGroupHasOneDefaultButton) {
  for (std::string_view group : {"Returns", "Tabs", "SmartMode", "FontSize", "PNGLevel",
                                 "CodePlace"}) {
    int on = 0;
    // Each bool adds 0 or 1: a sum of 0 means no button is on, 2 means two compete.
    for (const SettingRow* m : SettingsTable::radioGroup(group)) on += m->defaultBool();
    EXPECT_EQ(on, 1) << group;
  }
}

TEST(SettingsTable, KeysAreTheCaptionsOrNames) {
  const SettingRow* ext = SettingsTable::find("ExternalLinkChecking");
  EXPECT_EQ(ext->section, "Link Checking Options");
  EXPECT_EQ(ext->prefKey(), "Also check external \"http\" and \"https\" links");
  EXPECT_EQ(ext->fallbacks.size(), 3u);
  const SettingRow* jpeg = SettingsTable::find("JPEGquality");
  EXPECT_EQ(jpeg->section, "JPEG Image Quality Index");
  EXPECT_EQ(jpeg->prefKey(), "JPEGquality");
  // The unmatched closing parenthesis belongs to the expected section name, so tidying it would
  // change where this fallback looks.
  EXPECT_EQ(jpeg->fallbacks[2].section, "JPEG Image Quality Index)");
  EXPECT_EQ(SettingsTable::find("CreatorTypeList")->rows.size(), 1u);
  EXPECT_EQ(SettingsTable::find("LabelColorList")->rows[7], "7 (grey)");
}

TEST(SettingsDefaults, MatchTheWindowWithNothingStored) {
  const Settings d = Settings::defaults();
  for (std::string_view on : {"AddMissingWHAttributes", "CheckAltAttributes",
                              "AddMissingAltAttributes", "LinkCheckingCase", "LiveScroll",
                              "WriteToHistoryLog", "ViewPageInBrowser", "ConvertPNG",
                              "FontSize11", "CompressHigh", "NotCopyInvisibleFiles",
                              "ConsiderCase", "NotOptimizeSpecialFiles", "HelpInfo",
                              "DirectConnect", "BodyTag", "DateTime", "CaseSensitive",
                              "NestedFolders", "AllReturns", "AllTabs", "RemoveQuotes"})
    EXPECT_TRUE(d.getBool(on)) << on;
  for (std::string_view off : {"RememberCurrentFunction", "ExternalLinkChecking",
                               "DecodeHexPairs", "AutoActivateCodeWindow", "ShowFilePaths",
                               "AlwaysDropRecursive", "CapDupWebFolderName", "CreatorType",
                               "LabelColor", "HeadTag", "OptimizeOnlyImages",
                               "ApplyOnlyToOptimizing", "AddWHAttributesToOpt", "WasteTabs"})
    EXPECT_FALSE(d.getBool(off)) << off;
  EXPECT_EQ(d.getInt("JPEGquality"), 70);
  EXPECT_EQ(d.getInt("PNGcompressionLevel"), 1);
  EXPECT_EQ(d.getList("FileExtensions").size(), 28u);
  EXPECT_EQ(d.getText("AnalyticsCode"), "");
  for (std::string_view site : {"ConnectionTestSite1", "ConnectionTestSite2"})
    EXPECT_FALSE(d.getText(site).empty()) << site << ": the connection test needs both sites";
}

}  // namespace
}  // namespace trimora
