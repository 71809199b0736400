/*
 * Checks how the settings get out of the preferences text and back into it. Settings::load starts
 * from the values already in the object and looks through sections and keys, older ones included;
 * save writes the options and fills the two record strings of the web folders, and
 * saveWindowOptions adds a share of its own. For a full reading loadWebFolderLists, load and
 * applyWebFolderRecords run in that order, and the last tests demand that this gives back the
 * settings that were saved.
 */
#include <gtest/gtest.h>

#include "app/PrefFileItem.h"
#include "settings/Settings.h"
#include "settings/WebFolderRecords.h"

namespace trimora {
namespace {

// A preferences text built from "[Section]" and "key=value" lines.
PrefFileItem prefsWith(std::string_view body) {
  PrefFileItem p;
  p.PrefText = std::string(PrefFileItem::kHeader) + "\n" + std::string(body);
  return p;
}

// Returns the settings alone. The text, to which load may add the First Run marker, is lost with
// p, so a test that looks at it has to keep its own PrefFileItem.
Settings loaded(std::string_view body) {
  PrefFileItem p = prefsWith(body);
  Settings s = Settings::defaults();
  s.load(p);
  return s;
}

TEST(SettingsLoad, NothingStoredGivesTheDefaults) {
  PrefFileItem p = prefsWith("");
  Settings s = Settings::defaults();
  s.load(p);
  Settings expected = Settings::defaults();
  expected.set("CheckUpdate", false);  // on only when stored "true"
  EXPECT_EQ(s, expected);
  // Loading also writes: this marker tells the next load that a stored JPEG quality counts.
  EXPECT_EQ(p.readItem("Starting Up", "First Run 8"), "false");
}

// After body has been loaded over the defaults, the named setting must have the value in the last
// field. The first field is there for the failure message.
struct LoadCase {
  const char* name;
  const char* body;
  const char* setting;
  bool on;
};

TEST(SettingsLoad, TheLoadingRule) {
  // An option that is on by default goes off only for "false", and one that is off by default goes
  // on only for "true", both in any mix of capitals. Blanks are not cut off, so " true" does not
  // count. An empty value passes the search on to the next section or key, while a non-empty one
  // ends it; the later rows go through those older places.
  const LoadCase cases[] = {
      {"FALSE turns a default-on option off", " \n[Finishing]\nLive-scroll listings=FALSE\n",
       "LiveScroll", false},
      {"False too", " \n[Finishing]\nLive-scroll listings=False\n", "LiveScroll", false},
      {"yes leaves a default-on option on", " \n[Finishing]\nLive-scroll listings=yes\n",
       "LiveScroll", true},
      {"TrUe turns a default-off option on",
       " \n[Link Checking Options]\nDecode hexadecimal pairs prefixed with %=TrUe\n",
       "DecodeHexPairs", true},
      {"a leading blank leaves a default-off option off",
       " \n[Link Checking Options]\nDecode hexadecimal pairs prefixed with %= true\n",
       "DecodeHexPairs", false},
      {"an empty value moves on to the fallbacks",
       " \n[Link Checking Options]\nAlso check external \"http\" and \"https\" links=\n"
       "Also check external links that start with http...=true\n",
       "ExternalLinkChecking", true},
      {"a stored value ends the search, even false",
       " \n[Link Checking Options]\nAlso check external \"http\" and \"https\" links=false\n"
       "Also check external links that start with http...=true\n",
       "ExternalLinkChecking", false},
      {"the older section of link case",
       " \n[Tag Checking Options]\nCase sensitive=false\n", "LinkCheckingCase", false},
      {"the first non-empty value wins",
       " \n[Tag Checking Options]\nAdd missing image width and height attributes=false\n"
       " \n[Tag and Link Checking Options]\nAdd missing image width and height attributes=true\n",
       "AddMissingWHAttributes", false},
      {"view page: empty here, false in Finishing",
       " \n[Various Options]\nView web page in Safari=\n \n[Finishing]\nView web page in Safari=false\n",
       "ViewPageInBrowser", false},
      {"convert PNG older key", " \n[JPEG Image Quality Index]\nConvert PNGs without masks to JPEGs=false\n",
       "ConvertPNG", false},
      {"hidden files from the oldest section",
       " \n[Blocking Hidden Files]\nDo not copy hidden files to duplicate web folder=false\n",
       "NotCopyInvisibleFiles", false},
      {"synchronize case from the older key",
       " \n[Special Handling]\nUpdate/Synchronize duplicate web folder case sensitive=false\n",
       "ConsiderCase", false},
      {"label colour older key", " \n[Finishing]\nApply label color:=true\n", "LabelColor", true},
      {"help tags", " \n[Dialog Preferences]\nHelpTags=false\n", "HelpInfo", false},
      {"advanced", " \n[General Preferences]\nShowAdvancedPrefs=TRUE\n", "ShowAdvancedControls",
       true},
      {"update check", " \n[Starting Up]\nCheck for update of Trimora=true\n", "CheckUpdate", true},
      {"remember function", " \n[Starting Up]\nRemember Current Function=true\n",
       "RememberCurrentFunction", true},
  };
  for (const LoadCase& c : cases)
    EXPECT_EQ(loaded(c.body).getBool(c.setting), c.on) << c.name;
}

TEST(SettingsLoad, ConnectionAndUpdateCheck) {
  // The older key, with DSL in place of VDSL, is still read. It turns the connection off, and that
  // overrules the stored "true" of the update check.
  Settings old = loaded(" \n[Starting Up]\nCheck for update of Trimora=true\n"
                        " \n[General Preferences]\nCable/ADSL/DSL/T1/T3=false\n");
  EXPECT_FALSE(old.getBool("DirectConnect"));
  EXPECT_FALSE(old.getBool("CheckUpdate"));
  Settings now = loaded(" \n[Starting Up]\nCheck for update of Trimora=true\n"
                        " \n[General Preferences]\nCable/ADSL/VDSL/T1/T3=true\n");
  EXPECT_TRUE(now.getBool("DirectConnect"));
  EXPECT_TRUE(now.getBool("CheckUpdate"));
}

TEST(SettingsLoad, JPEGQualityAndTheFirstRunMarker) {
  // This text has no First Run marker, so the stored 85 is ignored in favour of 70 and the marker
  // is written into it. The second load of the same object finds the marker and takes the 85.
  PrefFileItem first = prefsWith(" \n[JPEG Image Quality Index]\nJPEGquality=85\n");
  Settings s = Settings::defaults();
  s.load(first);
  EXPECT_EQ(s.getInt("JPEGquality"), 70);
  EXPECT_NE(first.PrefText.find("[Starting Up]\nFirst Run 8=false\n"), std::string::npos);
  // Once the marker is there the stored quality counts.
  s.load(first);
  EXPECT_EQ(s.getInt("JPEGquality"), 85);

  // Whole numbers from 40 to 100 are accepted, both ends included, and 85.9 is cut to 85. 39, 101
  // and "abc" give the default 70. The section name with the extra bracket is read as well, and an
  // empty value leads on to the section without "Index".
  struct {
    const char* body;
    long long quality;
  } cases[] = {
      {" \n[JPEG Image Quality Index)]\nJPEGquality=55\n", 55},
      {" \n[JPEG Image Quality Index]\nJPEGquality=40\n", 40},
      {" \n[JPEG Image Quality Index]\nJPEGquality=100\n", 100},
      {" \n[JPEG Image Quality Index]\nJPEGquality=85.9\n", 85},
      {" \n[JPEG Image Quality Index]\nJPEGquality=39\n", 70},
      {" \n[JPEG Image Quality Index]\nJPEGquality=101\n", 70},
      {" \n[JPEG Image Quality Index]\nJPEGquality=abc\n", 70},
      {" \n[JPEG Image Quality Index]\nJPEGquality=\n \n[JPEG Image Quality]\nJPEGquality=60\n", 60},
  };
  for (const auto& c : cases) {
    // The marker goes in front of each body; without it these rows would give 70 whatever they
    // store.
    Settings q = loaded(std::string(" \n[Starting Up]\nFirst Run 8=false\n") + c.body);
    EXPECT_EQ(q.getInt("JPEGquality"), c.quality) << c.body;
  }
}

TEST(SettingsLoad, RadioGroupsAndTheLevelPopUp) {
  struct {
    const char* body;
    const char* selected;
    long long level;
  } cases[] = {
      {"Level 1=true\nLevel 2=false\nLevel 3=false\n", "CompressLow", 0},
      {"Level 1=false\nLevel 2=false\nLevel 3=true\n", "CompressVeryHigh", 2},
      // Only "Level 3" stored: "Level 2" loads on too, and the last one
      // loaded stays selected.
      {"Level 3=true\n", "CompressVeryHigh", 2},
      // None on: the group keeps its default button.
      {"Level 1=false\nLevel 2=false\nLevel 3=false\n", "CompressHigh", 1},
  };
  for (const auto& c : cases) {
    Settings s = loaded(std::string(" \n[PNG Compression Level]\n") + c.body);
    EXPECT_TRUE(s.getBool(c.selected)) << c.body;
    // Adds the three buttons as 0 or 1; a sum of 1 means that exactly one of the group is
    // selected.
    int on = s.getBool("CompressLow") + s.getBool("CompressHigh") + s.getBool("CompressVeryHigh");
    EXPECT_EQ(on, 1) << c.body;
    // The level is not stored in these texts. It follows the selected button, from 0 for
    // CompressLow to 2 for CompressVeryHigh.
    EXPECT_EQ(s.getInt("PNGcompressionLevel"), c.level) << c.body;
  }
  Settings f = loaded(" \n[Font Size of Lists, Logs and Manual]\n10 Point=true\n11 Point=false\n");
  EXPECT_TRUE(f.getBool("FontSize10"));
  EXPECT_FALSE(f.getBool("FontSize11"));
}

TEST(SettingsLoad, PopUpIndexesStayInsideTheirRowsButTheCreatorsIsKept) {
  // The creator list of a Mac holds one row per installed browser; here it
  // holds only "no creator type". A stored index is kept all the same, so
  // that the file keeps it for the computer that wrote it.
  Settings s = loaded(" \n[Finishing]\nCreatorTypeList=3\nLabelColorList=5\n");
  EXPECT_EQ(s.getInt("CreatorTypeList"), 3);
  EXPECT_EQ(s.getInt("LabelColorList"), 5);
  PrefFileItem p = prefsWith("");
  std::string prefStr, pref3Str;
  // Saving has to write the 3 back as it was loaded, even though this computer has no such row.
  s.save(p, "site", prefStr, pref3Str, 2010);
  EXPECT_EQ(p.readItem("Finishing", "CreatorTypeList"), "3");

  // 9 lies beyond the label colours and gives 0. The creator index may be larger than its list,
  // but a negative one gives 0 too.
  Settings bad = loaded(" \n[Finishing]\nLabelColorList=9\nCreatorTypeList=-1\n");
  EXPECT_EQ(bad.getInt("LabelColorList"), 0);
  EXPECT_EQ(bad.getInt("CreatorTypeList"), 0);
}

TEST(SettingsSave, WritesEveryOptionUnderItsSectionAndKey) {
  PrefFileItem p = prefsWith("");
  Settings s = Settings::defaults();
  s.set("JPEGquality", 85LL);
  s.set("FileExtensions", std::vector<std::string>{".htm", ".html"});
  // No line end after the only item, to show that save adds it. The nine characters of the record
  // compared below are "site", \f, "one" and TAB.
  s.set("ExcludedFolders", std::string("one"));
  // Comes back as 2026, the current year passed to save, and the settings object itself is
  // changed.
  s.set("DateYear", std::string("04"));
  std::string prefStr, pref3Str;
  s.save(p, "site", prefStr, pref3Str, 2026);
  EXPECT_EQ(p.readItem("JPEG Image Quality Index", "JPEGquality"), "85");
  // The list of extensions is stored as one line with TAB between its items and none at the end.
  EXPECT_EQ(p.readItem("File Extensions", "User Defined Suffixes"), ".htm\t.html");
  EXPECT_EQ(p.readItem("Finishing", "CreatorTypeList"), "0");
  EXPECT_EQ(p.readItem("Dialog Preferences", "HelpTags"), "true");
  EXPECT_EQ(p.readItem("Special Handling",
                       "Do not optimize files whose name starts with \"_\" or \"-\""),
            "true");
  // The exclusion list got its line end; the record's field 2 ends with TAB.
  EXPECT_EQ(s.getText("ExcludedFolders"), "one\n");
  EXPECT_EQ(prefStr.substr(0, 9), "site\fone\t");
  EXPECT_EQ(s.getText("DateYear"), "2026");
  // Sections appear in the order in which Save first writes them.
  const std::string& t = p.PrefText;
  EXPECT_LT(t.find("[File Extensions]"), t.find("[Tag Checking Options]"));
  EXPECT_LT(t.find("[Tag Checking Options]"), t.find("[Pref Settings]"));
  EXPECT_LT(t.find("[Pref Settings]"), t.find("[Finishing]"));
  EXPECT_LT(t.find("[Finishing]"), t.find("[Optimization Options]"));
  EXPECT_LT(t.find("[Optimization Options]"), t.find("[Dialog Preferences]"));
  // The window's own share.
  s.saveWindowOptions(p);
  EXPECT_EQ(p.readItem("General Preferences", "Cable/ADSL/VDSL/T1/T3"), "true");
  EXPECT_EQ(p.readItem("General Preferences", "ShowAdvancedPrefs"), "false");
  // The connection test's sites, with their first values, where the user
  // can change them.
  EXPECT_EQ(p.readItem("Link Checking Options", "ConnectionTestSite1"), "www.example.com");
  EXPECT_EQ(p.readItem("Link Checking Options", "ConnectionTestSite2"), "www.iana.org");
}

TEST(SettingsSave, AWholeRoundTripIsByteIdentical) {
  PrefFileItem p = prefsWith("");
  Settings s = Settings::defaults();
  std::string prefStr, pref3Str;
  s.save(p, "site", prefStr, pref3Str, 2026);
  const std::string first = p.PrefText;

  // As at the next start: the text read back, the lists and options loaded.
  PrefFileItem again = prefsWith("");
  again.PrefText = first;
  std::string prefStr2, pref3Str2;
  // Takes the record strings out of the text; applyWebFolderRecords below needs them for the
  // options that belong to the web folder.
  loadWebFolderLists(again, prefStr2, pref3Str2);
  Settings back = Settings::defaults();
  back.load(again);
  applyWebFolderRecords(back, "site", prefStr2, pref3Str2);
  // Loading must leave a saved text untouched. As load adds the First Run marker where it is
  // missing, this also demands that the saved text already has it.
  EXPECT_EQ(again.PrefText, first);
  EXPECT_EQ(back, s);
  // Saving what was just read must not move, add or reformat anything, or the file would change
  // with every start.
  back.save(again, "site", prefStr2, pref3Str2, 2026);
  EXPECT_EQ(again.PrefText, first);
}

TEST(SettingsSave, ChangedOptionsSurviveTheRoundTrip) {
  PrefFileItem p = prefsWith("");
  Settings s = Settings::defaults();
  // Every bool the other way round where the interlocks allow it.
  for (const SettingRow& row : SettingsTable::rows())
    if (row.kind == SettingKind::Bool && !row.isRadio() && row.storage != SettingStorage::NotStored)
      s.set(row.name, !row.defaultBool());
  // The masters are put back to the state in which they lock nothing. With DirectConnect off, for
  // example, loading would clear CheckUpdate and the comparison at the end would fail.
  s.set("AllCodeXHTML", false);
  s.set("RemoveBlockCommentsJS", true);
  s.set("RemoveCommentsHTML", true);
  s.set("RemoveReturns", true);
  s.set("RemoveSpace", true);
  s.set("DirectConnect", true);
  s.set("CheckUpdate", true);
  s.setRadio("FontSize12");
  s.setRadio("CompressVeryHigh");
  // Set by hand to match CompressVeryHigh, because loading derives the level 2 from that button.
  s.set("PNGcompressionLevel", 2LL);
  s.setRadio("WasteTabs");
  s.setRadio("HeadTag");
  s.set("JPEGquality", 40LL);
  s.set("LabelColorList", 6LL);
  // Holds what could upset the file or the record: line ends, a TAB, square brackets as in a
  // section heading, and "!@", which begins the written form of a TAB.
  s.set("AnalyticsCode", std::string("<script>\n\tgo([1], \"!@{\");\n</script>\n"));
  s.set("ExcludedFolders", std::string("a[1]\nb.html\n"));
  s.set("ConnectionTestSite1", std::string("intranet.lan:8080"));
  s.set("ConnectionTestSite2", std::string("10.0.0.1"));
  s.set("FileExtensions", std::vector<std::string>{".htm", ".html", ".shtm", ".shtml", ".spm",
                                                   ".spml", ".stm", ".stml", ".php", ".xyz"});
  std::string prefStr, pref3Str;
  s.save(p, "site", prefStr, pref3Str, 2026);

  // The changed test sites belong to the window's own share, so without this call they would come
  // back with their first values.
  s.saveWindowOptions(p);
  std::string l1, l3;
  loadWebFolderLists(p, l1, l3);
  Settings back = Settings::defaults();
  back.load(p);
  applyWebFolderRecords(back, "site", l1, l3);
  // Compares the whole object, so an option that is saved under one key and read under another
  // shows up here.
  EXPECT_EQ(back, s);
}

}  // namespace
}  // namespace trimora
