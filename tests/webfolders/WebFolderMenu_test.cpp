/*
 * Tests a list of labelled folders with one current row, from its stored text to rows and back
 * again. fromStored parses the paths text and the index text, with a predicate deciding which
 * paths resolve; storedPaths and storedIndex write the same two values. Adding, removing and
 * sorting move rows about, so the tests follow the current row by its path and not only by its
 * number.
 */
#include "webfolders/WebFolderMenu.h"

#include <gtest/gtest.h>

#include "app/PrefFileItem.h"

namespace trimora::webfolders {

namespace {
std::vector<std::string> texts(const WebFolderMenu& m) {
  std::vector<std::string> out;
  for (const auto& r : m.rows()) out.push_back(r.text());
  return out;
}
// Only paths under /t/ "resolve", so the tests need no disk.
bool underT(const std::string& p) { return p.rfind("/t/", 0) == 0; }
}  // namespace

TEST(WebFolderMenu, FillsFromStoredForms) {
  struct Case {
    const char* stored;
    const char* index;
    std::vector<std::string> rows;
    int current;
  };
  const std::string err(kErrorRow);
  // Tabs end the entries, and "   |   " parts label from path. In the sixth case "x" has neither a
  // separator nor a path and gives no row, while index 7 is out of range for two rows and falls
  // back to 0. An index of "-1", "" or "x1" also gives 0 as long as there is a row; with no rows
  // the current index is -1.
  const Case cases[] = {
      {"A   |   /t/a/\tB   |   /t/b/\t", "1", {"A   |   /t/a/", "B   |   /t/b/"}, 1},
      {"a --> /t/a", "", {"a   |   /t/a/"}, 0},               // older separator, "/" added
      {"/t/site\t", "-1", {"site   |   /t/site/"}, 0},         // bare path
      {"/gone/site\t", "0", {err}, 0},                          // bare path that does not resolve
      {err.c_str(), "", {err}, 0},                              // a stored error row stays one
      {"A   |   /t/a/\tx\tB   |   /t/b/\t", "7", {"A   |   /t/a/", "B   |   /t/b/"}, 0},
      {"", "", {}, -1},
      {"A   |   /t/a/\t", "x1", {"A   |   /t/a/"}, 0},
  };
  for (const auto& c : cases) {
    const WebFolderMenu m = WebFolderMenu::fromStored(c.stored, c.index, underT);
    EXPECT_EQ(texts(m), c.rows) << c.stored;
    EXPECT_EQ(m.current(), c.current) << c.stored;
  }
  const WebFolderMenu m = WebFolderMenu::fromStored("A   |   /t/a/\tB   |   /t/b/\t", "1", underT);
  ASSERT_NE(m.currentRow(), nullptr);
  EXPECT_EQ(m.currentRow()->path, "/t/b/");
  EXPECT_EQ(m.currentRow()->folderName(), "b");
}

TEST(WebFolderMenu, StoredFormRoundTripsThroughThePreferencesText) {
  WebFolderMenu m;
  m.add("/t/x[1]/site");  // a bracket must not cut the section short
  m.add("/t/b/");
  // Row 1 is chosen because 0 is also the fallback for an unusable index, so a lost index would go
  // unnoticed with row 0.
  m.select(1);
  PrefFileItem prefs;
  prefs.writeItemString(kPathsSection, kPathsKey, m.storedPaths());
  prefs.writeItemString(kPathsSection, kIndexKey, m.storedIndex());
  // A neighbouring section shows whether the bracket in the paths value spoils what is stored
  // beside it.
  prefs.writeItemString("Other", "Key", "kept");
  EXPECT_EQ(m.storedPaths(), "site   |   /t/x[1]/site/\tb   |   /t/b/\t");
  const WebFolderMenu back = WebFolderMenu::fromStored(prefs.readItem(kPathsSection, kPathsKey),
                                                       prefs.readItem(kPathsSection, kIndexKey),
                                                       underT);
  EXPECT_EQ(back.rows(), m.rows());
  EXPECT_EQ(back.current(), 1);
  EXPECT_EQ(prefs.readItem("Other", "Key"), "kept");
  WebFolderMenu none;
  EXPECT_EQ(none.storedIndex(), "-1");
}

TEST(WebFolderMenu, SortKeepsTheCurrentFolderAndEachLabelWithItsPath) {
  WebFolderMenu m = WebFolderMenu::fromStored(
      "beta   |   /t/1/\tAlpha   |   /t/2/\talpha two   |   /t/3/\t", "0", underT);
  // The current row "beta" goes from index 0 to index 2. If the index stayed at 0, the current
  // folder would silently become /t/2/.
  m.sort();
  EXPECT_EQ(texts(m), (std::vector<std::string>{"Alpha   |   /t/2/", "alpha two   |   /t/3/",
                                                "beta   |   /t/1/"}));
  EXPECT_EQ(m.currentRow()->path, "/t/1/");
}

TEST(WebFolderMenu, AddRemoveLabelAndLookups) {
  WebFolderMenu m;
  EXPECT_EQ(m.add("/t/shop"), 0);
  EXPECT_EQ(m.add("/t/blog/"), 1);
  // Paths are compared with their closing slash in place, so "/t/shop" added earlier equals
  // "/t/shop/". The duplicate returns -1 and adds no row.
  EXPECT_EQ(m.add("/t/shop/"), -1);  // already there
  EXPECT_EQ(m.indexOfPath("/t/blog"), 1);
  EXPECT_EQ(m.indexOfPath("/t/Blog/"), -1);
  EXPECT_EQ(m.folderNames(), (std::vector<std::string>{"shop", "blog"}));

  // A bar or a tab would be read as a separator in the stored text, so setLabel keeps the old
  // label.
  m.setLabel(0, "My|Shop");  // refused
  m.setLabel(0, "My\tShop");
  EXPECT_EQ(m.row(0).label, "shop");
  m.setLabel(0, "My Shop");
  EXPECT_EQ(m.row(0).text(), "My Shop   |   /t/shop/");
  // The folder name comes from the path, so a new label leaves it alone.
  EXPECT_EQ(m.row(0).folderName(), "shop");

  m.select(1);
  // Row 1 is current and row 0 goes, so the current index must drop to 0 to stay on /t/blog/.
  m.remove(0);  // the current row stays current
  EXPECT_EQ(m.currentRow()->path, "/t/blog/");
  m.add("/t/x/");
  m.remove(0);  // the current row goes: row 0 becomes current
  EXPECT_EQ(m.current(), 0);
  EXPECT_EQ(m.currentRow()->path, "/t/x/");
  m.remove(0);
  EXPECT_EQ(m.current(), -1);

  // Where setLabel refuses the separators, labelFor turns them into blanks.
  EXPECT_EQ(labelFor("a|b\tc"), "a b c");
  EXPECT_FALSE(LabelOK(""));
  EXPECT_FALSE(LabelOK("a\x01"));
  EXPECT_TRUE(LabelOK("Shop 2!"));
}

}  // namespace trimora::webfolders
