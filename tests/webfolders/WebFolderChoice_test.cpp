/*
 * Checks which folders may become a web folder and how the user is led through the choice.
 * viewOfFolder reads a folder from disk into a ChoiceView, WebFolderChoiceTests judges such a view
 * against a ChoiceContext and returns findings, and ChooseWebFolder repeats chooser and tests
 * until a folder is accepted or the user gives up. Most tests build views by hand and need no
 * disk; the last three use real folders, because links and mounts matter there. A finding either
 * refuses the folder or only warns, and warnings appear only in the wizard.
 */
#include "webfolders/WebFolderChoice.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>

#include "app/ScriptedDialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "support/SmallDisk.h"

namespace trimora::webfolders {

namespace {

// Fixed paths that need not exist. The second menu entry has a space in its name so that matching
// by whole words can be tested, and the backup folder lies inside the data folder as it does in
// the program's own layout.
ChoiceContext context() {
  ChoiceContext c;
  c.menuPaths = {"/w/Kestrel/", "/w/my site/"};
  c.outputPath = "/out/Rerozovar Output/";
  c.ownFolders = {"/home/ann/.local/share/Trimora/", "/home/ann/.local/share/Trimora/Trimora Backup/"};
  c.folders.home = "/home/ann/";
  c.folders.sites = "/home/ann/Sites/";
  c.folders.documents = "/home/ann/Documents/";
  c.userName = "ann";
  c.fileExtensions = {".html", ".htm", ".css", ".js", ".png"};
  return c;
}

// The default listing holds an index file, so a case about the path alone is not affected by tests
// that look for web files.
ChoiceView view(std::string path, std::vector<std::string> items = {"index.html"}) {
  return {std::move(path), false, std::move(items)};
}

// The test that refuses, or nullopt when the folder is accepted (warnings
// answered with "Continue").
std::optional<ChoiceTest> refusal(const ChoiceView& v, const ChoiceContext& c = context()) {
  const auto f = WebFolderChoiceTests(v, c);
  // Only the last finding is looked at, because a refusal ends the list; warnings may stand before
  // it.
  if (!f.empty() && f.back().refuses()) return f.back().test;
  return std::nullopt;
}

// The longest name that is accepted; one more character makes it 32 and is refused.
const std::string k31 = "abcdefghijklmnopqrstuvwxyz01234";  // 31 characters

}  // namespace

TEST(WebFolderChoice, EachTestRefusesItsCase) {
  struct Case {
    ChoiceView v;
    std::optional<ChoiceTest> refused;
  };
  // A hexadecimal escape takes in all hex digits that follow, so literals such as "\x9F" "e/" are
  // split to keep the letter out of the escape. The line break in "/w2\nx/Pelican/" stands in a
  // parent folder and not in the chosen name, hence PathCharacters and not Characters.
  const Case cases[] = {
      {view("/w2/Pelican/"), std::nullopt},
      {{"/", true, {"index.html"}}, ChoiceTest::Volume},
      {view("/home/ann/Sites/"), ChoiceTest::SitesFolder},
      {view("/home/ann/Sites/Pelican/"), std::nullopt},  // inside the Sites folder is fine
      {view("/w2/rerozovar output/"), ChoiceTest::OutputFolder},
      {view("/out/Rerozovar Output/"), ChoiceTest::OutputFolder},
      {view("/w2/caf\xC3\xA9/"), std::nullopt},              // letters beyond ASCII are letters
      {view("/w2/Gr\xC3\xBC\xC3\x9F" "e/"), std::nullopt},
      {view("/w2/caf\xE9/"), ChoiceTest::Characters},        // no UTF-8 text
      {view("/w2/a\xC2\x85" "b/"), ChoiceTest::Characters},  // a C1 control character
      {view("/w2/a\x7F" "b/"), ChoiceTest::Characters},
      {view("/w2/a#b/"), ChoiceTest::Characters},
      {view("/w2/a|b/"), ChoiceTest::Characters},
      {view("/w2/a\tb/"), ChoiceTest::Characters},
      {view("/w2/Hi!, ~there/"), std::nullopt},
      {view("/w2/" + k31 + "/"), std::nullopt},
      {view("/w2/" + k31 + "5/"), ChoiceTest::Length},
      {view("/w2/" + k31 + "56789#/"), ChoiceTest::Characters},  // T5 before T6
      {view("/w2\nx/Pelican/"), ChoiceTest::PathCharacters},
      {view("/site/x/Site/"), ChoiceTest::NameInPath},
      {view("/site/x/Site/", {"notes.txt"}), std::nullopt},  // no web file: not put to it
      {view("/w/Kestrel/"), ChoiceTest::NameInMenu},          // the same folder again
      {view("/w2/site/"), ChoiceTest::NameInMenu},            // whole word of "my site"
      {view("/w2/mysite/"), std::nullopt},
      {view("/w2/KESTREL/", {}), ChoiceTest::NameInMenu},     // same name, any case, no web file
      {view("/out/Rerozovar Output/Pelican/"), ChoiceTest::Duplicate},
      {view("/out/Rerozovar Output/Pelican/", {"a.txt"}), ChoiceTest::Duplicate},
      {view("/w3/Rerozovar Outputs/Pelican/"), ChoiceTest::Duplicate},
      {view("/out/"), ChoiceTest::HoldsOutput},
      {view("/home/ann/.local/share/Trimora/Trimora Backup/Pelican/"), ChoiceTest::OwnFolder},
      {view("/home/ann/.local/"), ChoiceTest::OwnFolder},
      {view("/w/Kestrel/Pelican/"), ChoiceTest::Nested},  // inside a web folder
      {view("/w/"), ChoiceTest::Nested},                  // holding one
  };
  for (const auto& c : cases)
    EXPECT_EQ(refusal(c.v), c.refused) << c.v.path;
}

TEST(WebFolderChoice, MessagesAndButtons) {
  const ChoiceContext c = context();
  // front() needs at least one finding, so each view passed here must be one that is refused.
  auto first = [&](const ChoiceView& v) { return WebFolderChoiceTests(v, c).front(); };

  auto f = first(view("/w2/Rerozovar Output/"));
  EXPECT_EQ(f.message, "You may not choose the Rerozovar Output folder.");
  EXPECT_EQ(f.answer, ChoiceFinding::Answer::Ok);

  f = first(view("/w2/" + k31 + "5/"));
  // The message gives the actual length: 31 characters from k31 and the added 5 make 32.
  EXPECT_EQ(f.explanation, "Currently the name \"" + k31 + "5\" contains 32 characters.");

  f = first(view("/w2/site/"));
  EXPECT_EQ(f.message,
            "The web folder name \"site\" exists already - wholly or partially - in your Web "
            "Folder Menu.");
  EXPECT_EQ(f.explanation, "Please change the web folder name and try again.");

  f = first(view("/site/x/Site/"));
  EXPECT_NE(f.message.find("\n\n/site/x\n\n"), std::string::npos);
  // The parent that repeats the chosen name is put in brackets, which shows the user which part of
  // the path clashes.
  EXPECT_NE(f.message.find("[Site]/x"), std::string::npos);  // the marked parent path

  f = first(view("/home/ann/Sites/"));
  EXPECT_EQ(f.answer, ChoiceFinding::Answer::ChooseOrCancel);
  EXPECT_NE(f.message.find("\"ann\""), std::string::npos);
}

TEST(WebFolderChoice, WizardWarnsOfMissingIndexAndWebFiles) {
  ChoiceContext c = context();
  // Outside the wizard a folder without web files passes with no finding at all.
  EXPECT_TRUE(WebFolderChoiceTests(view("/w2/Pelican/", {"notes.txt"}), c).empty());
  c.wizardShown = true;
  struct Case {
    std::vector<std::string> items;
    std::vector<ChoiceTest> warnings;
  };
  // The index file is recognised in any letter case and also within a longer name, as in
  // reindex.js. A page without such a name gives one warning; a folder with no web file gives
  // both, in this order.
  const Case cases[] = {
      {{"Index.HTM"}, {}},
      {{"a.css", "reindex.js"}, {}},
      {{"page.html"}, {ChoiceTest::NoIndexFile}},
      {{"notes.txt", "sub"}, {ChoiceTest::NoIndexFile, ChoiceTest::NoWebFile}},
  };
  for (const auto& k : cases) {
    std::vector<ChoiceTest> got;
    for (const auto& f : WebFolderChoiceTests(view("/w2/Pelican/", k.items), c)) {
      // A warning must not refuse, or the wizard could never go on with an empty folder.
      EXPECT_FALSE(f.refuses());
      got.push_back(f.test);
    }
    EXPECT_EQ(got, k.warnings);
  }
}

TEST(WebFolderChoice, ChooseAgainCancelAndContinue) {
  ChoiceContext c = context();
  std::deque<std::string> picks;
  std::vector<ChooseFolderRequest> asked;
  // Takes the next pick and notes the request; an empty string stands for a cancelled chooser.
  // Both containers are captured by reference, so each part below can refill them.
  const ChooseFolder choose = [&](const ChooseFolderRequest& r) {
    asked.push_back(r);
    std::string p = picks.empty() ? "" : picks.front();
    if (!picks.empty()) picks.pop_front();
    return p;
  };
  // Replaces the look at the disk, so the paths picked here need not exist.
  auto look = [](const std::string& p) { return view(p); };

  // A refusal answered "Choose..." and a good second choice: the second one.
  picks = {"/home/ann/Sites/", "/w2/Pelican"};
  ScriptedDialogs d1{DialogButton::Action};
  // The first pick is the Sites folder itself and is refused. Action opens the chooser again, and
  // the second pick comes back with a slash added at its end.
  EXPECT_EQ(ChooseWebFolder(d1, choose, c, look), "/w2/Pelican/");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].prompt, "Choose the folder that holds a local copy of your website:");
  // The chooser starts in the Sites folder when one is known.
  EXPECT_EQ(asked[0].startFolder, "/home/ann/Sites/");
  EXPECT_EQ(d1.shown().at(0).actionCaption, "Choose...");

  // "Cancel", an "OK" refusal and a cancelled chooser accept nothing.
  picks = {"/home/ann/Sites/"};
  ScriptedDialogs d2{DialogButton::Cancel};
  EXPECT_EQ(ChooseWebFolder(d2, choose, c, look), "");
  picks = {"/w2/Rerozovar Output/"};
  ScriptedDialogs d3;
  EXPECT_EQ(ChooseWebFolder(d3, choose, c, look), "");
  // This refusal offers only OK and ends the choice, unlike the one for the Sites folder, which
  // lets the user choose again.
  EXPECT_EQ(d3.shown().at(0).actionCaption, "OK");
  picks = {};
  ScriptedDialogs d4;
  EXPECT_EQ(ChooseWebFolder(d4, choose, c, look), "");
  // A chooser cancelled at the start ends the choice silently, with no dialog.
  EXPECT_EQ(d4.count(), 0u);

  // In the wizard both warnings answered "Continue" accept the folder.
  c.wizardShown = true;
  // Clearing the Sites folder makes the chooser fall back to Documents, which is checked at the
  // end.
  c.folders.sites.clear();
  asked.clear();
  picks = {"/w2/Pelican/"};
  // Here the cancel button carries the caption "Continue", so answering Cancel accepts the warning
  // and does not give up the choice.
  ScriptedDialogs d5{DialogButton::Cancel, DialogButton::Cancel};
  // An empty listing has neither an index file nor a web file and so raises both warnings.
  EXPECT_EQ(ChooseWebFolder(d5, choose, c, [](const std::string& p) { return view(p, {}); }),
            "/w2/Pelican/");
  EXPECT_EQ(d5.count(), 2u);
  EXPECT_EQ(d5.shown().at(1).cancelCaption, "Continue");
  EXPECT_EQ(asked.at(0).startFolder, "/home/ann/Documents/");  // no Sites folder
}

