// The first-run wizard's rules: the controls and step line of each page,
// the connection choices, the summary, and placing the Rerozovar Output
// folder.

#include "wizard/Welcome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Files.h"
#include "support/FileModesHold.h"

namespace trimora::wizard {
namespace {

// mkdtemp writes the chosen name over the six X's, so it needs the string's own writable buffer.
// The closing slash lets callers append names directly. The check is an EXPECT because an ASSERT
// cannot be used in a function that returns a value.
std::string tempFolder() {
  std::string pattern = ::testing::TempDir() + "wizard-XXXXXX";
  EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
  return pattern + "/";
}

TEST(WelcomePages, EachPageShowsItsButtonsAndStep) {
  struct Case {
    int page;
    bool back, browse;
    std::string_view next;
    bool quit;
  };
  // Pages count from 0. The first has nothing to go back to, only page 1 offers browsing, and the
  // last one changes the caption and no longer allows quitting.
  const Case cases[] = {{0, false, false, "&Next", true},  {1, true, true, "&Next", true},
                        {2, true, false, "&Next", true},   {3, true, false, "&Next", true},
                        {4, true, false, "F&inish", false}};
  for (const Case& c : cases) {
    const PageControls p = pageControls(c.page);
    EXPECT_EQ(p.backEnabled, c.back) << c.page;
    EXPECT_EQ(p.browseShown, c.browse) << c.page;
    EXPECT_EQ(p.nextCaption, c.next) << c.page;
    EXPECT_EQ(p.quitEnabled, c.quit) << c.page;
    // The step shown is one more than the page index, so page 0 reads "Step 1" and page 4 "Step
    // 5".
    EXPECT_EQ(stepLine(c.page),
              "This wizard will guide you through the configuration process - Step " +
                  std::to_string(c.page + 1));
  }
}

TEST(WelcomePages, ConnectionChoicesSetBothUpdateSettings) {
  const ConnectionChoice permanent = connectionChoice(Connection::Permanent);
  EXPECT_EQ(permanent.method, "Permanent");
  // Both settings go on together here and off together for the other two choices. The "or" in the
  // later checks matters: it fails if even one setting is left on.
  EXPECT_TRUE(permanent.directConnect && permanent.checkUpdate);
  EXPECT_FALSE(permanent.dialupNoteShown);

  const ConnectionChoice dialup = connectionChoice(Connection::Dialup);
  EXPECT_EQ(dialup.method, "Dialup");
  EXPECT_FALSE(dialup.directConnect || dialup.checkUpdate);
  EXPECT_TRUE(dialup.dialupNoteShown);

  const ConnectionChoice none = connectionChoice(Connection::None);
  EXPECT_EQ(none.method, "None");
  // Dialup and None agree on both settings; the method text and the note are what tell them apart.
  EXPECT_FALSE(none.directConnect || none.checkUpdate || none.dialupNoteShown);
}

TEST(WelcomePages, SummaryAndExitText) {
  EXPECT_EQ(summary("/home/u/Sites/shop/", "/home/u/Sites/Rerozovar Output/", "Dialup"),
            "Web folder path:\n/home/u/Sites/shop/\nOutput path:\n"
            "/home/u/Sites/Rerozovar Output/\nInternet connection: Dialup");
  // The flag decides whether the closing text promises a duplication: false announces it, true
  // ends the sentence at leaving the wizard.
  EXPECT_EQ(exitText(false),
            "Go back if you want to make corrections.\n\nClick Finish to exit the wizard after "
            "which your web folder will be duplicated.");
  EXPECT_EQ(exitText(true), "Go back if you want to make corrections.\n\nClick Finish to exit the wizard.");
}

TEST(WelcomeOutputFolder, DefaultPlaceIsBesideTheWebFolder) {
  // A closing slash on the input makes no difference, and the result keeps one so that a name can
  // be appended. The root and an empty path have no parent, which comes back as an empty string.
  EXPECT_EQ(parentFolder("/home/u/Sites/shop/"), "/home/u/Sites/");
  EXPECT_EQ(parentFolder("/home/u/Sites/shop"), "/home/u/Sites/");
  EXPECT_EQ(parentFolder("/shop/"), "/");
  EXPECT_EQ(parentFolder("/"), "");
  EXPECT_EQ(parentFolder(""), "");
}

// The answers depend on links and on file systems, which path text alone cannot show, so the test
// builds real folders: the web folder "shop", a sibling "elsewhere" and a link to "shop".
TEST(WelcomeOutputFolder, BrowseRefusesTheWebFolderWhatIsInsideItAndOtherFileSystems) {
  const std::string root = tempFolder();
  const std::string web = root + "shop/";
  ASSERT_TRUE(platform::makeDirectories(web + "images/sub"));
  ASSERT_TRUE(platform::makeDirectories(root + "elsewhere"));
  ASSERT_EQ(::symlink((root + "shop").c_str(), (root + "link").c_str()), 0);

  EXPECT_EQ(checkOutputParent(web, web), OutputParent::WebFolderItself);
  EXPECT_EQ(checkOutputParent(root + "shop", web), OutputParent::WebFolderItself);
  // By its text this path is a sibling of the web folder. It is refused only because the link is
  // followed to the real folder.
  EXPECT_EQ(checkOutputParent(root + "link/", web), OutputParent::WebFolderItself);
  EXPECT_EQ(checkOutputParent(web + "images/sub/", web), OutputParent::InsideWebFolder);
  EXPECT_EQ(checkOutputParent(root + "elsewhere/", web), OutputParent::Usable);
  // Holding the web folder does not rule a parent out: the output would be root + "Rerozovar
  // Output/", a sibling of "shop".
  EXPECT_EQ(checkOutputParent(root, web), OutputParent::Usable);
  // /proc is a file system of its own everywhere.
  EXPECT_EQ(checkOutputParent("/proc/", web), OutputParent::OtherFileSystem);
  // A folder whose "Rerozovar Output" is the web folder, or holds it (also
  // by a link on the way).
  const std::string held = root + "Rerozovar Output/shop/", itself = root + "b/Rerozovar Output/";
  ASSERT_TRUE(platform::makeDirectories(held));
  ASSERT_TRUE(platform::makeDirectories(itself));
  ASSERT_EQ(::symlink((root + "b").c_str(), (root + "to-b").c_str()), 0);
  // The check looks at the folder that would be made, not just at the parent: root plus "Rerozovar
  // Output/" already contains this web folder. In the next check the two are the same folder.
  EXPECT_EQ(checkOutputParent(root, held), OutputParent::HoldsWebFolder);
  EXPECT_EQ(checkOutputParent(root + "b/", itself), OutputParent::HoldsWebFolder);
  EXPECT_EQ(checkOutputParent(root + "to-b/", itself), OutputParent::HoldsWebFolder);
  EXPECT_EQ(checkOutputParent(root + "Rerozovar Output/", held), OutputParent::Usable)
      << "its own Rerozovar Output lies beside the web folder";

  EXPECT_EQ(refusalQuestion(OutputParent::WebFolderItself),
            "You may not choose your web folder to hold the Rerozovar Output folder. Do you want "
            "to choose again or stop?");
  EXPECT_EQ(refusalQuestion(OutputParent::OtherFileSystem),
            "You may not choose another volume for the Rerozovar Output folder. Do you want to "
            "choose again or stop?");
  // A usable parent leaves nothing to ask, so the question is empty.
  EXPECT_EQ(refusalQuestion(OutputParent::Usable), "");
}

TEST(WelcomeOutputFolder, MakesTheFolderOrTakesTheOneThere) {
  const std::string root = tempFolder();
  OutputPlace made = makeOutputFolder(root, "shop");
  ASSERT_TRUE(made.ok) << made.error;
  EXPECT_EQ(made.outputPath, root + "Rerozovar Output/");
  EXPECT_TRUE(platform::isDirectory(made.outputPath));
  EXPECT_FALSE(made.duplicateExists);

  // An existing one is used with what it holds; a duplicate there is seen.
  ASSERT_TRUE(platform::makeDirectories(root + "Rerozovar Output/shop"));
  // This file is the witness that a second call leaves the existing folder's contents in place.
  ASSERT_TRUE(platform::writeFileAtomic(root + "Rerozovar Output/keep.txt", "x"));
  OutputPlace again = makeOutputFolder(root, "shop");
  ASSERT_TRUE(again.ok);
  // The first call found no "shop" inside the output folder; the one made above turns the flag on
  // without making the call fail.
  EXPECT_TRUE(again.duplicateExists);
  EXPECT_TRUE(platform::isRegularFile(root + "Rerozovar Output/keep.txt"));
}

TEST(WelcomeOutputFolder, FailsWithoutMakingAnythingElse) {
  const std::string root = tempFolder();
  // A parent that has gone is not made anew.
  OutputPlace gone = makeOutputFolder(root + "gone/", "shop");
  EXPECT_FALSE(gone.ok);
  EXPECT_FALSE(gone.error.empty());
  // The failed call must not leave the missing parent behind as a side effect.
  EXPECT_FALSE(platform::exists(root + "gone"));

  // A file in the way.
  ASSERT_TRUE(platform::makeDirectories(root + "a"));
  ASSERT_TRUE(platform::writeFileAtomic(root + "a/Rerozovar Output", "x"));
  // A regular file already has the name, so no folder can be made there and the call has to report
  // failure.
  EXPECT_FALSE(makeOutputFolder(root + "a/", "shop").ok);

  // A folder the user may not write into: the reason is the system's.
  ASSERT_TRUE(platform::makeDirectories(root + "locked"));
  // Mode 0555 still allows listing and entering the folder but not creating anything in it, which
  // gives EACCES.
  ASSERT_EQ(::chmod((root + "locked").c_str(), 0555), 0);
  {
    // Root passes over mode bits, so the refusal below needs a process bound by them. The object
    // lasts only for this inner block and is gone before the mode is put back.
    testing::FileModesHold asUser;
    const OutputPlace locked = makeOutputFolder(root + "locked/", "shop");
    EXPECT_FALSE(locked.ok);
    // The reason names the folder without its closing slash, then the system's text. strerror
    // supplies that text because its wording can differ between C libraries.
    EXPECT_EQ(couldNotCreateWhy(locked), root + "locked/Rerozovar Output: " + std::strerror(EACCES) +
                                             ".\nMaybe the selected volume is locked or full.");
  }
  ::chmod((root + "locked").c_str(), 0755);
  EXPECT_FALSE(platform::exists(root + "locked/Rerozovar Output"));
}

}  // namespace
}  // namespace trimora::wizard
