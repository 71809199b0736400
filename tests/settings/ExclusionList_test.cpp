/*
 * Checks how names and paths are matched against the excluded entries, and how entries are added
 * and removed. The ExcludedFolders setting holds one entry on each line, and the rows are the
 * displayed form of the same list, so an edit has to change both alike. Adding looks at real files
 * and folders, for which a fixture builds a temporary tree. Answers to questions are queued in the
 * scripted dialogs before the call that asks. In these questions the Action button is the one that
 * backs out, and Cancel is the one that goes ahead.
 */
#include "settings/ExclusionList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/AppState.h"
#include "app/ScriptedDialogs.h"
#include "settings/Settings.h"

namespace trimora {
namespace {
namespace fs = std::filesystem;

TEST(ExclusionList, ComparesWholeLines) {
  // The list mixes line ends and has blanks around "blog". In "old!@{1!@}" the marks "!@{" and
  // "!@}" stand for square brackets, so the entry matches the name "old[1]".
  const std::string list = "old-index.html\nold images\nold!@{1!@}\r\nPhotos\r blog \t\n";
  EXPECT_TRUE(ExclusionList::listHolds(list, "old-index.html", true));
  // "index.html" is only the end of a line, and "old" below only the start of several. Neither is
  // a whole line, so neither counts.
  EXPECT_FALSE(ExclusionList::listHolds(list, "index.html", true));
  EXPECT_FALSE(ExclusionList::listHolds(list, "old", true));
  EXPECT_TRUE(ExclusionList::listHolds(list, "old[1]", true));
  EXPECT_FALSE(ExclusionList::listHolds(list, "photos", true));
  EXPECT_TRUE(ExclusionList::listHolds(list, "photos", false));
  EXPECT_TRUE(ExclusionList::listHolds(list, "blog", true));  // blanks at the ends do not count
  EXPECT_TRUE(ExclusionList::listHolds(list, " Photos", true));
  // The text after the last line end is an empty piece, and an empty or blank name must not match
  // it.
  EXPECT_FALSE(ExclusionList::listHolds(list, "", false));
  EXPECT_FALSE(ExclusionList::listHolds(list, "  ", false));
}

TEST(ExclusionList, AFileIsExcludedByItsPathBelowTheWebFolder) {
  Settings s = Settings::defaults();
  s.set("ExcludedFolders", std::string("images\nold[1]\nblog.html\nold-index.html\n"));
  s.set("CaseSensitive", true);
  struct Case {
    // The path is relative to the web folder, nested is the NestedFolders setting for the case,
    // and want is the expected answer.
    const char* relPath;
    bool nested;
    bool want;
  };
  // With NestedFolders on, the search covers five folders, counting the file's own folder as the
  // first. In "images/b/c/d/e/f.html" the folders e, d, c, b and images make five, so it is
  // excluded. One folder more puts images out of reach. With the setting off, only the file's name
  // and its own folder are compared.
  const Case cases[] = {
      {"images/icons/logo.png", true, true},    // found two folders up
      {"images/icons/logo.png", false, false},  // only "icons" examined
      {"images/logo.png", false, true},
      {"index.html", true, false},  // the old whole-word search took it for "old-index.html"
      {"old-index.html", true, true},
      {"news/blog.html", false, true},           // the file's own name
      {"images/a/b/c/d/e/f.html", true, false},  // six folders up: too far
      {"images/b/c/d/e/f.html", true, true},
      {"old[1]/x.htm", true, true},
      {"Images/logo.png", true, false},  // letter case counts when asked
      {"logo.png", true, false},
  };
  for (const auto& c : cases) {
    s.set("NestedFolders", c.nested);
    EXPECT_EQ(ExclusionList::excludes(s, c.relPath, ExclusionList::ExcludedFor::Optimizing),
              c.want)
        << c.relPath;
  }
  // ApplyOnlyToOptimizing lifts the list for the checkers only.
  s.set("ApplyOnlyToOptimizing", true);
  EXPECT_TRUE(ExclusionList::excludes(s, "images/logo.png", ExclusionList::ExcludedFor::Optimizing));
  EXPECT_FALSE(ExclusionList::excludes(s, "images/logo.png", ExclusionList::ExcludedFor::Checking));
}

// "blog" is not excluded by the line "blog.html", nor "site" by "old-site". "OLD-SITE" matches
// because CaseSensitive is off.
TEST(ExclusionList, AWebFolderIsExcludedOnlyByItsOwnLine) {
  Settings s = Settings::defaults();
  s.set("ExcludedFolders", std::string("blog.html\nold-site\n"));
  s.set("CaseSensitive", false);
  EXPECT_FALSE(ExclusionList::excludesWebFolder(s, "blog"));
  EXPECT_FALSE(ExclusionList::excludesWebFolder(s, "site"));
  EXPECT_TRUE(ExclusionList::excludesWebFolder(s, "OLD-SITE"));
}

// Gives each test a new folder tree on disk, two web folders in it, default settings and an empty
// list of rows.
class ExclusionListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/trimora-exclusion-XXXXXX";
    // mkdtemp writes the final name over the X's, so tmpl has to be a writable array and not a
    // pointer to a literal.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    // The canonical path has its symbolic links resolved. Where /tmp is itself a link, paths would
    // otherwise differ in spelling for the same folder.
    root = fs::canonical(tmpl).string();
    site = root + "/site";
    // The names are chosen to mislead a comparison of plain text: "/site-old" begins like "/site",
    // and "My images" contains the word "images".
    for (const char* d : {"/site/images", "/site/old", "/My images", "/site-old/images"})
      fs::create_directories(root + d);
    for (const char* f : {"/site/a.htm", "/site/photo.psd", "/site/archive.tar.gz", "/site/README"})
      std::ofstream(root + f) << "x";
    webFolders = {site, root + "/My images"};
  }
  void TearDown() override { fs::remove_all(root); }

