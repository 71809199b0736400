/*
 * Checks the shared helpers for log names, user names, word search, the extension list and name
 * cleaning. The file checks take the rows as an argument, so the cases can pair one name with
 * different lists and show which side of the comparison is the wider one.
 */
#include "app/GlobalThings.h"

#include <gtest/gtest.h>

namespace trimora {

namespace G = GlobalThings;

namespace {
// ".php" and ".asp" stand here without their longer relatives, so ".php3" or ".aspx" can pass only
// through the family rule.
const std::vector<std::string> kDefaultRows = {
    ".htm", ".html", ".shtm", ".shtml", ".spm", ".spml", ".stm", ".stml", ".php", ".js",
    ".jsp", ".asp", ".vbs", ".las", ".lasso", ".cfm", ".cfml", ".cfc", ".csp", ".css",
    ".xml", ".tpl", ".jpg", ".jpeg", ".jpe", ".jfif", ".jif", ".png"};
}

TEST(GlobalThings, LogNamesAndUserName) {
  EXPECT_EQ(G::DefineLogType(0), "RerozovarLog");
  EXPECT_EQ(G::DefineLogType(1), "TagCheckerLog");
  EXPECT_EQ(G::DefineLogType(2), "LinkCheckerLog");
  // A number outside 0 to 2 gives an empty name, not a failure.
  EXPECT_EQ(G::DefineLogType(3), "");
  EXPECT_EQ(G::DefineLogType(-1), "");
  EXPECT_EQ(G::Prefs(), "Preferences");

  EXPECT_EQ(G::NormalizeUserName(""), "unknown");
  EXPECT_EQ(G::NormalizeUserName("  ann "), "ann");
  EXPECT_EQ(G::NormalizeUserName("j"), "j.");
  // Blanks are trimmed before the length is judged, so " j " is a one-character name and gets its
  // period.
  EXPECT_EQ(G::NormalizeUserName(" j "), "j.");
  EXPECT_EQ(G::NormalizeUserName("\xC3\xA9"), "\xC3\xA9.");  // one character, two bytes
  // The name depends on the account that runs the test, so only its presence can be checked.
  EXPECT_FALSE(G::GetUserName(true).empty());
  EXPECT_FALSE(G::GetUserName(false).empty());
}

TEST(GlobalThings, WholeWordWrappersTakeTheirCaseFlag) {
  // Positions count from 1 and 0 means not found: "index" and its line break take six places, so
  // "Images" starts at 7. The flag set to true makes letter case count.
  EXPECT_EQ(G::FindWholeWord("index\nImages\n", "images", true), 0);
  EXPECT_EQ(G::FindWholeWord("index\nImages\n", "images", false), 7);
  EXPECT_EQ(G::FindWholeWordForLinks("a.htm b.htm", "B.htm", false), 7);
  EXPECT_EQ(G::FindWholeWordForLinks("a.htm b.htm", "B.htm", true), 0);
}

TEST(GlobalThings, ThisFileOKComparesExtensions) {
  struct Case { const char* path; bool want; };
  const Case cases[] = {
      {"/site/index.htm", true},
      {"/site/index.html", true},        // ".html" is a row of its own
      {"/site/PHOTO.JPG", true},         // letter case ignored
      {"/site/a.b.c.htm", true},
      {"/site/data.json", false},        // ".js" is not a prefix match
      {"/site/index.html~", false},
      {"/site/page.htm.bak", false},
      {"/site/script.php3", true},       // ".php" takes its family, as FileKinds says
      {"/site/page.PHP5", true},
      {"/site/default.aspx", true},      // ".asp" takes .aspx
      {"/site/page.phtml", false},       // no kind of the list
      {"/site/page.jsp.bak", false},
      {"/site/htm", false},              // no extension at all
      {"/site/README", false},
      {"/site/trailing.", false},
      {"", false},                       // no file
  };
  for (const auto& c : cases) EXPECT_EQ(G::ThisFileOK(c.path, kDefaultRows), c.want) << c.path;

  // The relation goes one way: a ".htm" row takes "index.html", but a ".html" row does not take
  // "index.htm".
  EXPECT_TRUE(G::ThisFileOK("/site/index.html", {".htm"}));
  EXPECT_FALSE(G::ThisFileOK("/site/index.htm", {".html"}));
  EXPECT_TRUE(G::ThisFileOK("/site/old.php3", {".php3"}));  // a row of its own still works
  // Only the short row stands for the family; ".php3" takes no other member of it.
  EXPECT_FALSE(G::ThisFileOK("/site/old.php4", {".php3"}));
  EXPECT_TRUE(G::ThisFileOK("/site/page.htm.bak", {".bak"}));
  EXPECT_TRUE(G::ThisFileOK("/site/a.tar.gz", {".tar.gz"}));  // a two-field row
  EXPECT_TRUE(G::ThisFileOK("/site/a.css", {"css"}));         // a row without its period
  EXPECT_FALSE(G::ThisFileOK("/site/index.htm", {}));

  // A name without a period has no extension, so neither a row equal to its last word nor an empty
  // row may admit it.
  EXPECT_FALSE(G::ThisFileNameOK("Trimora Preferences", {".htm", "Preferences", ""}));
  EXPECT_FALSE(G::ThisFileNameOK("trimora preferences", kDefaultRows));
  EXPECT_TRUE(G::ThisFileNameOK("index.htm", kDefaultRows));
}

TEST(GlobalThings, ReplaceSpecialCharacters) {
  // Each special character becomes one "x" and the length stays: " (" turns into "xx", and so does
  // ").".
  EXPECT_EQ(G::ReplaceSpecialCharacters("My Site (2).old"), "MyxSitexx2xxold");
  EXPECT_EQ(G::ReplaceSpecialCharacters("R&D"), "R&D");
  EXPECT_EQ(G::ReplaceSpecialCharacters("%/\\:; ._-@~#*?'+!()[]{}|$<>=^`,\""),
            std::string(32, 'x'));
  // Control characters and the bytes of non-ASCII letters pass through unchanged.
  EXPECT_EQ(G::ReplaceSpecialCharacters("a\tb\n\xC3\xA9"), "a\tb\n\xC3\xA9");
}

}  // namespace trimora
