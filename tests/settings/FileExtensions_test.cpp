/*
 * Checks the list of file extensions: its stored form, loading it from the preferences text,
 * removing rows and restoring the defaults. The rows are kept in the preferences as one line of
 * text separated by tabs. Restoring depends on a flag that the caller keeps, so that the question
 * is put once in a run. The scripted dialogs hand out the prepared answers and record what was
 * shown.
 */
#include "settings/FileExtensions.h"

#include <gtest/gtest.h>

#include "app/PrefFileItem.h"
#include "settings/ScriptedDialogs.h"

namespace trimora {
namespace {

using testing::ScriptedDialogs;
using Rows = std::vector<std::string>;

// Puts the header line before the body, so a test only has to write the sections it needs.
PrefFileItem prefsWith(std::string_view body) {
  PrefFileItem p;
  p.PrefText = std::string(PrefFileItem::kHeader) + "\n" + std::string(body);
  return p;
}

TEST(FileExtensions, DefaultsAndStoredForm) {
  Rows d = FileExtensions::defaults();
  // The rows at 0 to 7, from ".htm" to ".stml", are the eight that remove() protects, so their
  // places matter as well as the total.
  ASSERT_EQ(d.size(), 28u);
  EXPECT_EQ(d[0], ".htm");
  EXPECT_EQ(d[7], ".stml");
  EXPECT_EQ(d[8], ".php");
  EXPECT_EQ(d[27], ".png");
  const std::string joined = FileExtensions::join(d);
  EXPECT_EQ(joined.substr(0, 11), ".htm\t.html\t");
  // Tabs stand only between rows. One at the end would add an empty piece to the stored text.
  EXPECT_EQ(joined.substr(joined.size() - 5), "\t.png");
  EXPECT_EQ(FileExtensions::parse(joined), d);
  EXPECT_EQ(FileExtensions::join({}), "");
}

TEST(FileExtensions, Loading) {
  // Without a stored list the result is an empty optional, not a list with no rows.
  EXPECT_FALSE(FileExtensions::load(prefsWith("")));
  // The empty piece between the two tabs and the entry ".x" are dropped.
  EXPECT_EQ(*FileExtensions::load(
                prefsWith(" \n[File Extensions]\nUser Defined Suffixes=.htm\t\t.x\t.html\n")),
            (Rows{".htm", ".html"}));
  // Empty under the current section: the older sections, in order.
  EXPECT_EQ(*FileExtensions::load(prefsWith(" \n[File Extensions]\nUser Defined Suffixes=\n"
                                            " \n[Allowed Extensions]\nUser Defined Suffixes=.bb\n"
                                            " \n[Allowed Suffixes]\nUser Defined Suffixes=.aa\n")),
            (Rows{".aa"}));
  // The oldest choice is used when no other section has rows. In the case above, ".aa" from
  // [Allowed Suffixes] wins although [Allowed Extensions] comes first in the text.
  EXPECT_EQ(*FileExtensions::load(
                prefsWith(" \n[Allowed Extensions]\nUser Defined Suffixes=.bb\n")),
            (Rows{".bb"}));
  // A lone dot and an empty piece leave no row, which counts as nothing stored.
  EXPECT_FALSE(FileExtensions::load(prefsWith(" \n[File Extensions]\nUser Defined Suffixes=.\t\n")));
}

TEST(FileExtensions, StoredRowsLoadAsTheyWere) {
  // Rows of the PHP family stay where the user kept them, and nothing
  // else moves for them.
  EXPECT_EQ(FileExtensions::parse(".htm\t.PHP3\t.php4\t.php\t.php5\t.js\t.x.php4.y"),
            (Rows{".htm", ".PHP3", ".php4", ".php", ".php5", ".js", ".x.php4.y"}));
  EXPECT_EQ(FileExtensions::parse(".php3"), Rows{".php3"});
}

TEST(FileExtensions, TheFirstEightRowsCannotBeRemoved) {
  ScriptedDialogs dialogs;
  Rows rows = FileExtensions::defaults();
  EXPECT_FALSE(FileExtensions::remove(rows, 3, dialogs));
  EXPECT_EQ(rows.size(), 28u);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].message, "You may not remove any of the first eight file extensions.");
  EXPECT_EQ(dialogs.shown[0].explanation,
            "Instead you may check the checkbox \"Optimize only JPEG and PNG images\" under the "
            "Miscellaneous Tab in Preferences.");
  EXPECT_EQ(dialogs.shown[0].icon, 1);
  EXPECT_EQ(dialogs.shown[0].actionCaption, "OK");

