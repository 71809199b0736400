/*
 * Runs the program's start and its saving of preferences against real files in a temporary folder,
 * then checks the disk, the AppState and the dialogs shown. runStartup() gets one folder for the
 * preferences and another for logs and backup, and fills the state that savePreferences() later
 * writes from, so a save follows a start on the same state. ScriptedDialogs answers in place of
 * the user and counts what was shown, which lets a test prove that a start was silent. The later
 * tests lay out old folders by hand and check how their contents reach the data folder.
 */
#include "app/Startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/ScriptedDialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"

namespace trimora {

namespace {
mode_t modeOf(const std::string& path) {
  struct stat st;
  // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so cannot stand in
  // a function that returns one.
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // Drops the file type bits: a folder's 040700 becomes 0700.
  return st.st_mode & 0777;
}

// Starts with a preferences file holding text (nullptr: no file).
struct Started {
  // Declared first and therefore destroyed last, after the state and the dialogs.
  platform::TempFolder dir;
  std::string folder, data;
  AppState state;
  ScriptedDialogs dialogs;
  StartupOutcome outcome{};

  // The whole start runs in the constructor, so a test sees just its results. With nullptr not
  // even the folder exists and the start has to build it; an empty text would instead leave an
  // empty file to be read.
  explicit Started(const char* text) {
    // Paths are made by plain joining, so both folders must end in a slash.
    folder = dir.path() + "config/Trimora/";
    data = dir.path() + "share/Trimora/";
    if (text) {
      EXPECT_TRUE(platform::makeDirectories(folder, 0700));
      EXPECT_TRUE(platform::writeFileAtomic(folder + "Trimora Preferences", text));
    }
    outcome = runStartup(folder, data, state, dialogs);
  }
};
}  // namespace

TEST(Startup, FirstStartCreatesFileAndLogFolder) {
  Started s(nullptr);
  EXPECT_EQ(s.outcome, StartupOutcome::Run);
  EXPECT_EQ(s.dialogs.count(), 0u);
  EXPECT_EQ(modeOf(s.folder), 0700u);
  std::string text;
  ASSERT_TRUE(platform::readFile(s.folder + "Trimora Preferences", text));
  // The text in memory ends in one line end and writing adds another. Reading drops that one
  // again, which is why the save at the end of this test leaves the file unchanged.
  EXPECT_EQ(text, "This file has been created by Trimora from Velmark Software.\n\n");
  // The logs are data: not beside the preferences.
  EXPECT_EQ(s.state.LogPath, s.data + "Trimora Logs/");
  EXPECT_TRUE(platform::isDirectory(s.state.LogPath));
  EXPECT_EQ(modeOf(s.data), 0700u);
  EXPECT_FALSE(platform::exists(s.folder + "Trimora Logs"));
  EXPECT_EQ(s.state.thisVersionNumber, "5.13");
  EXPECT_EQ(s.state.sep, "/");
  EXPECT_FALSE(s.state.theUserName.empty());
  for (const std::string* v : {&s.state.thisWebFolderPath, &s.state.RerozovarOutputPath,
                               &s.state.savePath, &s.state.WebFolderName, &s.state.prefStr,
                               &s.state.pref3Str})
    EXPECT_EQ(*v, "");
  EXPECT_EQ(s.state.FunctionIndex, 0);

  // At quit the file is written back unchanged.
  EXPECT_TRUE(savePreferences(s.state, s.dialogs));
  std::string after;
  ASSERT_TRUE(platform::readFile(s.folder + "Trimora Preferences", after));
  EXPECT_EQ(after, text);
}

TEST(Startup, ReadsStoredPathsAndRecords) {
  Started s(
      "h\n \n[General Preferences]\n"
      "Current Web Folder Path=/home/me/Sites/site\n"
      "Rerozovar Output Path=/home/me/Out\n"
      "Current Web Folder Name=site\n"
      "Log Folder Path=/somewhere/else/\n"
      " \n[Pref Settings]\nUser Settings=rec1\n"
      " \n[Optimization Options]\nOptions=rec3\n\n");
  // The stored log folder is ignored: LogPath is expected under the data folder, although the file
  // names another place.
  EXPECT_EQ(s.outcome, StartupOutcome::Run);
  EXPECT_EQ(s.state.thisWebFolderPath, "/home/me/Sites/site/");  // "/" appended
  EXPECT_EQ(s.state.RerozovarOutputPath, "/home/me/Out");        // taken as it is
  // The output path also becomes the save path, and unlike the web folder it gets no slash added.
  EXPECT_EQ(s.state.savePath, "/home/me/Out");
  EXPECT_EQ(s.state.WebFolderName, "site");
  EXPECT_EQ(s.state.prefStr, "rec1");
  EXPECT_EQ(s.state.pref3Str, "rec3");
  EXPECT_EQ(s.state.LogPath, s.data + "Trimora Logs/");
}

TEST(Startup, PathKeyRules) {
  struct Case {
    const char* general;  // the body of [General Preferences]
    const char* webFolder;
    const char* output;
  };
  // A value counts just when it is an absolute path; otherwise the next key for the output folder
  // is tried, so "Out" gives way to "/Out/". The key spelled "Ouput" is a key of its own and comes
  // last: "/Mid/" and "/New/" both win over its "/Old/".
  const Case cases[] = {
      {"Current Web Folder Path=/a/site/\n", "/a/site/", ""},
      {"Current Web Folder Path=site\n", "", ""},  // a bare name, or an old colon path
      {"Current Web Folder Path=HD:Users:me:site:\n", "", ""},
      {"Current Web Folder Path=\n", "", ""},
      {"Rerozovar Output Path=Out\nRerozovar Output Folder Path=/Out/\n", "", "/Out/"},
      {"Rerozovar Ouput Folder Path=/Old/\n", "", "/Old/"},
      {"Rerozovar Output Folder Path=/Mid/\nRerozovar Ouput Folder Path=/Old/\n", "", "/Mid/"},
      {"Rerozovar Output Path=/New/\nRerozovar Ouput Folder Path=/Old/\n", "", "/New/"},
      {"Rerozovar Output Path=a\nRerozovar Output Folder Path=b\n"
       "Rerozovar Ouput Folder Path=c\n", "", ""},
  };
  for (const auto& c : cases) {
    PrefFileItem prefs;
    // The text goes straight into the object, with no file involved, since both functions work
    // from PrefText.
    prefs.PrefText = std::string("h\n \n[General Preferences]\n") + c.general;
    EXPECT_EQ(webFolderPathFromPrefs(prefs), c.webFolder) << c.general;
    EXPECT_EQ(outputPathFromPrefs(prefs), c.output) << c.general;
  }
}

TEST(Startup, UnreadableFileIsReportedAndKept) {
  platform::TempFolder dir;
  const std::string folder = dir.path() + "Trimora/";
  // A folder in the file's place makes reading fail for any user, root included, which taking away
  // permissions would not.
  ASSERT_TRUE(platform::makeDirectories(folder + "Trimora Preferences", 0700));
  AppState state;
  ScriptedDialogs dialogs;
  // An unreadable file is no reason to stop: the program runs with empty settings, after one
  // message, and the log folder is still made.
  EXPECT_EQ(runStartup(folder, dir.path() + "data/", state, dialogs), StartupOutcome::Run);
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.lastMessage(), kUnreadablePreferences);
  EXPECT_EQ(state.thisWebFolderPath, "");
  EXPECT_TRUE(platform::isDirectory(state.LogPath));

