/*
 * Checks the two tests of folders the program depends on: that the current web folder still
 * exists, and that there is an output folder to write to. WebFolderPathOK works on the shared
 * state and the menu, and removes the row of a lost web folder. RerozovarOutputPathOK takes an
 * OutputCheck that bundles the dialogs, a folder chooser and the known folders, and it updates the
 * path in the state when it finds or makes a folder. Scripted dialogs and a queue of picks stand
 * in for the user, so the order in which answers are queued must match the order of the questions.
 */
#include "webfolders/FolderChecks.h"

#include <gtest/gtest.h>

#include <deque>

#include "app/ScriptedDialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"

namespace trimora::webfolders {

namespace {

// Gives each test a home with two web folders, Kestrel and Pelican, the first of them current. The
// menu and the state describe the same folder, and a test that changes one must keep the other in
// step. The Desktop folder is named but deliberately not created, because one test checks that it
// is made when needed.
class FolderChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    root = tmp.path();
    folders.home = root;
    folders.desktop = root + "Desktop/";
    folders.documents = root + "Documents/";
    platform::makeDirectories(folders.documents);
    platform::makeDirectories(root + "Kestrel");
    platform::makeDirectories(root + "Pelican");
    menu.add(root + "Kestrel");
    menu.add(root + "Pelican");
    menu.select(0);
    state.thisWebFolderPath = root + "Kestrel/";
    state.WebFolderName = "Kestrel";
  }
  // The chooser records each request in asked and hands out the next entry of picks. Once picks is
  // empty it returns an empty string, which stands for a cancelled chooser. The lambda captures
  // the fixture, so the result must not outlive the test.
  OutputCheck check(ScriptedDialogs& d) {
    OutputCheck c{d, [this](const ChooseFolderRequest& r) {
                    asked.push_back(r);
                    std::string p = picks.empty() ? "" : picks.front();
                    if (!picks.empty()) picks.pop_front();
                    return p;
                  },
                  folders, menu.folderPaths()};
    return c;
  }

  platform::TempFolder tmp;
  std::string root;
  UserFolders folders;
  WebFolderMenu menu;
  AppState state;
  std::deque<std::string> picks;
  std::vector<ChooseFolderRequest> asked;
};

}  // namespace

TEST_F(FolderChecks, LostWebFolder) {
  ScriptedDialogs d;
  EXPECT_TRUE(WebFolderPathOK(state, menu, d));
  EXPECT_EQ(d.count(), 0u);

  // An empty path means no web folder is set: the check fails without showing a dialog.
  state.thisWebFolderPath.clear();
  EXPECT_FALSE(WebFolderPathOK(state, menu, d));
  EXPECT_EQ(d.count(), 0u);

  // Gone, with another web folder in the menu: its row goes, the other stays.
  state.thisWebFolderPath = root + "Kestrel/";
  // The label differs from the folder name, which proves that the message uses the label the user
  // sees.
  menu.setLabel(0, "My Birds");
  platform::removeTree(root + "Kestrel");
  EXPECT_FALSE(WebFolderPathOK(state, menu, d));
  ASSERT_EQ(d.count(), 1u);
  EXPECT_EQ(d.shown()[0].icon, 1);
  EXPECT_NE(d.shown()[0].explanation.find("The web folder \"My Birds\" has been removed"),
            std::string::npos);
  ASSERT_EQ(menu.size(), 1u);
  // Pelican has moved up into row 0 and is now the current row.
  EXPECT_EQ(menu.current(), 0);
  EXPECT_EQ(menu.row(0).folderName(), "Pelican");

  // The only web folder gone: explained, and its row kept.
  state.thisWebFolderPath = root + "Pelican/";
  state.WebFolderName = "Pelican";
  platform::removeTree(root + "Pelican");
  ScriptedDialogs d2;
  EXPECT_FALSE(WebFolderPathOK(state, menu, d2));
  EXPECT_EQ(d2.count(), 1u);
  // Unlike before, the last row stays, so the menu is never emptied by this check.
  EXPECT_EQ(menu.size(), 1u);
  EXPECT_FALSE(state.isQuitting);
  EXPECT_FALSE(state.ResetPrefs);
}