  // Row 8 is the first that may go. ".php" is removed and ".js" moves up into its place.
  EXPECT_TRUE(FileExtensions::remove(rows, 8, dialogs));
  EXPECT_EQ(rows[8], ".js");
  EXPECT_EQ(rows.size(), 27u);
  // A row number past the end is refused without a message, so the count of dialogs stays at 1.
  EXPECT_FALSE(FileExtensions::remove(rows, 99, dialogs));
  EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST(FileExtensions, UpToDateTest) {
  Rows d = FileExtensions::defaults();
  Rows upper = d;
  // toupper is only defined for values of unsigned char, hence the cast before the call.
  for (auto& r : upper)
    for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Neither the order nor the letter case of the rows decides whether the list is complete.
  std::reverse(upper.begin(), upper.end());
  EXPECT_TRUE(FileExtensions::isUpToDate(upper));
  // ".jpeg" does not stand in for ".jpe": files "a.jpe" would be refused.
  Rows noJpe = d;
  noJpe[24] = ".other";
  EXPECT_FALSE(FileExtensions::isUpToDate(noJpe));
  Rows twice = d;
  // The list still has 28 rows, but ".jpeg" is there twice and ".jpe" is gone, so counting rows is
  // not enough.
  twice[24] = ".jpeg";
  EXPECT_FALSE(FileExtensions::isUpToDate(twice));
  Rows extra = d;
  extra.push_back(".x");
  EXPECT_FALSE(FileExtensions::isUpToDate(extra));
}

TEST(FileExtensions, SetDefaultsAsksOncePerRun) {
  ScriptedDialogs dialogs;
  // The caller keeps this flag for the whole run. The first question sets it, and the second call
  // below then returns without asking although a row is still lacking.
  bool warned = false;
  Rows rows = FileExtensions::defaults();
  rows.pop_back();
  dialogs.answers = {DialogButton::Cancel};  // "Keep My Changes"
  FileExtensions::SetDefaultFileExtensions(rows, warned, dialogs);
  EXPECT_EQ(rows.size(), 27u);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].actionCaption, "Restore Default Listing");
  EXPECT_EQ(dialogs.shown[0].cancelCaption, "Keep My Changes");
  FileExtensions::SetDefaultFileExtensions(rows, warned, dialogs);
  EXPECT_EQ(dialogs.shown.size(), 1u);

  // A new flag acts as a new run, so the question comes again for the same 27 rows.
  bool fresh = false;
  dialogs.answers = {DialogButton::Action};
  FileExtensions::SetDefaultFileExtensions(rows, fresh, dialogs);
  EXPECT_EQ(rows, FileExtensions::defaults());
}

TEST(FileExtensions, ACompleteListDoesNotUseUpTheQuestion) {
  ScriptedDialogs dialogs;
  bool warned = false;
  Rows rows = FileExtensions::defaults();
  FileExtensions::SetDefaultFileExtensions(rows, warned, dialogs);
  // The flag is set by asking, not by calling. If a complete list set it, damage later in the run
  // could no longer be repaired through this question.
  EXPECT_FALSE(warned);
  EXPECT_TRUE(dialogs.shown.empty());
  // Damaged later in the session: the restore is still offered.
  rows.erase(rows.begin() + 24);
  dialogs.answers = {DialogButton::Action};
  FileExtensions::SetDefaultFileExtensions(rows, warned, dialogs);
  EXPECT_TRUE(warned);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(rows, FileExtensions::defaults());
}

}  // namespace
}  // namespace trimora
