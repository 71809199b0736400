/*
 * Checks the decision whether a file of the web folder is taken for a run, along with the test of
 * a name's kind and the reading of the since-date. The eligibility cases share a fixture that
 * holds the settings and rules; they change these, the files and their dates between calls. Most
 * go through decided(), which asks once with the path alone and once with the entry its folder
 * listed, and expects the same answer from both.
 */
#include "processing/FileOK.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/Files.h"
#include "processing/RunTestSupport.h"

namespace trimora {
namespace {

using testing::Site;

std::time_t localTime(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so May 2020 is stored as 120 and 4.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // A negative value lets mktime work out whether daylight saving time applies, so the given hour
  // is the local clock's hour.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

struct EligibilityTest : ::testing::Test {
  Site site;
  Settings settings = testing::runSettings();
  Eligibility rules;
  std::string dup;
  void SetUp() override {
    dup = site.folder("Rerozovar Output/Shop");
    // The rules point to the fixture's settings, so a later settings.set or setRadio counts in the
    // next decision without setting the rules again.
    rules.settings = &settings;
    rules.notOptimizeFiles = true;
    rules.duplicatePath = dup;
  }
  // The decision on the file's path; a walk decides on the entry its
  // folder listed and must come to the same.
  bool decided(const std::string& path, const std::string& relPath) {
    const bool onPath = OptimizeModule::FileOK(path, relPath, rules);
    const platform::FolderListing listing = platform::listFolder(platform::parentPath(path));
    const std::string name = platform::baseName(path);
    for (const platform::FolderEntry& e : listing.entries) {
      if (e.name != name) continue;
      // Made anew for each call, so nothing it may keep can hide a folder that a case creates
      // between two decisions.
      CounterpartFolders counterparts;
      EXPECT_EQ(OptimizeModule::FileOK(path, relPath, rules, {e, counterparts.exist(rules, relPath)}),
                onPath)
          << relPath << " as listed";
    }
    return onPath;
  }
  bool ok(const std::string& name) { return decided(site.file("Sites/Shop/" + name), name); }
};

TEST_F(EligibilityTest, NameRulesAndExtensionList) {
  settings.set("FileExtensions", std::vector<std::string>{".html", ".htm", ".jpg", ".jpeg", ".png"});
  // With notOptimize set, names that begin with "_" or "-" are refused, except the JPEG ones:
  // "_logo.JPG" passes and "_menu.png" does not. Names that begin with a dot are refused even with
  // it off. The extension is matched without regard to case and taken from the last dot, so
  // "a.b.htm" counts as ".htm".
  struct Case {
    const char* name;
    bool notOptimize;
    bool expected;
  } cases[] = {
      {"_logo.JPG", true, true},        {"_photo.jpeg", true, true},
      {"_menu.png", true, false},       {"_inc.html", true, false},
      {"-old.html", true, false},       {"_menu.png", false, true},
      {"_inc.html", false, true},       {"-old.html", false, true},
      {".htaccess", false, false},      {".hidden.html", false, false},
      {"TRIMORA preferences", false, false}, {"a.b.htm", false, true},
      {"page.html", false, true},       {"noextension", false, false},
      {"notes.txt", false, false},      {"a:b.html", false, true},
  };
  for (const Case& c : cases) {
    rules.notOptimizeFiles = c.notOptimize;
    EXPECT_EQ(ok(c.name), c.expected) << c.name << " notOptimize=" << c.notOptimize;
  }
}

TEST(TakesKindOf, TheKindsOfTheExtensionListAndNoImagesForAChecker) {
  // A row stands for its family of extensions: ".htm" also takes "Index.Html", ".php" takes
  // "page.php5" and ".asp" takes "default.aspx". Only the last extension counts, so "page.htm.bak"
  // is refused.
  const std::vector<std::string> rows = {".htm", ".php", ".asp", ".jpg", ".png"};
  struct Case {
    const char* name;
    bool optimized, checked;
  } cases[] = {
      {"Index.Html", true, true},  {"page.php5", true, true},   {"default.aspx", true, true},
      {"index.html ", true, true}, {"PHOTO.JPG", true, false},  {"logo.png", true, false},
      {"README", false, false},    {"page.htm.bak", false, false}, {"data.json", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(takesKindOf(c.name, rows, RunFunction::Optimize), c.optimized) << c.name;
    for (RunFunction check : {RunFunction::CheckTags, RunFunction::CheckLinks})
      EXPECT_EQ(takesKindOf(c.name, rows, check), c.checked) << c.name;
  }
}

TEST_F(EligibilityTest, EmptyExtensionListRefusesEverything) {
  // An empty list means that no kind is taken, not that there is no restriction.
  settings.set("FileExtensions", std::vector<std::string>{});
  EXPECT_FALSE(ok("index.html"));
  EXPECT_FALSE(ok("logo.png"));
}

// Links are refused; a named pipe is handed on, for its read to refuse it
// with a row.
TEST_F(EligibilityTest, LinksAreRefusedOtherNonFilesAreHandedOn) {
  // The target is eligible by itself, as the last line of the case shows, so the refusal is due to
  // the link.
  const std::string target = site.file("Sites/Shop/real.html");
  const std::string link = site.web + "link.html";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  EXPECT_FALSE(decided(link, "link.html"));
  const std::string fifo = site.web + "pipe.html";
  // Opening a pipe to read blocks while it has no writer, so the decision has to be made without
  // opening the file that way.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(decided(fifo, "pipe.html"));
  EXPECT_TRUE(decided(target, "real.html"));
}

TEST_F(EligibilityTest, DateTimeComparesWholeSecondsWithTheCounterpart) {
  rules.smartHandlingOn = true;
  settings.setRadio("DateTime");
  const std::time_t t = localTime(2020, 5, 1, 12, 0, 0);
  const std::string page = site.file("Sites/Shop/page.html");
  const std::string copy = site.file("Rerozovar Output/Shop/page.html");
  Site::setTime(page, t);
  Site::setTime(copy, t);
  EXPECT_FALSE(decided(page, "page.html")) << "same second";
  Site::setTime(copy, t - 1);
  EXPECT_TRUE(decided(page, "page.html")) << "copy a second older";
  Site::setTime(copy, t + 1);
  // A difference in either direction makes the page eligible; the rule asks whether the times
  // differ, not which file is newer.
  EXPECT_TRUE(decided(page, "page.html")) << "copy a second newer";
  // Below one second does not count.
  struct timespec times[2] = {{t, 900000000}, {t, 900000000}};
  ::utimensat(AT_FDCWD, page.c_str(), times, 0);
  Site::setTime(copy, t);
  EXPECT_FALSE(decided(page, "page.html"));
  // On a disk that keeps times to two seconds, as it keeps them.
  rules.timePrecision = 2;
  // At a precision of two seconds, 12:00:01 on the page still equals 12:00:00 on the copy, while
  // 12:00:02 counts as a change.
  Site::setTime(page, t + 1);
  EXPECT_FALSE(decided(page, "page.html")) << "the copy of an odd second on FAT";
  Site::setTime(page, t + 2);
  EXPECT_TRUE(decided(page, "page.html"));
  rules.timePrecision = 1;
  // A link in the copy's place, to the page itself: no copy, whatever its
  // target's date.
  ::unlink(copy.c_str());
  // Followed, this link would give the page's own date and the page would be refused as unchanged;
  // being taken shows that the link was not followed.
  ASSERT_EQ(::symlink(page.c_str(), copy.c_str()), 0);
  EXPECT_TRUE(decided(page, "page.html"));
  ::unlink(copy.c_str());
  EXPECT_FALSE(decided(page, "page.html")) << "no counterpart file";
  // Judged by name and extension alone for a single chosen file.
  rules.selectAFile = true;
  // There is still no counterpart here, so the only thing that turns the answer is the flag.
  EXPECT_TRUE(decided(page, "page.html"));
}

TEST_F(EligibilityTest, CounterpartFolderMissingRefusesInEveryMode) {
  const std::string page = site.file("Sites/Shop/sub/page.html");
  rules.smartHandlingOn = true;
  for (const char* mode : {"FileSize", "DateTime", "DateToday", "DateDefined"}) {
    settings.setRadio(mode);
    EXPECT_FALSE(decided(page, "sub/page.html")) << mode;
  }
  // A duplicate-folder follow-up applies it too, with Smart Handling off.
  rules.smartHandlingOn = false;
  rules.isDupSmartHandling = true;
  settings.setRadio("DateToday");
  EXPECT_FALSE(decided(page, "sub/page.html"));
  // Making the missing folder is the only change between the two decisions, so the refusal before
  // it came from that folder alone.
  site.folder("Rerozovar Output/Shop/sub");
  EXPECT_TRUE(decided(page, "sub/page.html"))
      << "Today's rule needs the Smart Handling box";
}

TEST_F(EligibilityTest, SinceAndTodayModes) {
  rules.smartHandlingOn = true;
  settings.setRadio("DateDefined");
  // The date is one number, year, month and day in turn. The day itself is included: one second
  // past midnight on the 15th is taken, one second before midnight is not.
  rules.dateCheck = 20041115;
  const std::string page = site.file("Sites/Shop/page.html");
  Site::setTime(page, localTime(2004, 11, 15, 0, 0, 1));
  EXPECT_TRUE(decided(page, "page.html"));
  Site::setTime(page, localTime(2004, 11, 14, 23, 59, 59));
  EXPECT_FALSE(decided(page, "page.html"));

  settings.setRadio("DateToday");
  // Today means the calendar day, not the last 24 hours: 23:59 the evening before is refused
  // though it is under ten hours old, and midnight is taken.
  rules.now = localTime(2024, 3, 10, 9, 0, 0);
  Site::setTime(page, localTime(2024, 3, 9, 23, 59, 0));
  EXPECT_FALSE(decided(page, "page.html"));
  Site::setTime(page, localTime(2024, 3, 10, 0, 0, 0));
  EXPECT_TRUE(decided(page, "page.html"));
}

TEST(SinceDate, ReadsTheDateField) {
  EXPECT_EQ(sinceDateNumber("2004-11-15"), 20041115);
  EXPECT_EQ(sinceDateNumber("2023-01-02"), 20230102);
  EXPECT_EQ(sinceDateNumber(""), 20041115);
  // Text that is no date gives the same number as the real date in the first check, so the result
  // alone does not tell the two apart.
  EXPECT_EQ(sinceDateNumber("junk"), 20041115);
}

}  // namespace
}  // namespace trimora