TEST_F(FolderChecks, OutputFolderThereOrMadeOnTheDesktop) {
  ScriptedDialogs d;
  state.RerozovarOutputPath = root + "Out/";
  platform::makeDirectories(state.RerozovarOutputPath);
  OutputCheck c = check(d);
  EXPECT_TRUE(RerozovarOutputPathOK(state, c));  // any name, as long as it is there
  EXPECT_EQ(d.count(), 0u);

  // Missing, chooser cancelled: made on the Desktop (which is made too).
  platform::removeTree(state.RerozovarOutputPath);
  // picks is still empty here, so the chooser counts as cancelled and the Desktop is used instead.
  EXPECT_TRUE(RerozovarOutputPathOK(state, c));
  EXPECT_EQ(state.RerozovarOutputPath, folders.desktop + "Rerozovar Output/");
  EXPECT_TRUE(platform::isDirectory(state.RerozovarOutputPath));
  EXPECT_TRUE(c.madeFolder);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].prompt, "Select the Rerozovar Output folder:");
  EXPECT_EQ(asked[0].actionCaption, "Select");
  EXPECT_EQ(asked[0].startFolder, folders.documents);
  // Finding the text at position 0 means that the message begins with it; more may follow.
  EXPECT_EQ(d.shown().at(0).message.rfind("Could not find the Rerozovar Output folder.", 0), 0u);

  // The Desktop cannot be made: reported, not returned as success.
  state.RerozovarOutputPath = root + "gone/";
  // A regular file stands where the Desktop's parent path points, so creating a folder below it
  // must fail even for root.
  platform::writeFileAtomic(root + "file", "x");
  c.folders.desktop = root + "file/";
  EXPECT_FALSE(RerozovarOutputPathOK(state, c));
  // The same OutputCheck was true after the earlier success, so a failing call has to reset the
  // flag.
  EXPECT_FALSE(c.madeFolder);
  EXPECT_EQ(d.lastMessage(), "Could not create the Rerozovar Output folder.");
  EXPECT_EQ(state.RerozovarOutputPath, root + "gone/");
}

TEST_F(FolderChecks, ChosenOutputFolder) {
  platform::makeDirectories(root + "Keep/Rerozovar Output");
  platform::makeDirectories(root + "Plain");
  platform::makeDirectories(root + "Pelican/Rerozovar Output");
  struct Case {
    std::vector<std::string> picks;
    // Answers to the dialogs that follow the choice; the notice shown first is answered separately
    // in the loop.
    std::vector<DialogButton> answers;
    bool ok;
    std::string path;  // "" : unchanged
    std::string lastMessage;
  };
  // The required name is accepted in any letter case. In the Pelican case the one pick is refused
  // and the second request finds the queue empty, so the folder ends up on the Desktop.
  const Case cases[] = {
      {{root + "Keep/Rerozovar Output/"}, {}, true, root + "Keep/Rerozovar Output/", ""},
      {{root + "Keep/rerozovar output/"}, {}, true, root + "Keep/rerozovar output/", ""},
      // Desktop or Documents: refused, asked again.
      {{root + "Documents/", root + "Keep/Rerozovar Output/"}, {}, true,
       root + "Keep/Rerozovar Output/", "You should not select your Documents Folder!"},
      // Named right but inside a web folder: asked again; then cancelled.
      {{root + "Pelican/Rerozovar Output/"}, {}, true, root + "Desktop/Rerozovar Output/", ""},
      // Another name: Fix It makes "Rerozovar Output" inside it; the folder keeps its name.
      {{root + "Plain/"}, {DialogButton::Action}, true, root + "Plain/Rerozovar Output/", ""},
      {{root + "Plain/"}, {DialogButton::Cancel}, false, "", ""},
      // Fix It inside a web folder would nest: reported.
      {{root + "Kestrel/"}, {DialogButton::Action}, false, "",
       "Could not create the Rerozovar Output folder."},
  };
  for (const auto& k : cases) {
    // Each case starts from a path that does not exist, since otherwise the check would succeed at
    // once and no chooser would open.
    state.RerozovarOutputPath = root + "missing/";
    state.ResetPrefs = state.isQuitting = false;
    picks.assign(k.picks.begin(), k.picks.end());
    ScriptedDialogs d;
    if (!k.answers.empty()) d.answer(DialogButton::Action);  // the notice before the chooser
    for (auto a : k.answers) d.answer(a);
    OutputCheck c = check(d);
    EXPECT_EQ(RerozovarOutputPathOK(state, c), k.ok) << k.picks[0];
    EXPECT_EQ(state.RerozovarOutputPath, k.path.empty() ? root + "missing/" : k.path)
        << k.picks[0];
    if (!k.lastMessage.empty()) {
      bool seen = false;
      // The expected message may come before other dialogs, so all of them are searched and not
      // only the last.
      for (const auto& r : d.shown()) seen = seen || r.message == k.lastMessage;
      EXPECT_TRUE(seen) << k.lastMessage;
    }
    EXPECT_FALSE(state.ResetPrefs);
    EXPECT_FALSE(state.isQuitting);
  }
  EXPECT_TRUE(platform::isDirectory(root + "Plain/"));
  // Fix It must have been stopped before it created anything inside the web folder.
  EXPECT_FALSE(platform::exists(root + "Kestrel/Rerozovar Output"));
}

TEST_F(FolderChecks, AbandonedSetupWritesTheResetState) {
  ScriptedDialogs d;
  OutputCheck c = check(d);
  int written = 0;
  c.writeMainPrefs = [&] { ++written; };
  // An abandoned setup is not asked about any folder: the call fails without a dialog, marks the
  // preferences for reset and writes them once.
  state.abortSetup = true;
  EXPECT_FALSE(RerozovarOutputPathOK(state, c));
  EXPECT_TRUE(state.ResetPrefs);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(d.count(), 0u);
}

}  // namespace trimora::webfolders
