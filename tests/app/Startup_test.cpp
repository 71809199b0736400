#include "app/Startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/ScriptedDialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"

namespace trimora {

namespace {
mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

// Starts with a preferences file holding text (nullptr: no file).
struct Started {
  platform::TempFolder dir;
  std::string folder;
  AppState state;
  ScriptedDialogs dialogs;
  StartupOutcome outcome{};

  explicit Started(const char* text) {
    folder = dir.path() + "config/Trimora/";
    if (text) {
      EXPECT_TRUE(platform::makeDirectories(folder, 0700));
      EXPECT_TRUE(platform::writeFileAtomic(folder + "Trimora Preferences", text));
    }
    outcome = runStartup(folder, state, dialogs);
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
  EXPECT_EQ(text, "This file has been created by Trimora from Velmark Software.\n\n");
  EXPECT_EQ(s.state.LogPath, s.folder + "Trimora Logs/");
  EXPECT_TRUE(platform::isDirectory(s.state.LogPath));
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
  EXPECT_EQ(s.outcome, StartupOutcome::Run);
  EXPECT_EQ(s.state.thisWebFolderPath, "/home/me/Sites/site/");  // "/" appended
  EXPECT_EQ(s.state.RerozovarOutputPath, "/home/me/Out");        // taken as it is
  EXPECT_EQ(s.state.savePath, "/home/me/Out");
  EXPECT_EQ(s.state.WebFolderName, "site");
  EXPECT_EQ(s.state.prefStr, "rec1");
  EXPECT_EQ(s.state.pref3Str, "rec3");
  EXPECT_EQ(s.state.LogPath, s.folder + "Trimora Logs/");
}

TEST(Startup, PathKeyRules) {
  struct Case {
    const char* general;  // the body of [General Preferences]
    const char* webFolder;
    const char* output;
  };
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
    prefs.PrefText = std::string("h\n \n[General Preferences]\n") + c.general;
    EXPECT_EQ(webFolderPathFromPrefs(prefs), c.webFolder) << c.general;
    EXPECT_EQ(outputPathFromPrefs(prefs), c.output) << c.general;
  }
}

TEST(Startup, UnreadableFileIsReportedAndKept) {
  platform::TempFolder dir;
  const std::string folder = dir.path() + "Trimora/";
  ASSERT_TRUE(platform::makeDirectories(folder + "Trimora Preferences", 0700));
  AppState state;
  ScriptedDialogs dialogs;
  EXPECT_EQ(runStartup(folder, state, dialogs), StartupOutcome::Run);
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.lastMessage(), kUnreadablePreferences);
  EXPECT_EQ(state.thisWebFolderPath, "");
  EXPECT_TRUE(platform::isDirectory(state.LogPath));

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
  EXPECT_EQ(runStartup(dir.path() + "plain/Trimora/", state, dialogs), StartupOutcome::Quit);
  EXPECT_TRUE(state.isQuitting);
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.lastMessage(), kNoPreferencesFile);
  EXPECT_EQ(dialogs.shown()[0].icon, 2);
}

}  // namespace trimora
