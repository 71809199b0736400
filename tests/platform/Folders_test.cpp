#include "platform/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/System.h"

namespace trimora::platform {

namespace {
// Sets an environment variable for the scope of the object.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 0777;
}
}  // namespace

TEST(Folders, PreferencesFolderFollowsXdgConfigHome) {
  {
    EnvVar xdg("XDG_CONFIG_HOME", "/cfg/here");
    EXPECT_EQ(preferencesFolder(), "/cfg/here/Trimora/");
  }
  {
    EnvVar xdg("XDG_CONFIG_HOME", "relative/dir");  // ignored: not absolute
    EnvVar home("HOME", "/home/ann");
    EXPECT_EQ(preferencesFolder(), "/home/ann/.config/Trimora/");
  }
  {
    EnvVar xdg("XDG_CONFIG_HOME", nullptr);
    EnvVar home("HOME", "/home/bob/");
    EXPECT_EQ(preferencesFolder(), "/home/bob/.config/Trimora/");
  }
}

TEST(Folders, PrivateFolderIsMadeWithMode0700) {
  TempFolder tmp;
  ASSERT_TRUE(tmp.ok()) << tmp.error();
  EXPECT_EQ(modeOf(tmp.path()), 0700u);
  const std::string prefs = tmp.path() + "config/Trimora/";
  ASSERT_TRUE(ensurePrivateFolder(prefs));
  EXPECT_EQ(modeOf(prefs), 0700u);
  EXPECT_TRUE(ensurePrivateFolder(prefs));  // already there
  ASSERT_TRUE(writeFileAtomic(tmp.path() + "file", "x"));
  EXPECT_FALSE(ensurePrivateFolder(tmp.path() + "file"));
}

TEST(Folders, TempFolderIsClearedAndRemoved) {
  std::string path;
  {
    TempFolder tmp;
    ASSERT_TRUE(tmp.ok());
    path = tmp.path();
    ASSERT_TRUE(makeDirectories(path + "a/b"));
    ASSERT_TRUE(writeFileAtomic(path + "a/b/c.png", "png"));
    // A link to a folder outside is removed, never followed.
    TempFolder outside;
    ASSERT_TRUE(writeFileAtomic(outside.path() + "keep", "k"));
    ASSERT_EQ(::symlink(outside.path().c_str(), (path + "link").c_str()), 0);
    ASSERT_TRUE(tmp.clear());
    EXPECT_TRUE(isDirectory(path));
    EXPECT_FALSE(exists(path + "a"));
    EXPECT_FALSE(exists(path + "link"));
    EXPECT_TRUE(exists(outside.path() + "keep"));
    ASSERT_TRUE(writeFileAtomic(path + "d", "d"));
  }
  EXPECT_FALSE(exists(path));
}

TEST(System, NamesAndVersion) {
  EXPECT_FALSE(userShortName().empty());
  EXPECT_FALSE(userLongName().empty());
  EXPECT_EQ(systemVersion().rfind("Linux ", 0), 0u);
}

}  // namespace trimora::platform
