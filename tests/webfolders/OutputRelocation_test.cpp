/*
 * Checks moving the output folder to a place the user chooses. relocateOutputFolder gets the
 * current output path, the chosen folder and the web folders, and answers with an outcome, a
 * message and, after a move, the new path. The refusals come first in the tests, and each checks
 * on disk that the old folder is still complete. Success and a failing move follow, all on real
 * folders in a temporary place.
 */
#include "webfolders/OutputRelocation.h"

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Paths.h"

namespace trimora::webfolders {
namespace {

using Outcome = RelocationResult::Outcome;

// The output folder holds a copy of the site in a subfolder, and its index.html serves as the
// marker that shows where the folder is after each call. The folder elsewhere is empty and is a
// valid target.
struct RelocationTest : ::testing::Test {
  platform::TempFolder temp;
  std::string output, web, target;
  void SetUp() override {
    ASSERT_TRUE(temp.ok());
    output = temp.path() + "Rerozovar Output/";
    web = temp.path() + "site/";
    target = temp.path() + "elsewhere/";
    for (const std::string& f : {output + "site/index.html", web + "index.html"}) {
      platform::makeDirectories(platform::parentPath(f));
      ASSERT_TRUE(platform::writeFileAtomic(f, "x"));
    }
    platform::makeDirectories(target);
    platform::makeDirectories(temp.path() + "My Rerozovar Output stuff");
  }
};

TEST_F(RelocationTest, RefusalsMoveNothing) {
  struct Case {
    std::string chosen, message;
  };
  const std::vector<Case> cases = {
      {web, "You may not choose your web folder."},
      {web + "sub", "You may not put the Rerozovar Output folder in a subfolder of your web folder."},
      {output, "You may not put the Rerozovar Output folder in the Rerozovar Output folder."},
      {output + "site/", "You may not put the Rerozovar Output folder in the Rerozovar Output folder."},
  };
  // The subfolder must exist, so that its refusal is due to its position and not to a missing
  // folder.
  platform::makeDirectories(web + "sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    const RelocationResult r = relocateOutputFolder(output, c.chosen, {web});
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_EQ(r.message, c.message);
    // Tells the caller to show the stored path again, since the choice was not taken over.
    EXPECT_TRUE(r.showPathAgain);
    EXPECT_TRUE(platform::isRegularFile(output + "site/index.html"));
  }
}

TEST_F(RelocationTest, ExistingTargetIsRefusedAndKeepsBothFolders) {
  // Moving here would need the same name twice; the refusal prevents the two folders from being
  // merged or replaced.
  platform::makeDirectories(target + "Rerozovar Output");
  const RelocationResult r = relocateOutputFolder(output, target, {web});
  EXPECT_EQ(r.outcome, Outcome::Refused);
  EXPECT_EQ(r.message, "The folder you chose holds a folder named \"Rerozovar Output\" already.");
  EXPECT_TRUE(platform::isRegularFile(output + "site/index.html"));
}

TEST_F(RelocationTest, AnotherFileSystemIsRefusedWithoutTouchingThePathText) {
  // /dev/shm is a memory file system of its own wherever it exists.
  if (!platform::isDirectory("/dev/shm") || platform::onSameFileSystem(output, "/dev/shm"))
    GTEST_SKIP() << "no second file system to try";
  const RelocationResult r = relocateOutputFolder(output, "/dev/shm/", {web});
  EXPECT_EQ(r.outcome, Outcome::Refused);
  EXPECT_EQ(r.message, "You may not move the Rerozovar Output folder to another volume.");
  // The one refusal in these tests that does not ask for the path to be shown again.
  EXPECT_FALSE(r.showPathAgain);
  EXPECT_TRUE(platform::isRegularFile(output + "site/index.html"));
}

TEST_F(RelocationTest, SuccessMovesTheFolderAndItsPath) {
  // A folder whose name merely holds the words is a good place.
  const std::string chosen = temp.path() + "My Rerozovar Output stuff/";
  const RelocationResult r = relocateOutputFolder(output, chosen, {web});
  ASSERT_EQ(r.outcome, Outcome::Moved) << r.message << r.explanation;
  // The chosen folder becomes the parent: the output folder keeps its own name below it.
  EXPECT_EQ(r.newPath, chosen + "Rerozovar Output/");
  EXPECT_TRUE(platform::isRegularFile(r.newPath + "site/index.html"));
  EXPECT_FALSE(platform::exists(output));

  // Choosing the folder that holds it now moves nothing.
  const RelocationResult again = relocateOutputFolder(r.newPath, chosen, {web});
  // Source and destination are the same here. This counts as Moved and not as an existing target,
  // which would otherwise be refused.
  EXPECT_EQ(again.outcome, Outcome::Moved);
  EXPECT_TRUE(platform::isRegularFile(again.newPath + "site/index.html"));
}

TEST_F(RelocationTest, AFailedMoveIsReportedAndKeepsTheOldPlace) {
  // With the source gone the checks on the target still pass, so the error comes from the move
  // itself.
  platform::removeTree(output);
  const RelocationResult r = relocateOutputFolder(output, target, {web});
  EXPECT_EQ(r.outcome, Outcome::Failed);
  EXPECT_EQ(r.message, "An unexpected location error occurred.");
  // An empty path keeps a caller from storing a place where nothing was moved.
  EXPECT_TRUE(r.newPath.empty());
}

}  // namespace
}  // namespace trimora::webfolders
