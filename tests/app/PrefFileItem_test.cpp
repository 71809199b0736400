#include "app/PrefFileItem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/Files.h"
#include "platform/Folders.h"

namespace trimora {

namespace {
const std::string kHeaderLine = std::string(PrefFileItem::kHeader) + "\n";

std::string fileText(const std::string& path) {
  std::string s;
  EXPECT_TRUE(platform::readFile(path, s));
  return s;
}
}  // namespace

TEST(PrefFileItem, CreatesMissingFileAndReadsItBackUnchanged) {
  platform::TempFolder dir;
  PrefFileItem prefs;
  EXPECT_EQ(prefs.load(dir.path(), "Trimora Preferences"), PrefFileItem::Load::Created);
  EXPECT_EQ(prefs.PrefText, kHeaderLine);
  EXPECT_EQ(fileText(dir.path() + "Trimora Preferences"), kHeaderLine + "\n");

  prefs.writeItemString("General Preferences", "Current Web Folder Path", "/home/me/site/");
  prefs.writeItemBoolean("Dialog Preferences", "HelpTags", true);
  ASSERT_TRUE(prefs.putText());
  PrefFileItem again;
  EXPECT_TRUE(again.getText(dir.path(), "Trimora Preferences"));
  EXPECT_EQ(again.PrefText, prefs.PrefText);

  // A full reset writes an empty text: one line end, read back as empty.
  again.PrefText.clear();
  ASSERT_TRUE(again.putText());
  EXPECT_EQ(fileText(again.path()), "\n");
  PrefFileItem empty;
  EXPECT_EQ(empty.load(dir.path(), "Trimora Preferences"), PrefFileItem::Load::Existed);
  EXPECT_EQ(empty.PrefText, "");
}

TEST(PrefFileItem, ReadsAnyLineEndsAndKeepsAnUnterminatedLastLine) {
  platform::TempFolder dir;
  struct Case { const char* file; const char* want; };
  const Case cases[] = {
      {"h\r \r[S]\rk=v\r\r", "h\n \n[S]\nk=v\n"},        // written by the Mac program
      {"h\r\n \r\n[S]\r\nk=v\r\n\r\n", "h\n \n[S]\nk=v\n"},
      {"h\n \n[S]\nk=v", "h\n \n[S]\nk=v"},              // hand-edited, no final line end
      {"", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(platform::writeFileAtomic(dir.path() + "p", c.file));
    PrefFileItem prefs;
    EXPECT_EQ(prefs.load(dir.path(), "p"), PrefFileItem::Load::Existed);
    EXPECT_EQ(prefs.PrefText, c.want);
    if (*c.want) {
      EXPECT_EQ(prefs.readItem("S", "k"), "v");
    }
  }
}

TEST(PrefFileItem, NeverOverwritesAFileItCouldNotRead) {
  platform::TempFolder dir;
  // A folder where the file should be cannot be read as a file.
  const std::string path = dir.path() + "Trimora Preferences";
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  PrefFileItem prefs;
  EXPECT_EQ(prefs.load(dir.path(), "Trimora Preferences"), PrefFileItem::Load::Unreadable);
  EXPECT_FALSE(prefs.lastError().empty());
  EXPECT_FALSE(prefs.getText(dir.path(), "Trimora Preferences"));
  EXPECT_EQ(prefs.PrefText, "");
  prefs.writeItemString("S", "k", "v");
  EXPECT_FALSE(prefs.putText());
  EXPECT_NE(prefs.lastError().find("not replaced"), std::string::npos);
  EXPECT_TRUE(platform::isDirectory(path));

  // A missing folder: the file cannot be created, and that is reported.
  PrefFileItem nowhere;
  EXPECT_EQ(nowhere.load(dir.path() + "missing/", "Trimora Preferences"),
            PrefFileItem::Load::NotCreated);
  EXPECT_FALSE(nowhere.lastError().empty());
}

TEST(PrefFileItem, FailedWriteIsReported) {
  platform::TempFolder dir;
  const std::string sub = dir.path() + "prefs/";
  ASSERT_TRUE(platform::makeDirectories(sub));
  PrefFileItem prefs;
  ASSERT_EQ(prefs.load(sub, "P"), PrefFileItem::Load::Created);
  // The folder goes away under the program: the write cannot happen.
  ASSERT_EQ(::rename(sub.c_str(), (dir.path() + "moved").c_str()), 0);
  prefs.writeItemString("S", "k", "v");
  EXPECT_FALSE(prefs.putText());
  EXPECT_NE(prefs.lastError().find("could not be written"), std::string::npos);
  EXPECT_EQ(fileText(dir.path() + "moved/P"), kHeaderLine + "\n");
}

// A preferences file kept elsewhere (a dotfiles folder) behind a link:
// every save writes that file, and the link stays.
TEST(PrefFileItem, APreferencesFileThatIsALinkStaysOne) {
  platform::TempFolder dir;
  ASSERT_TRUE(platform::makeDirectories(dir.path() + "dotfiles"));
  ASSERT_TRUE(platform::makeDirectories(dir.path() + "Trimora"));
  ASSERT_TRUE(platform::writeFileAtomic(dir.path() + "dotfiles/prefs", kHeaderLine + "\n"));
  const std::string link = dir.path() + "Trimora/Trimora Preferences";
  ASSERT_EQ(::symlink("../dotfiles/prefs", link.c_str()), 0);
  PrefFileItem prefs;
  ASSERT_EQ(prefs.load(dir.path() + "Trimora/", "Trimora Preferences"), PrefFileItem::Load::Existed);
  prefs.writeItemString("S", "k", "v");
  ASSERT_TRUE(prefs.putText()) << prefs.lastError();
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(fileText(dir.path() + "dotfiles/prefs").find("[S]\nk=v\n"), std::string::npos);
}

TEST(PrefFileItem, SectionAndKeyRules) {
  PrefFileItem prefs;
  prefs.PrefText = kHeaderLine;

  // A missing section is appended: separator line, header, key line.
  prefs.writeItemString("General Preferences", "Current Web Folder Name", "site");
  prefs.writeItemString("  dialog preferences ", "WindowHelpTags", "true");
  EXPECT_EQ(prefs.PrefText, kHeaderLine +
                                " \n[General Preferences]\nCurrent Web Folder Name=site\n"
                                " \n[dialog preferences]\nWindowHelpTags=true\n");

  // A new key goes at the end of its section, after the next section's
  // separator line and right before its header.
  prefs.writeItemString("General Preferences", "Log Folder Path", "/logs/");
  EXPECT_EQ(prefs.PrefText, kHeaderLine +
                                " \n[General Preferences]\nCurrent Web Folder Name=site\n"
                                " \nLog Folder Path=/logs/\n"
                                "[dialog preferences]\nWindowHelpTags=true\n");

  // Section names ignore case and surrounding blanks; keys ignore case.
  EXPECT_EQ(prefs.readItem(" general preferences  ", "current web folder name"), "site");
  EXPECT_EQ(prefs.readItem("Dialog Preferences", "WINDOWHELPTAGS"), "true");

  // Keys match whole, at the start of a line.
  EXPECT_EQ(prefs.readItem("Dialog Preferences", "HelpTags"), "");
  prefs.writeItemBoolean("Dialog Preferences", "HelpTags", false);
  EXPECT_EQ(prefs.readItem("Dialog Preferences", "HelpTags"), "false");
  EXPECT_EQ(prefs.readItem("Dialog Preferences", "WindowHelpTags"), "true");

  // An existing key keeps its line; only its value changes.
  const std::string before = prefs.PrefText;
  prefs.writeItemString("GENERAL PREFERENCES", "current web folder name", "other");
  std::string expected = before;
  expected.replace(expected.find("=site"), 5, "=other");
  EXPECT_EQ(prefs.PrefText, expected);

  // Missing section, missing key and empty value all read as "".
  prefs.writeItemString("General Preferences", "Empty", "");
  EXPECT_EQ(prefs.readItem("General Preferences", "Empty"), "");
  EXPECT_EQ(prefs.readItem("No Section", "Current Web Folder Name"), "");
  EXPECT_EQ(prefs.readItem("General Preferences", "Current Web Folder"), "");
}

TEST(PrefFileItem, EscapedValuesCannotCutASectionShort) {
  PrefFileItem prefs;
  prefs.PrefText = kHeaderLine;
  prefs.writeItemString("General Preferences", "Current Web Folder Path", "/home/me/[old] site/");
  prefs.writeItemString("General Preferences", "Current Web Folder Name", "[old] site");
  prefs.writeItemString("General Preferences", "Note", "two\rlines\r\nhere\n");
  EXPECT_EQ(prefs.PrefText.find("[old]"), std::string::npos);
  EXPECT_EQ(prefs.readItem("General Preferences", "Current Web Folder Path"),
            "/home/me/[old] site/");
  EXPECT_EQ(prefs.readItem("General Preferences", "Current Web Folder Name"), "[old] site");
  // Line ends become TAB and stay TAB: the value can hold no line end.
  EXPECT_EQ(prefs.readItem("General Preferences", "Note"), "two\tlines\there\t");
}

}  // namespace trimora
