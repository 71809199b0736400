#include "settings/WebFolderRecords.h"

#include <gtest/gtest.h>

#include "app/PrefFileItem.h"

namespace trimora {
namespace {

PrefFileItem freshPrefs() {
  PrefFileItem p;
  p.PrefText = std::string(PrefFileItem::kHeader) + "\n";
  return p;
}

Settings siteSettings() {
  Settings s = Settings::defaults();
  s.set("ExcludedFolders", std::string("a\nb.html\n"));
  s.set("AnalyticsCode", std::string("a[1]"));
  s.set("CaseSensitive", true);
  s.set("ApplyOnlyToOptimizing", false);
  s.set("NestedFolders", true);
  s.setRadio("BodyTag");
  s.set("OptimizeOnlyImages", false);
  return s;
}

TEST(WebFolderRecords, SavingIntoEmptyListsGivesTheDocumentedRecords) {
  PrefFileItem prefs = freshPrefs();
  std::string prefStr, pref3Str;
  Settings s = siteSettings();
  s.AllDefaults();
  s.save(prefs, "site", prefStr, pref3Str, 2026);
  EXPECT_EQ(prefStr, "site\fa\tb.html\t\ftrue\ffalse\ftrue\fa!@{1!@}\ftrue\ffalse\v");
  EXPECT_EQ(pref3Str,
            "site\ttrue\ttrue\ttrue\ttrue\ttrue\tfalse\ttrue\ttrue\ttrue\tfalse\ttrue\ttrue\tfalse"
            "\tfalse\tfalse\tfalse\tfalse\ttrue\ttrue\ttrue\tfalse\tfalse\tfalse\tfalse\v");
  // The list stays on its key's line and holds no bracket.
  const std::string line = "User Settings=" + prefStr + "\n";
  EXPECT_NE(prefs.PrefText.find(line), std::string::npos);
  EXPECT_EQ(line.find('['), std::string::npos);
}

TEST(WebFolderRecords, ReplaceLeavesOtherWebFoldersByteForByte) {
  const std::string mysite = "mysite\fsite\tsite.html\t\ftrue\ffalse\ftrue\fsite\ftrue\ffalse";
  const std::string other = "Other\fx\t\ffalse\ftrue\ffalse\f\ffalse\ftrue";
  std::string list = mysite + "\v" + "SITE\fold\t\ftrue\ffalse\ftrue\f\ftrue\ffalse\v" + other + "\v";
  const std::string fresh = WebFolderSettingsRecord::fromSettings(siteSettings(), "site").format();
  std::string once = RecordList::replace(list, "site", fresh, kSettingsFieldSep);
  EXPECT_EQ(once, mysite + "\v" + other + "\v" + fresh + "\v");
  // Saving again changes nothing.
  EXPECT_EQ(RecordList::replace(once, "site", fresh, kSettingsFieldSep), once);
}

TEST(WebFolderRecords, RemoveAndFind) {
  const std::string list = "a\tx\vb\ty\vc\tz\v";
  EXPECT_EQ(RecordList::remove(list, "B", kOptionsFieldSep), "a\tx\vc\tz\v");
  EXPECT_EQ(RecordList::remove(list, "none", kOptionsFieldSep), list);
  auto found = RecordList::find(list, "c", kOptionsFieldSep);
  ASSERT_TRUE(found);
  EXPECT_EQ(list.substr(found->position, found->length), "c\tz");
  // A name inside another record's fields is not that record's name.
  EXPECT_FALSE(RecordList::find("mysite\tsite\v", "site", kOptionsFieldSep));
  EXPECT_FALSE(RecordList::find("", "", kOptionsFieldSep));
  // A last record without terminator (stored by other means) is a record,
  // and an appended record cannot run into it.
  EXPECT_EQ(RecordList::replace("a\tx", "b", "b\ty", kOptionsFieldSep), "a\tx\vb\ty\v");
}

TEST(WebFolderRecords, RemovingAWebFolderAndNamesThatCannotBeStored) {
  PrefFileItem prefs = freshPrefs();
  std::string prefStr = "a\fx\vb\fy\v";
  std::string pref3Str = "b\ttrue\va\tfalse\v";
  removeWebFolderRecords("A", prefStr, pref3Str, prefs);
  EXPECT_EQ(prefs.readItem("Pref Settings", "User Settings"), "b\fy\v");
  EXPECT_EQ(prefs.readItem("Optimization Options", "Options"), "b\ttrue\v");

  // No web folder yet, or a name that would split the records: the lists
  // stay as they are.
  const Settings s = Settings::defaults();
  for (std::string_view bad : {"", "tab\tname", "vt\vname", "ff\fname"}) {
    storeSettingsRecord(s, bad, prefStr, prefs);
    storeOptionsRecord(s, bad, pref3Str, prefs);
    EXPECT_EQ(prefStr, "b\fy\v");
    EXPECT_EQ(pref3Str, "b\ttrue\v");
  }
}

TEST(RecordText, EveryTextComesBackAsItWentIn) {
  const std::string cases[] = {
      "",
      "a\nb.html\n",
      "<script>var a=[1];</script>\n<!-- x -->",
      "tab\tinside",
      "vt\v ff\f end",
      "literal !@{ and !@} and !@t !@@",
      "!@[",
      "!@@{",
      "!!@{x]",
      "ends with !",
      "ends with !@",
  };
  for (const std::string& t : cases) {
    // Straight, and through the preferences text, which unescapes brackets
    // when a value is read back.
    EXPECT_EQ(RecordText::decode(RecordText::encode(t)), t) << t;
    const std::string field = RecordText::encode(t);
    EXPECT_EQ(field.find_first_of("\r\n\v\f[]"), std::string::npos) << t;

    PrefFileItem prefs = freshPrefs();
    Settings s = Settings::defaults();
    s.set("AnalyticsCode", t);
    s.set("ExcludedFolders", t);
    std::string prefStr, pref3Str;
    storeSettingsRecord(s, "site", prefStr, prefs);
    std::string loaded, loaded3;
    loadWebFolderLists(prefs, loaded, loaded3);
    EXPECT_EQ(loaded, prefStr) << t;
    Settings back = Settings::defaults();
    applyWebFolderRecords(back, "site", loaded, loaded3);
    EXPECT_EQ(back.getText("AnalyticsCode"), t);
    EXPECT_EQ(back.getText("ExcludedFolders"), t);
  }
  // Line ends of every kind come back as LF.
  EXPECT_EQ(RecordText::decode(RecordText::encode("a\r\nb\rc\n")), "a\nb\nc\n");
}

TEST(RecordText, ReadsRecordsOfEarlierVersions) {
  EXPECT_EQ(RecordText::decode("!@{x!@}\tsecond line\t"), "[x]\nsecond line\n");
  EXPECT_EQ(RecordText::decode("<!-- keep -->!x!@"), "<!-- keep -->!x!@");
  // The same text after the preferences text gave the brackets back.
  EXPECT_EQ(RecordText::decode("[x]\t"), "[x]\n");
}

TEST(WebFolderSettingsRecord, MissingAndOtherFields) {
  // Only the name: every field at its default, except that a record
  // without field 7 puts the code before </head>.
  WebFolderSettingsRecord onlyName = WebFolderSettingsRecord::parse("site");
  WebFolderSettingsRecord expected = WebFolderSettingsRecord::defaults("site");
  expected.bodyTag = false;
  EXPECT_EQ(onlyName, expected);
  // Words in any case; any other word follows the reading rule.
  auto r = WebFolderSettingsRecord::parse("site\fa\t\fFALSE\fTrue\fyes\f\fTRUE\ftrue");
  EXPECT_EQ(r.excludedFolders, "a\n");
  EXPECT_FALSE(r.caseSensitive);
  EXPECT_TRUE(r.applyOnlyToOptimizing);
  EXPECT_TRUE(r.nestedFolders);
  EXPECT_TRUE(r.bodyTag);
  EXPECT_TRUE(r.optimizeOnlyImages);
  EXPECT_FALSE(WebFolderSettingsRecord::parse("site\f\ftrue\ffalse\ftrue\f\f\ffalse").bodyTag);
}

TEST(WebFolderOptionsRecord, OnlyTheNameGivesTheDefaults) {
  WebFolderOptionsRecord r = WebFolderOptionsRecord::parse("site");
  EXPECT_EQ(r, WebFolderOptionsRecord::defaults("site"));
  EXPECT_TRUE(r.get("OptimizeJS"));
  EXPECT_FALSE(r.get("AddWHAttributesToOpt"));
  EXPECT_TRUE(WebFolderOptionsRecord::parse("s\tfalse\tTRUE").get("RemoveCommentsJS"));
  EXPECT_FALSE(WebFolderOptionsRecord::parse("s\tfalse\tTRUE").get("OptimizeJS"));
}

TEST(ApplyWebFolderRecords, FolderWithoutRecordGetsDefaultsNotThePreviousFolders) {
  Settings s = Settings::defaults();
  s.set("AnalyticsCode", std::string("<script>a</script>"));
  s.set("ExcludedFolders", std::string("private\n"));
  s.setRadio("HeadTag");
  s.set("OptimizeOnlyImages", true);
  s.set("AddWHAttributesToOpt", true);
  s.set("AddAltAttributesToOpt", true);
  s.set("OptimizeJS", false);
  s.set("CaseSensitive", false);
  std::string prefStr, pref3Str;
  PrefFileItem prefs = freshPrefs();
  storeSettingsRecord(s, "first", prefStr, prefs);
  storeOptionsRecord(s, "first", pref3Str, prefs);

  Settings second = s;
  applyWebFolderRecords(second, "second", prefStr, pref3Str);
  Settings expected = s;
  expected.AllDefaults();
  WebFolderSettingsRecord::defaults("second").applyTo(expected);
  EXPECT_EQ(second, expected);
  EXPECT_EQ(second.getText("AnalyticsCode"), "");
  EXPECT_TRUE(second.getBool("BodyTag"));
  EXPECT_FALSE(second.getBool("AddWHAttributesToOpt"));

  // Back to the first folder: its own values again.
  applyWebFolderRecords(second, "FIRST", prefStr, pref3Str);
  EXPECT_EQ(second, s);

  // No records at all, and no web folder yet, give the defaults too.
  Settings none = s;
  applyWebFolderRecords(none, "", "", "");
  EXPECT_EQ(none.getText("AnalyticsCode"), "");
  EXPECT_TRUE(none.getBool("OptimizeJS"));
}

TEST(ApplyWebFolderRecords, WhichRecordCountsAndRadioPairs) {
  // Options: the first record of the folder; settings: the last.
  const std::string options =
      "a\tfalse\vsite\tfalse\tfalse\vSite\ttrue\ttrue\v";
  const std::string settings = "site\fold\t\vSITE\fnew\t\v";
  Settings s = Settings::defaults();
  applyWebFolderRecords(s, "site", settings, options);
  EXPECT_FALSE(s.getBool("OptimizeJS"));
  EXPECT_FALSE(s.getBool("RemoveCommentsJS"));
  EXPECT_EQ(s.getText("ExcludedFolders"), "new\n");

  // "true" for both buttons of a pair leaves the second on; "false" for
  // both leaves the first on rather than none.
  applyWebFolderRecords(s, "x", "",
                        "x\ttrue\ttrue\ttrue\ttrue\ttrue\ttrue\ttrue\ttrue\tfalse\tfalse\v");
  EXPECT_TRUE(s.getBool("WasteReturns"));
  EXPECT_FALSE(s.getBool("AllReturns"));
  EXPECT_TRUE(s.getBool("AllTabs"));
  EXPECT_FALSE(s.getBool("WasteTabs"));

  // Treating all code as XHTML keeps end tags and quotes.
  Settings x = Settings::defaults();
  x.set("AllCodeXHTML", true);
  std::string l3;
  PrefFileItem prefs = freshPrefs();
  storeOptionsRecord(x, "x", l3, prefs);
  Settings y = Settings::defaults();
  applyWebFolderRecords(y, "x", "", l3);
  EXPECT_FALSE(y.getBool("RemoveQuotes"));
  EXPECT_FALSE(y.getBool("RemoveOptionalEndTags"));
}

TEST(ApplyWebFolderRecords, ANewWebFolderStartsFromTheDefaults) {
  const std::string options = "site\tfalse\tfalse\v";
  const std::string settings = "site\fkeep\t\ffalse\v";
  Settings s = Settings::defaults();
  bool newWF = true;
  prepareWebFolderOptions(s, "site", settings, options, newWF);
  EXPECT_FALSE(newWF);
  EXPECT_TRUE(s.getBool("OptimizeJS"));
  EXPECT_TRUE(s.getBool("CaseSensitive"));
  prepareWebFolderOptions(s, "site", settings, options, newWF);
  EXPECT_FALSE(s.getBool("OptimizeJS"));
  EXPECT_FALSE(s.getBool("CaseSensitive"));
  EXPECT_EQ(s.getText("ExcludedFolders"), "keep\n");
}

TEST(ExcludedItems, OneRowPerLineFoldersWithoutDot) {
  auto rows = excludedItems("a\nb.html\nlast");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "a");
  EXPECT_TRUE(rows[0].isFolder);
  EXPECT_FALSE(rows[1].isFolder);
  EXPECT_EQ(rows[2].name, "last");
  EXPECT_TRUE(excludedItems("").empty());
}

}  // namespace
}  // namespace trimora
