/*
 * Checks what happens to files and folders dropped on the program, against a small tree on disk.
 * planDrop first decides the scope, the refusals, the web folder to switch to and the items to
 * collect, and collectDrop then walks the disk to turn that plan into a list of files. The tests
 * build a DropContext, pass it to planDrop and hand the resulting plan on, so most cases check
 * both steps together. owningRow, which finds the web folder a path belongs to, is also tested
 * alone.
 */
#include "webfolders/DropCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Folders.h"

namespace trimora::webfolders {
namespace {
namespace fs = std::filesystem;

// Two web folders A and B and a folder outside both:
//   A/index.html  A/.hidden.html  A/sub/s.html  A/sub/deep/d.html  A/sub/loop -> A
//   B/b.html  B/part/p.html   other/o.html  other/x,y.html
struct DropTest : ::testing::Test {
  platform::TempFolder temp;
  // Absolute paths that end in a slash, so a file name can be appended directly.
  std::string A, B, other;
  // A failed ASSERT here skips the test body, so no test runs on a half-built tree.
  void SetUp() override {
    ASSERT_TRUE(temp.ok());
    A = temp.path() + "A/";
    B = temp.path() + "B/";
    other = temp.path() + "other/";
    for (std::string f : {A + "index.html", A + ".hidden.html", A + "sub/s.html",
                          A + "sub/deep/d.html", B + "b.html", B + "part/p.html",
                          other + "o.html", other + "x,y.html"}) {
      platform::makeDirectories(platform::parentPath(f));
      // Five bytes in each file make the expected total size a simple multiple.
      ASSERT_TRUE(platform::writeFileAtomic(f, "12345"));
    }
    // The link leads back to A, so a walk that followed it would list files again under sub/loop
    // or never end.
    fs::create_directory_symlink(A, A + "sub/loop");
  }
  // A is row 0 and current, B is row 1. Each call returns a fresh context that a test may change
  // freely.
  DropContext context(bool recursive = false, bool always = false) const {
    DropContext c;
    c.webFolderPaths = {A, B};
    c.currentWebFolderPath = A;
    c.currentWebFolderName = "A";
    c.recursive = recursive;
    c.alwaysDropRecursive = always;
    return c;
  }
  // Directory order is unspecified, so file lists are compared only after sorting. The argument is
  // a copy, which leaves the caller's list as it was.
  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(DropTest, ScopeRecursionAndCurrentFolderOfEachKindOfDrop) {
  const std::string sub = A + "sub";
  struct Case {
    const char* what;
    std::vector<std::string> dropped;
    bool recursive, always;
    DropScope scope;
    std::vector<std::string> files;
    // Row of the web folder that should become current, or nullopt when the current one stays.
    std::optional<std::size_t> switchTo;
  };
  const std::vector<Case> cases = {
      {"subfolder, Recursive and AlwaysDropRecursive off: its own files", {sub}, false, false,
       DropScope::Folder, {sub + "/s.html"}, std::nullopt},
      {"subfolder with AlwaysDropRecursive: the whole tree, the link not followed", {sub}, false, true,
       DropScope::Folder, {sub + "/s.html", sub + "/deep/d.html"}, std::nullopt},
      {"subfolder with Recursive", {sub}, true, false, DropScope::Folder,
       {sub + "/s.html", sub + "/deep/d.html"}, std::nullopt},
      {"the web folder itself: every file, whatever the boxes say", {A}, false, false,
       DropScope::WebFolder,
       {A + ".hidden.html", A + "index.html", A + "sub/s.html", A + "sub/deep/d.html"}, std::nullopt},
      {"a folder of the other web folder becomes current", {B + "part"}, false, false,
       DropScope::Folder, {B + "part/p.html"}, 1},
      {"a file from anywhere is taken in File scope", {other + "x,y.html"}, false, false,
       DropScope::File, {other + "x,y.html"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DropPlan plan = planDrop(c.dropped, context(c.recursive, c.always));
    EXPECT_EQ(plan.scope, c.scope);
    EXPECT_TRUE(plan.refusals.empty());
    // For B/part the expected row is 1, the place of B in webFolderPaths. The outside file belongs
    // to no web folder and so causes no switch.
    EXPECT_EQ(plan.switchToRow, c.switchTo);
    EXPECT_EQ(sorted(collectDrop(plan).files), sorted(c.files));
  }
}

TEST_F(DropTest, FolderOutsideEveryWebFolderIsRefusedAndTheRestCollected) {
  // The folder outside is refused without spoiling the drop: the file beside it is still
  // collected, and it alone sets the scope to File.
  const DropPlan plan = planDrop({other, A + "index.html"}, context());
  ASSERT_EQ(plan.refusals.size(), 1u);
  EXPECT_EQ(plan.refusals[0],
            "You can only drag a web folder or subfolders that belong to any of your web folders "
            "currently present in the web folder drop down menu.\n\nTo start working with a new web "
            "folder, you choose 'Add Web Folder to Web Folder Menu' from the Configure menu.");
  EXPECT_EQ(collectDrop(plan).files, std::vector<std::string>{A + "index.html"});
  EXPECT_EQ(plan.scope, DropScope::File);

  DropContext one = context();
  // With B gone only A is left, and the refusal then names that single web folder instead of
  // speaking of several.
  one.webFolderPaths.pop_back();
  EXPECT_EQ(planDrop({other}, one).refusals.at(0),
            "You can only drag a web folder or subfolders that belong to your web folder \"A\", "
            "currently present in the web folder drop down menu.\n\nTo start working with a new "
            "web folder, you choose 'Add Web Folder to Web Folder Menu' from the Configure menu.");
  EXPECT_TRUE(planDrop({other}, one).collect.empty());
}

TEST_F(DropTest, OwnershipIsByWholePathComponentsNotBySubstrings) {
  // "A2" holds the name "A" and "other/A" ends with it: neither belongs to A.
  platform::makeDirectories(temp.path() + "A2/x");
  // Both folders really exist, so a missing path cannot be the reason that no owner is found.
  platform::makeDirectories(other + "A");
  const DropContext c = context();
  EXPECT_FALSE(owningRow(temp.path() + "A2/x", c));
  EXPECT_FALSE(owningRow(other + "A", c));
  // Ownership reaches down to any depth, and a web folder owns itself, as the check on B shows.
  EXPECT_EQ(owningRow(A + "sub/deep", c), 0u);
  EXPECT_EQ(owningRow(B, c), 1u);
}

TEST_F(DropTest, SmartHandlingGoesOffOnlyForAnItemOutsideTheCurrentWebFolder) {
  DropContext c = context();
  c.smartHandlingOn = true;
  EXPECT_FALSE(planDrop({A + "sub"}, c).uncheckSmartHandling);
  // One item from B is enough, even though the other item lies in the current web folder.
  EXPECT_TRUE(planDrop({A + "sub", B + "b.html"}, c).uncheckSmartHandling);
}

TEST_F(DropTest, HiddenFilesAreListedButNotCountedAndStopKeepsWhatWasCollected) {
  const DropPlan plan = planDrop({A}, context());
  const DropCollection all = collectDrop(plan);
  EXPECT_NE(std::find(all.files.begin(), all.files.end(), A + ".hidden.html"), all.files.end());
  // The three are index.html, sub/s.html and sub/deep/d.html. Counting .hidden.html as well would
  // give 20, and following the link would add still more.
  EXPECT_EQ(all.origSize, 15u);  // three visible files of 5 bytes
  EXPECT_FALSE(all.stopped);

  // A stop enters no folder, but every dropped file is still listed.
  const DropPlan mixed = planDrop({other + "o.html", A, B + "b.html"}, context());
  // The stop is requested before collecting starts, which makes the result independent of timing.
  std::stop_source stop;
  stop.request_stop();
  const DropCollection cut = collectDrop(mixed, stop.get_token());
  EXPECT_TRUE(cut.stopped);
  // A contributes nothing because it is a folder, yet B/b.html after it is kept, so the stop does
  // not end the loop over the dropped items. The order is that of the drop, hence no sorting.
  EXPECT_EQ(cut.files, (std::vector<std::string>{other + "o.html", B + "b.html"}));
}

}  // namespace
}  // namespace trimora::webfolders