// The backup folder a link to the folder that holds the sites: a web folder
// there is refused as one inside it is.
TEST(WebFolderChoice, ABackupFolderThatLeadsToTheSitesRefusesThem) {
  platform::TempFolder tmp;
  platform::makeDirectories(tmp.path() + "Sites/Pelican");
  platform::makeDirectories(tmp.path() + "data");
  // The own folder and the chosen one have no text in common beyond the temporary folder, so only
  // following the link shows that the one leads to the other.
  ASSERT_EQ(::symlink((tmp.path() + "Sites").c_str(), (tmp.path() + "data/Trimora Backup").c_str()), 0);
  ChoiceContext c = context();
  c.ownFolders = {tmp.path() + "data/Trimora Backup/"};
  const auto f = WebFolderChoiceTests(view(tmp.path() + "Sites/Pelican/"), c);
  // Stops the test before back() would be called on an empty list.
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.back().test, ChoiceTest::OwnFolder);
  EXPECT_EQ(f.back().message, "You may not choose a folder inside Trimora's own data folder.");
  EXPECT_EQ(f.back().answer, ChoiceFinding::Answer::ChooseOrCancel);
}

TEST(WebFolderChoice, ViewOfFolderListsTheTopLevel) {
  platform::TempFolder tmp;
  platform::makeDirectories(tmp.path() + "Pelican/sub");
  platform::writeFileAtomic(tmp.path() + "Pelican/index.html", "<p>");
  // The path is given without a final slash to show that the view adds it.
  ChoiceView v = viewOfFolder(tmp.path() + "Pelican");
  EXPECT_EQ(v.path, tmp.path() + "Pelican/");
  EXPECT_FALSE(v.isVolume);
  // The order of a directory listing is unspecified, so it is sorted before comparing.
  std::sort(v.topLevel.begin(), v.topLevel.end());
  EXPECT_EQ(v.topLevel, (std::vector<std::string>{"index.html", "sub"}));
  EXPECT_TRUE(viewOfFolder("/").isVolume);
}

// A folder that is a file system of its own (a partition, a bind mount, a
// subvolume) is a web folder like any other; only the root is refused.
TEST(WebFolderChoice, AMountPointIsAFolderLikeAnyOther) {
  platform::TempFolder tmp;
  const std::string folder = tmp.path() + "Caf\xC3\xA9";
  platform::makeDirectories(folder);
  // Mounting needs rights that an ordinary user may lack; the test is then skipped and not failed.
  if (!testing::mountSmallDisk(folder, 1 << 20)) GTEST_SKIP() << "no mount allowed here";
  platform::writeFileAtomic(folder + "/index.html", "<p>");
  const ChoiceView v = viewOfFolder(folder);
  // The folder now lies on another file system than its parent, so a test for volumes that
  // compared only the two would wrongly report one here.
  EXPECT_FALSE(v.isVolume);
  EXPECT_EQ(refusal(v), std::nullopt);
  ::umount2(folder.c_str(), MNT_DETACH);
}

}  // namespace trimora::webfolders