  // A slash after the name marks a folder, so one comparison covers both the name and the kind of
  // each row.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.name + (r.isFolder ? "/" : ""));
    return out;
  }

  std::string root, site;
  std::vector<std::string> webFolders;
  Settings s = Settings::defaults();
  std::vector<ExcludedItem> rows;
  ScriptedDialogs dialogs;
};

TEST_F(ExclusionListTest, AddingFiles) {
  // Listed extension: no question. Missing files and folders are passed over.
  const std::vector<std::string> first = {site + "/a.htm", site + "/gone.htm", site + "/images"};
  // The result is the number of files added. Of the three paths only "a.htm" counts.
  EXPECT_EQ(ExclusionList::addFiles(s, rows, first, dialogs), 1);
  EXPECT_EQ(s.getText("ExcludedFolders"), "a.htm\n");
  EXPECT_TRUE(dialogs.shown().empty());

  // One question for each refused file, in the chooser's order.
  dialogs.answer(DialogButton::Action);  // "Cancel": left out
  dialogs.answer(DialogButton::Cancel);  // "Add File"
  dialogs.answer(DialogButton::Cancel);
  const std::vector<std::string> more = {site + "/photo.psd", site + "/archive.tar.gz",
                                         site + "/README"};
  // The queued answers are used in order: photo.psd is left out, the other two are added, which
  // makes 2.
  EXPECT_EQ(ExclusionList::addFiles(s, rows, more, dialogs), 2);
  const auto shown = dialogs.shown();
  // Stops the test here if a question is lacking, since the lines below index the first three.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].message,
            "The file \"photo.psd\" has already been excluded because its extension \".psd\" is "
            "not included in the File Extensions List.\nDo you want to add it anyway?");
  EXPECT_EQ(shown[0].actionCaption, "Cancel");
  EXPECT_EQ(shown[0].cancelCaption, "Add File");
  // Only the last extension counts, so "archive.tar.gz" is asked about as ".gz". A name without a
  // dot, such as README, is shown as ".".
  EXPECT_NE(shown[1].message.find("its extension \".gz\" is"), std::string::npos);
  EXPECT_NE(shown[2].message.find("its extension \".\" is"), std::string::npos);
  EXPECT_EQ(s.getText("ExcludedFolders"), "a.htm\narchive.tar.gz\nREADME\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"a.htm", "archive.tar.gz", "README"}));
}

