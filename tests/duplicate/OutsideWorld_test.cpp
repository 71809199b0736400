// Where the outside world fails or differs, a synchronize job never loses
// the duplicate: a web folder that cannot be read leaves its counterpart
// as it is, and on a disk that ignores letter case a file renamed for case
// keeps its copy.

#include <gtest/gtest.h>

#include <algorithm>

#include "duplicate/DupFixture.h"
#include "platform/Folders.h"
#include "support/CaseFreeDisk.h"
#include "support/ListingFaults.h"

namespace trimora::testing {

namespace {

std::size_t count(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.rfind(prefix, 0) == 0;
  }));
}

}  // namespace

class OutsideWorld : public DupTree {
 protected:
  std::string dup() const { return output + webName + "/"; }
  ListingFaults faults;
};

TEST_F(OutsideWorld, AFolderThatCannotBeReadKeepsItsCopyAndIsNamedOnce) {
  for (const char* f : {"index.html", "gone.html", "private/a.html", "private/b.pdf",
                        "private/deep/c.html", "news/x.html", "news/y.txt"})
    file(web + f);
  ASSERT_EQ(runJob(DuplicateMode::Duplicate).outcome, DuplicateOutcome::Finished);
  ASSERT_EQ(::unlink((web + "gone.html").c_str()), 0);
  // Another user's folder, and a folder of which one item cannot be
  // examined: neither says what the duplicate may keep.
  faults.fail(web + "private/", EACCES);
  faults.fail(web + "news/y.txt", EIO);

  ScriptedDialogs dialogs{DialogButton::Cancel};
  runJob(DuplicateMode::Synchronize, paths(), dialogs);
  for (const char* f : {"private/a.html", "private/b.pdf", "private/deep/c.html", "news/x.html",
                        "news/y.txt"})
    EXPECT_TRUE(exists(dup() + f)) << f;
  EXPECT_FALSE(exists(dup() + "gone.html")) << "what can be read is still brought in step";
  const auto lines = observer->lines();
  EXPECT_EQ(count(lines, "Could not read folder Sites/shop/private/: Permission denied"), 1u)
      << observer->log;
  EXPECT_EQ(count(lines, "Could not read folder Sites/shop/news/: Input/output error"), 1u);
  EXPECT_EQ(count(lines, "Deleted orphaned file Rerozovar Output/shop/gone.html"), 1u);
  EXPECT_EQ(count(lines, "Deleted orphaned") , 1u) << observer->log;

  // The whole web folder unreadable: nothing at all is deleted.
  faults.clear();
  faults.fail(web, EIO);
  ASSERT_EQ(::unlink((web + "index.html").c_str()), 0);
  runJob(DuplicateMode::Synchronize, paths(), dialogs);
  EXPECT_TRUE(exists(dup() + "index.html"));
  EXPECT_TRUE(exists(dup() + "private/deep/c.html"));
  EXPECT_EQ(count(observer->lines(), "Could not read folder Sites/shop/: Input/output error"), 1u);
  EXPECT_EQ(count(observer->lines(), "Deleted"), 0u) << observer->log;

  // Readable again: the next job brings the duplicate in step.
  faults.clear();
  runJob(DuplicateMode::Synchronize, paths(), dialogs);
  EXPECT_FALSE(exists(dup() + "index.html"));
  EXPECT_TRUE(exists(dup() + "private/deep/c.html"));
}

// A folder of the duplicate that cannot be read says nothing of which
// copies are missing: its optimized copies stay, and it is named once.
TEST_F(OutsideWorld, ADuplicateFolderThatCannotBeReadKeepsItsOptimizedCopies) {
  for (const char* f : {"index.html", "private/a.html", "private/b.pdf"}) file(web + f);
  ASSERT_EQ(runJob(DuplicateMode::Duplicate).outcome, DuplicateOutcome::Finished);
  file(dup() + "private/a.html", "optimized");
  file(web + "private/a.html", "changed", kOld + 60);  // left for an optimize run
  file(web + "news.html");                             // new: copied
  faults.fail(dup() + "private/", EACCES);

  ScriptedDialogs dialogs{DialogButton::Cancel, DialogButton::Cancel};  // not optimized now
  runJob(DuplicateMode::Synchronize, paths(), dialogs);
  EXPECT_EQ(read(dup() + "private/a.html"), "optimized");
  EXPECT_EQ(read(dup() + "private/b.pdf"), "x");
  EXPECT_TRUE(exists(dup() + "news.html")) << "the rest is brought in step";
  const auto lines = observer->lines();
  EXPECT_EQ(count(lines, "Could not read folder Rerozovar Output/shop/private/: Permission denied"), 1u)
      << observer->log;
  EXPECT_EQ(count(lines, "File to be optimized yet - Sites/shop/private/"), 0u) << observer->log;

  // Readable again: the changed page is left for the optimize run.
  faults.clear();
  runJob(DuplicateMode::Synchronize, paths(), dialogs);
  EXPECT_EQ(read(dup() + "private/a.html"), "optimized");
  EXPECT_EQ(count(observer->lines(), "File to be optimized yet - Sites/shop/private/a.html"), 1u)
      << observer->log;
}

TEST_F(OutsideWorld, ACaseOnlyRenameOnADiskThatIgnoresCaseKeepsTheCopy) {
  // The output folder on a FAT disk; the web folder where it is.
  output = root + "stick/Rerozovar Output/";
  folder(root + "stick");
  CaseFreeDisk disk(root + "fat.img", root + "stick");
  if (!disk.why().empty()) GTEST_SKIP() << disk.why();
  folder(output);
  // FAT keeps times in steps of two seconds: even seconds copy exactly.
  file(web + "Page.html", "<p>page</p>", kOld);
  file(web + "Notes.txt", "notes", kOld);
  file(web + "Images/Logo.gif", "gif", kOld);
  ASSERT_EQ(runJob(DuplicateMode::Duplicate).outcome, DuplicateOutcome::Finished);
  ASSERT_EQ(read(dup() + "Page.html"), "<p>page</p>");

  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"Page.html", "page.html"}, {"Notes.txt", "notes.txt"}, {"Images", "images"}})
    ASSERT_EQ(::rename((web + from).c_str(), (web + to).c_str()), 0);
  ScriptedDialogs dialogs{DialogButton::Cancel, DialogButton::Cancel};
  runJob(DuplicateMode::Synchronize, paths(), dialogs);

  // Every copy is still there, under the web folder's new names.
  std::vector<std::string> names;
  ASSERT_TRUE(platform::listDirectory(dup(), names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"images", "notes.txt", "page.html"})) << observer->log;
  EXPECT_EQ(read(dup() + "page.html"), "<p>page</p>");
  EXPECT_EQ(read(dup() + "notes.txt"), "notes");
  EXPECT_EQ(read(dup() + "images/Logo.gif"), "gif");
  const auto lines = observer->lines();
  EXPECT_EQ(count(lines, "File to be optimized yet - Sites/shop/page.html"), 1u) << observer->log;
  EXPECT_EQ(count(lines, "Replaced file Rerozovar Output/shop/notes.txt"), 1u);
  EXPECT_EQ(count(lines, "Renamed folder 'Images' in Rerozovar Output/shop to 'images'."), 1u);
  EXPECT_EQ(count(lines, "Deleted"), 0u);

  // And the next job finds nothing to do but the page left for a run.
  runJob(DuplicateMode::Synchronize, paths(), dialogs);
  EXPECT_EQ(count(observer->lines(), "Deleted"), 0u) << observer->log;
  EXPECT_EQ(read(dup() + "notes.txt"), "notes");
}

}  // namespace trimora::testing