  // The save must refuse and say so, and whatever stands in the file's place must still be there
  // afterwards.
  EXPECT_FALSE(savePreferences(state, dialogs));
  EXPECT_EQ(dialogs.lastMessage(), PrefFileItem::kWriteStringError);
  EXPECT_TRUE(platform::isDirectory(folder + "Trimora Preferences"));
}

TEST(Startup, NoPreferencesFolderStopsTheProgram) {
  platform::TempFolder dir;
  ASSERT_TRUE(platform::writeFileAtomic(dir.path() + "plain", "x"));
  AppState state;
  ScriptedDialogs dialogs;
  // The folder's parent is a file: nothing can be built.
  EXPECT_EQ(runStartup(dir.path() + "plain/Trimora/", dir.path() + "data/", state, dialogs),
            StartupOutcome::Quit);
  // The flag in the state has to agree with the returned outcome, for code that sees just the
  // state.
  EXPECT_TRUE(state.isQuitting);
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.lastMessage(), kNoPreferencesFile);
  EXPECT_EQ(dialogs.shown()[0].icon, 2);
}

// The logs and the backup an earlier version kept beside the preferences
// go to the data folder at the first start, nothing lost, links kept.
TEST(Startup, MovesTheOldLogsAndBackupToTheDataFolderOnce) {
  platform::TempFolder dir;
  const std::string config = dir.path() + "config/Trimora/";
  const std::string data = dir.path() + "share/Trimora/";
  const std::string elsewhere = dir.path() + "elsewhere/";
  ASSERT_TRUE(platform::makeDirectories(config + "Trimora Logs", 0700));
  ASSERT_TRUE(platform::makeDirectories(config + "Trimora Backup/site/sub", 0700));
  ASSERT_TRUE(platform::makeDirectories(elsewhere));
  ASSERT_TRUE(platform::writeFileAtomic(config + "Trimora Preferences", "h\n\n"));
  ASSERT_TRUE(platform::writeFileAtomic(config + "Trimora Logs/RerozovarLog", "rows\n"));
  ASSERT_TRUE(platform::writeFileAtomic(elsewhere + "TagCheckerLog", "tags\n"));
  // A log that is a link, written relative to the old folder.
  ASSERT_EQ(::symlink("../../../elsewhere/TagCheckerLog",
                      (config + "Trimora Logs/TagCheckerLog").c_str()), 0);
  ASSERT_TRUE(platform::writeFileAtomic(config + "Trimora Backup/site/sub/a.html", "<p>a</p>"));

  AppState state;
  ScriptedDialogs dialogs;
  ASSERT_EQ(runStartup(config, data, state, dialogs), StartupOutcome::Run);
  EXPECT_EQ(dialogs.count(), 0u);
  EXPECT_EQ(state.LogPath, data + "Trimora Logs/");
  std::string text;
  EXPECT_TRUE(platform::readFile(data + "Trimora Logs/RerozovarLog", text) && text == "rows\n");
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and report the file behind it.
  ASSERT_EQ(::lstat((data + "Trimora Logs/TagCheckerLog").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // Reading goes through the moved link. Its target climbs three levels, from the log folder to
  // the temporary folder, and the new log folder lies equally deep, so the same relative target
  // still fits.
  EXPECT_TRUE(platform::readFile(data + "Trimora Logs/TagCheckerLog", text) && text == "tags\n");
  EXPECT_TRUE(platform::readFile(data + "Trimora Backup/site/sub/a.html", text) && text == "<p>a</p>");
  EXPECT_FALSE(platform::exists(config + "Trimora Logs"));
  EXPECT_FALSE(platform::exists(config + "Trimora Backup"));
  EXPECT_TRUE(platform::isRegularFile(config + "Trimora Preferences"));

  // Once: a second start finds nothing to move and leaves the data alone.
  AppState again;
  // A fresh state, but the folders as the first start left them.
  ASSERT_EQ(runStartup(config, data, again, dialogs), StartupOutcome::Run);
  EXPECT_TRUE(platform::readFile(data + "Trimora Logs/RerozovarLog", text) && text == "rows\n");
}

// A move cut short left some of the old folder copied, some not: the next
// start finishes it; a file that differs from its copy is kept where it was.
TEST(Startup, FinishesAnInterruptedMoveWithoutLoss) {
  platform::TempFolder dir;
  const std::string config = dir.path() + "config/Trimora/";
  const std::string data = dir.path() + "share/Trimora/";
  // Both sides already have both folders, so the contents have to be merged file by file into what
  // is there.
  for (const std::string& f : {config + "Trimora Logs/", data + "Trimora Logs/",
                               config + "Trimora Backup/site/", data + "Trimora Backup/site/"})
    ASSERT_TRUE(platform::makeDirectories(f, 0700));
  // Copied already, its original not yet removed.
  ASSERT_TRUE(platform::writeFileAtomic(config + "Trimora Logs/RerozovarLog", "rows\n"));
  // Equal contents mark the file as already copied, so its original may go.
  ASSERT_TRUE(platform::writeFileAtomic(data + "Trimora Logs/RerozovarLog", "rows\n"));
  // Not reached yet.
  ASSERT_TRUE(platform::writeFileAtomic(config + "Trimora Backup/site/b.html", "b"));
  // Two different files of one name: neither is lost.
  ASSERT_TRUE(platform::writeFileAtomic(config + "Trimora Logs/LinkCheckerLog", "old\n"));
  // The contents differ, so both files stay where they are. The old log folder therefore survives,
  // while the old backup folder, emptied by the move, is gone.
  ASSERT_TRUE(platform::writeFileAtomic(data + "Trimora Logs/LinkCheckerLog", "new\n"));

  AppState state;
  ScriptedDialogs dialogs;
  ASSERT_EQ(runStartup(config, data, state, dialogs), StartupOutcome::Run);
  std::string text;
  EXPECT_TRUE(platform::readFile(data + "Trimora Logs/RerozovarLog", text) && text == "rows\n");
  EXPECT_FALSE(platform::exists(config + "Trimora Logs/RerozovarLog"));
  EXPECT_TRUE(platform::readFile(data + "Trimora Backup/site/b.html", text) && text == "b");
  EXPECT_FALSE(platform::exists(config + "Trimora Backup"));
  EXPECT_TRUE(platform::readFile(data + "Trimora Logs/LinkCheckerLog", text) && text == "new\n");
  EXPECT_TRUE(platform::readFile(config + "Trimora Logs/LinkCheckerLog", text) && text == "old\n");

  // One data folder for both: nothing is moved onto itself.
  ASSERT_TRUE(platform::writeFileAtomic(data + "Trimora Logs/TagCheckerLog", "tags\n"));
  AppState same;
  // With the same folder on both sides, a file would look like its own finished copy, and removing
  // the "original" would destroy it.
  ASSERT_EQ(runStartup(data, data, same, dialogs), StartupOutcome::Run);
  EXPECT_TRUE(platform::readFile(data + "Trimora Logs/TagCheckerLog", text) && text == "tags\n");
}

}  // namespace trimora
