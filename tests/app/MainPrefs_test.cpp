/*
 * Checks how the main window's settings are read from and written to the preferences text.
 * readMainWindowKeys turns the stored keys into a StoredMainWindow, filling in defaults and
 * correcting values out of range; writeMainWindowKeys puts a MainWindowKeys into a PrefFileItem,
 * and its last argument asks for a reset of the web folder keys. The caption of the folder scope
 * serves as a key name, so it has to be passed along when reading and writing.
 */
#include "app/MainPrefs.h"

#include <gtest/gtest.h>

namespace trimora {

namespace {
// The general text goes straight under its section header and must end with a line break, or the
// text in more would join its last line. Keys of another section need their own header in more.
PrefFileItem prefsWith(const std::string& general, const std::string& more = "") {
  PrefFileItem p;
  p.PrefText = std::string(PrefFileItem::kHeader) + "\n \n[General Preferences]\n" + general +
               more;
  return p;
}
// The keys as a window whose folder scope has that caption reads them.
StoredMainWindow readKeys(const PrefFileItem& p,
                          const char* folderCaption = MainPrefs::kFolderCaptionAdvanced) {
  return readMainWindowKeys(p, folderCaption);
}
}  // namespace

TEST(MainPrefs, EmptyFileGivesTheLayoutAndDefaults) {
  const StoredMainWindow s = readKeys(PrefFileItem{});
  // Position and size are optionals: unset means nothing was stored, which differs from a stored
  // 0.
  EXPECT_FALSE(s.height || s.width || s.left || s.top);
  EXPECT_EQ(s.ColumnWidths1, "82%,13%,5%");
  EXPECT_EQ(s.ColumnWidths2, "50%,50%");
  EXPECT_EQ(s.ColumnWidths3, "50%,50%");
  EXPECT_TRUE(s.directConnect);
  EXPECT_FALSE(s.checkUpdate);
  EXPECT_EQ(s.functionIndex, 0);
  EXPECT_EQ(s.ViewerLeft, 0);
  EXPECT_TRUE(s.selectWebFolder);
  EXPECT_TRUE(s.recursive);
}

TEST(MainPrefs, StoredGeometryIsClamped) {
  struct Case {
    const char* keys;
    int height, width, left, top;
  } cases[] = {
      {"WindowHeight=300\nWindowWidth=500\nWindowLeft=-20\nWindowTop=-5\n", 561, 670, 300, 100},
      {"WindowHeight=800\nWindowWidth=900\nWindowLeft=0\nWindowTop=40\n", 800, 900, 0, 40},
      {"WindowHeight=abc\nWindowWidth=12px\nWindowLeft=x\nWindowTop=7.9\n", 561, 670, 0, 7},
  };
  // Sizes below the minimum are raised, 300 to 561 and 500 to 670, while a negative left or top
  // falls back to 300 or 100. Text is read up to where the number ends: "7.9" gives 7, and "x"
  // gives 0, which is a valid left edge.
  for (const Case& c : cases) {
    const StoredMainWindow s = readKeys(prefsWith(c.keys));
    // Each case stores the four keys, so the optionals hold values and may be dereferenced.
    EXPECT_EQ(*s.height, c.height) << c.keys;
    EXPECT_EQ(*s.width, c.width) << c.keys;
    EXPECT_EQ(*s.left, c.left) << c.keys;
    EXPECT_EQ(*s.top, c.top) << c.keys;
  }
}

TEST(MainPrefs, ColumnWidthsFunctionAndConnection) {
  StoredMainWindow s = readKeys(prefsWith(
      "Rerozovar Log Column Width=80%, 15%, 5%\nTagCheck Log Column Width=60%,40%\n"
      "User Defined Function=7\nCable/ADSL/DSL/T1/T3=false\nCable/ADSL/VDSL/T1/T3=true\n",
      "[Starting Up]\nRemember Current Function=true\nCheck for update of Trimora=true\n"));
  // The stored text, with blanks after its commas, is the older default and is swapped for the
  // present one.
  EXPECT_EQ(s.ColumnWidths1, "82%,13%,5%");
  EXPECT_EQ(s.ColumnWidths2, "60%,40%");
  EXPECT_EQ(s.functionIndex, 0);  // 7 is no function
  EXPECT_FALSE(s.directConnect);  // the older key's "false" wins
  // The update key is stored as true, yet it reads false while there is no direct connection; the
  // same key reads true below, where no connection key is stored.
  EXPECT_FALSE(s.checkUpdate);

  s = readKeys(prefsWith(
      "Rerozovar Log Column Width=80%,15%,5%\nUser Defined Function=2\n",
      "[Starting Up]\nRemember Current Function=true\nCheck for update of Trimora=true\n"));
  EXPECT_EQ(s.ColumnWidths1, "80%,15%,5%");  // only the exact older text is replaced
  // The index counts only together with "Remember Current Function" in the other section.
  EXPECT_EQ(s.functionIndex, 2);
  EXPECT_TRUE(s.checkUpdate);
  EXPECT_TRUE(s.directConnect);

  // Without the remember key the stored function is not used.
  s = readKeys(prefsWith("User Defined Function=2\n"));
  EXPECT_EQ(s.functionIndex, 0);
}

// The folder scope is stored under the caption it has, and read first
// under the caption it opens with, then under each of the others.
TEST(MainPrefs, FolderScopeUnderItsCaption) {
  using namespace MainPrefs;
  // Three spellings are read: the two captions, without and with " -", and one with two blanks
  // before the dash. With none of them stored, the folder scope is off.
  struct Case {
    const char* caption;
    const char* keys;
    bool folder;
  } cases[] = {
      {kFolderCaptionAdvanced, "Fo&lder -=true\n", true},
      {kFolderCaptionAdvanced, "Fo&lder=true\n", true},
      {kFolderCaptionAdvanced, "Fo&lder  -=true\n", true},
      {kFolderCaptionBasic, "Fo&lder -=true\n", true},
      {kFolderCaptionBasic, "Fo&lder  -=true\n", true},
      // Its own caption's key decides when set.
      {kFolderCaptionAdvanced, "Fo&lder -=false\nFo&lder=true\n", false},
      {kFolderCaptionBasic, "Fo&lder -=true\nFo&lder=false\n", false},
      {kFolderCaptionBasic, "Fo&lder=true\nFo&lder -=false\n", true},
      {kFolderCaptionBasic, "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readKeys(prefsWith(c.keys), c.caption).selectAFolder, c.folder)
        << c.caption << ": " << c.keys;

  // Written under the caption of the moment; the other caption's key stays.
  for (const char* caption : {kFolderCaptionBasic, kFolderCaptionAdvanced}) {
    // Both keys start as false, so a write under the wrong caption would show as a "true" in the
    // other key.
    PrefFileItem p = prefsWith("Fo&lder=false\nFo&lder -=false\n");
    MainWindowKeys k;
    k.selectAFolder = true;
    k.folderCaption = caption;
    writeMainWindowKeys(p, k, false);
    const char* other = caption == kFolderCaptionBasic ? kFolderCaptionAdvanced : kFolderCaptionBasic;
    EXPECT_EQ(p.readItem(kGeneral, caption), "true") << caption;
    EXPECT_EQ(p.readItem(kGeneral, other), "false") << caption;
    EXPECT_TRUE(readKeys(p, caption).selectAFolder) << caption;
  }
}

// Writes a full set of keys, checks the raw text and then reads it back. Most values differ from
// the defaults, such as selectWebFolder and recursive, which are true when nothing is stored, so a
// key that was lost on the way would be noticed.
TEST(MainPrefs, KeysRoundTrip) {
  MainWindowKeys k;
  k.menuRows = std::vector<std::string>{"A   |   /t/a/", "B   |   /t/b/"};
  k.menuIndex = 1;
  // The brackets are there on purpose: a value containing "[x]" must not be taken for a section
  // header.
  k.thisWebFolderPath = "/t/[x]/";
  k.WebFolderName = "[x]";
  k.RerozovarOutputPath = "/t/Rerozovar Output/";
  k.selectAFile = false;
  k.selectAFolder = true;
  k.selectWebFolder = false;
  k.recursive = false;
  k.rememberFunction = true;
  k.functionIndex = 2;
  k.ColumnWidths1 = "82%,13%,5%";
  k.height = 600;
  k.width = 700;
  k.left = 12;
  k.top = 34;
  PrefFileItem p;
  writeMainWindowKeys(p, k, false);

  // A tab follows each row, the last one too, so the list ends with a tab before the line break.
  EXPECT_NE(p.PrefText.find("Web Folder Paths=A   |   /t/a/\tB   |   /t/b/\t\n"), std::string::npos);
  EXPECT_NE(p.PrefText.find("Current Web Folder Index=1\n"), std::string::npos);
  EXPECT_EQ(p.readItem("General Preferences", "Current Web Folder Path"), "/t/[x]/");
  EXPECT_EQ(p.readItem("General Preferences", "Current Web Folder Name"), "[x]");
  // The bracket did not end the section: the keys after it are still found.
  EXPECT_EQ(p.readItem("General Preferences", "WindowTop"), "34");

  // The writer is given rememberFunction but the reader looks for the key in "Starting Up".
  // Without this line functionIndex would come back as 0 instead of 2.
  p.PrefText += "[Starting Up]\nRemember Current Function=true\n";
  const StoredMainWindow s = readKeys(p);
  EXPECT_EQ(*s.height, 600);
  EXPECT_EQ(*s.width, 700);
  EXPECT_EQ(*s.left, 12);
  EXPECT_EQ(*s.top, 34);
  EXPECT_TRUE(s.selectAFolder);
  EXPECT_FALSE(s.selectWebFolder);
  EXPECT_FALSE(s.recursive);
  EXPECT_EQ(s.functionIndex, 2);
}

TEST(MainPrefs, ResetEmptiesOnlyTheWebFolderKeys) {
  MainWindowKeys k;
  k.menuRows = std::vector<std::string>{"A   |   /t/a/"};
  k.menuIndex = 0;
  k.thisWebFolderPath = "/t/a/";
  k.RerozovarOutputPath = "/t/Rerozovar Output/";
  k.smartHandling = true;
  k.height = 700;
  k.ColumnWidths2 = "60%,40%";
  PrefFileItem p;
  // Two sections outside the general one: the reset must empty the first and leave the second
  // alone.
  p.writeItemString("Optimization Options", "Options", "a\tb");
  p.writeItemString("Pref Settings", "User Settings", "kept");
  writeMainWindowKeys(p, k, true);
  for (const char* key : {"Current Web Folder Path", "Rerozovar Output Path",
                          "Current Web Folder Name", "Web Folder Paths",
                          "Current Web Folder Index"})
    EXPECT_EQ(p.readItem("General Preferences", key), "") << key;
  // The reset reaches further than paths and menu: Smart Handling was true in k and is stored as
  // "false", and the stored optimization options go too. Window size and column widths are written
  // as usual.
  EXPECT_EQ(p.readItem("General Preferences", "Sm&art Handling"), "false");
  EXPECT_EQ(p.readItem("Optimization Options", "Options"), "");
  EXPECT_EQ(p.readItem("Pref Settings", "User Settings"), "kept");
  EXPECT_EQ(p.readItem("General Preferences", "WindowHeight"), "700");
  EXPECT_EQ(p.readItem("General Preferences", "TagCheck Log Column Width"), "60%,40%");
}

TEST(MainPrefs, AnUnreadableMenuLeavesTheStoredListAsItIs) {
  MainWindowKeys k;
  // No rows at all, as opposed to an empty list: the writer then leaves both the stored list and
  // its index alone. An empty list would overwrite them, as the next test shows.
  k.menuRows.reset();
  PrefFileItem p;
  p.writeItemString("General Preferences", "Web Folder Paths", "A   |   /t/a/\t");
  p.writeItemString("General Preferences", "Current Web Folder Index", "0");
  writeMainWindowKeys(p, k, false);
  EXPECT_EQ(p.readItem("General Preferences", "Web Folder Paths"), "A   |   /t/a/\t");
  EXPECT_EQ(p.readItem("General Preferences", "Current Web Folder Index"), "0");
}

TEST(MainPrefs, EmptyMenuAndUnrememberedFunction) {
  MainWindowKeys k;
  // With this off the writer skips the function key, so the stored 2 survives and is not replaced
  // by the 1 set here.
  k.rememberFunction = false;
  k.functionIndex = 1;
  PrefFileItem p;
  p.writeItemString("General Preferences", "User Defined Function", "2");
  writeMainWindowKeys(p, k, false);
  EXPECT_EQ(p.readItem("General Preferences", "Web Folder Paths"), "");
  // With an empty menu the index is written as -1, since 0 would mean the first row.
  EXPECT_EQ(p.readItem("General Preferences", "Current Web Folder Index"), "-1");
  EXPECT_EQ(p.readItem("General Preferences", "User Defined Function"), "2");
}

}  // namespace trimora