TEST_F(ExclusionListTest, AddingAFolderIsDecidedOnPaths) {
  using R = ExclusionList::FolderResult;
  // A folder inside the web folder, named like a word of another web
  // folder's name: added, no question.
  EXPECT_EQ(ExclusionList::addFolder(s, rows, site + "/images", site, webFolders, dialogs), R::Added);
  EXPECT_TRUE(dialogs.shown().empty());

  // The web folder itself, and another web folder, are refused.
  EXPECT_EQ(ExclusionList::addFolder(s, rows, site + "/", site, webFolders, dialogs),
            R::IsAWebFolder);
  // The path was given with a slash at its end, yet the message names the folder without it.
  EXPECT_EQ(dialogs.lastMessage(), "You cannot exclude your entire web folder 'site'.");
  EXPECT_EQ(dialogs.shown().back().icon, 1);
  EXPECT_EQ(ExclusionList::addFolder(s, rows, root + "/My images", site, webFolders, dialogs),
            R::IsAWebFolder);
  EXPECT_EQ(dialogs.lastMessage(), "You cannot exclude your entire web folder 'My images'.");

  // Outside the web folder, although its path holds the web folder's name:
  // the question; "Cancel" adds nothing, "Continue" adds it.
  dialogs.answer(DialogButton::Action);
  // "/site-old" begins with the text "/site" but is no part of that folder. The queued Action
  // answer is "Cancel", so the folder is declined and the list stays as it was.
  EXPECT_EQ(ExclusionList::addFolder(s, rows, root + "/site-old/images", site, webFolders, dialogs),
            R::Declined);
  EXPECT_EQ(dialogs.lastMessage(), ExclusionList::kNotInWebFolderQuestion);
  dialogs.answer(DialogButton::Cancel);
  EXPECT_EQ(ExclusionList::addFolder(s, rows, root + "/site-old", site, webFolders, dialogs),
            R::Added);
  // The path exists but is a file, which is turned down without a question.
  EXPECT_EQ(ExclusionList::addFolder(s, rows, site + "/a.htm", site, webFolders, dialogs),
            R::NotAFolder);

  // Only the last part of the path is stored, so "/site-old" becomes the line "site-old". The
  // refused and declined folders left no line.
  EXPECT_EQ(s.getText("ExcludedFolders"), "images\nsite-old\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"images/", "site-old/"}));
  // No queued answer is left over, so the two questions were really asked.
  EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST_F(ExclusionListTest, RemovingRowsTakesTheirOwnLines) {
  struct Case {
    std::string text;
    // Row numbers from zero, as they stand before anything is removed. With {1, 3} on a to e, rows
    // b and d must go, although removing b moves d up to place 2.
    std::vector<std::size_t> selected;
    std::string left;
  } cases[] = {
      {"ab.htm\nc.htm\nb.htm\n", {2}, "ab.htm\nc.htm\n"},
      {"Page.htm\npage.htm\n", {1}, "Page.htm\n"},
      {"a\nb\nc\nd\ne\n", {1, 3}, "a\nc\ne\n"},
      {"x\nx\n", {0}, "x\n"},
      {"a\r\nb\r\n", {0}, "b\r\n"},
  };
  // The cases guard against taking the wrong line: "b.htm" is also the end of "ab.htm", "page.htm"
  // differs from "Page.htm" only in case, one of two equal lines must survive, and "\r\n" line
  // ends must be kept.
  for (const Case& c : cases) {
    s.set("ExcludedFolders", c.text);
    rows = excludedItems(c.text);
    ExclusionList::removeRows(s, rows, c.selected);
    EXPECT_EQ(s.getText("ExcludedFolders"), c.left) << c.text;
    std::vector<std::string> expected;
    // The rows are compared with those read anew from the remaining text, which shows that the
    // list and the setting still agree.
    for (const auto& r : excludedItems(c.left)) expected.push_back(r.name + (r.isFolder ? "/" : ""));
    EXPECT_EQ(names(), expected) << c.text;
  }
  // A row whose line is not in the text: only the row goes.
  s.set("ExcludedFolders", std::string("a\n"));
  rows = {{"a", true}, {"zz", true}};
  const std::size_t second[] = {1};
  ExclusionList::removeRows(s, rows, second);
  EXPECT_EQ(s.getText("ExcludedFolders"), "a\n");
  EXPECT_EQ(rows.size(), 1u);
}

TEST_F(ExclusionListTest, ANameIsNeverJoinedToAnUnendedLastLine) {
  // A one-character last entry without its line end stays its own line.
  s.set("ExcludedFolders", std::string("old\nx"));
  // The missing line end has to be written before the new name. Otherwise "x" and "new" would
  // merge into the single entry "xnew".
  ExclusionList::append(s, rows, "new", true);
  EXPECT_EQ(s.getText("ExcludedFolders"), "old\nx\nnew\n");
  EXPECT_EQ(excludedItems(s.getText("ExcludedFolders")).size(), 3u);
}

TEST_F(ExclusionListTest, HiddenFilesQuestionAndCopies) {
  AppState app;
  ExclusionList::syncCopies(s, app);
  // CopyHiddenFiles is the opposite of the NotCopyInvisibleFiles setting, while notOptimize_Files
  // has the same sense as its setting.
  EXPECT_FALSE(app.CopyHiddenFiles);
  EXPECT_TRUE(app.notOptimize_Files);

  // The user unticks the box: "No" ticks it again, "Yes" lets hidden files in.
  s.set("NotCopyInvisibleFiles", false);
  dialogs.answer(DialogButton::Action);
  // The setting already holds the new value when the action runs, so "No" has to set it back to
  // true. The first flag tells that the window is visible, the second that Cancel is restoring the
  // old values.
  ExclusionList::NotCopyInvisibleFiles_Action(s, app, true, false, dialogs);
  EXPECT_EQ(dialogs.lastMessage(), "Are you sure you want to do this?");
  EXPECT_EQ(dialogs.shown().back().actionCaption, "No");
  EXPECT_EQ(dialogs.shown().back().cancelCaption, "Yes");
  EXPECT_TRUE(s.getBool("NotCopyInvisibleFiles"));
  EXPECT_FALSE(app.CopyHiddenFiles);

  s.set("NotCopyInvisibleFiles", false);
  dialogs.answer(DialogButton::Cancel);
  ExclusionList::NotCopyInvisibleFiles_Action(s, app, true, false, dialogs);
  EXPECT_FALSE(s.getBool("NotCopyInvisibleFiles"));
  EXPECT_TRUE(app.CopyHiddenFiles);

  // Hidden window or Cancel restoring: no question.
  const std::size_t asked = dialogs.count();
  // Set to the wrong value on purpose: the last check then shows that the copy is brought up to
  // date even when no question is asked.
  app.CopyHiddenFiles = false;
  ExclusionList::NotCopyInvisibleFiles_Action(s, app, true, true, dialogs);
  ExclusionList::NotCopyInvisibleFiles_Action(s, app, false, false, dialogs);
  EXPECT_EQ(dialogs.count(), asked);
  EXPECT_TRUE(app.CopyHiddenFiles);

  // This action asks nothing and just carries the setting over to the application's copy.
  s.set("NotOptimizeSpecialFiles", false);
  ExclusionList::NotOptimizeSpecialFiles_Action(s, app);
  EXPECT_FALSE(app.notOptimize_Files);
}

}  // namespace
}  // namespace trimora
