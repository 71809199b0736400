/*
 * Checks which folders are picked from the environment, which modes they get, and how temporary
 * folders are cleared and removed. Tests that touch the disk work below a TempFolder of their own,
 * and EnvVar points the XDG, HOME or TMPDIR variables where the case needs them. Both undo
 * themselves at the end of their scope, in reverse order of declaration. The environment belongs
 * to the whole process, so two of these tests must not run at once in threads of one process.
 */
#include "platform/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/System.h"

namespace trimora::platform {

namespace {
// Sets an environment variable for the scope of the object.
class EnvVar {
 public:
  // The old value is copied before setenv, which may overwrite or move the text getenv pointed to.
  // A null value unsets the variable, which is not the same as setting it to an empty string.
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
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char* name_;
  // Holds nothing if the variable was not set before, so the destructor unsets it again instead of
  // leaving it empty.
  std::optional<std::string> old_;
};

// Gives the permission bits alone: the mask drops the file type and the sticky bit, so 01777 would
// read as 0777. A link is followed to its target.
mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 0777;
}
}  // namespace

TEST(Folders, PreferencesFolderFollowsXdgConfigHome) {
  {
    EnvVar xdg("XDG_CONFIG_HOME", "/cfg/here");
    // The value ends in a slash here and the one above does not; both must give exactly one slash
    // before Trimora.
    EnvVar data("XDG_DATA_HOME", "/data/here/");
    EXPECT_EQ(preferencesFolder(), "/cfg/here/Trimora/");
    EXPECT_EQ(dataFolder(), "/data/here/Trimora/");
  }
  {
    EnvVar xdg("XDG_CONFIG_HOME", "relative/dir");  // ignored: not absolute
    EnvVar data("XDG_DATA_HOME", "relative/data");
    EnvVar home("HOME", "/home/ann");
    EXPECT_EQ(preferencesFolder(), "/home/ann/.config/Trimora/");
    EXPECT_EQ(dataFolder(), "/home/ann/.local/share/Trimora/");
  }
  {
    EnvVar xdg("XDG_CONFIG_HOME", nullptr);
    EnvVar data("XDG_DATA_HOME", nullptr);
    EnvVar home("HOME", "/home/bob/");
    EXPECT_EQ(preferencesFolder(), "/home/bob/.config/Trimora/");
    EXPECT_EQ(dataFolder(), "/home/bob/.local/share/Trimora/");
  }
}

TEST(Folders, PrivateFolderIsMadeWithMode0700) {
  TempFolder tmp;
  ASSERT_TRUE(tmp.ok()) << tmp.error();
  EXPECT_EQ(modeOf(tmp.path()), 0700u);
  // Neither config nor Trimora exists yet, so the missing parent has to be made too.
  const std::string prefs = tmp.path() + "config/Trimora/";
  ASSERT_TRUE(ensurePrivateFolder(prefs));
  EXPECT_EQ(modeOf(prefs), 0700u);
  EXPECT_TRUE(ensurePrivateFolder(prefs));  // already there
  ASSERT_TRUE(writeFileAtomic(tmp.path() + "file", "x"));
  EXPECT_FALSE(ensurePrivateFolder(tmp.path() + "file"));
}

// The folder a running program shares with its later starts is one that
// no other user can reach or plant a file in: $XDG_RUNTIME_DIR only when it
// is such a folder, else the cache folder, made or closed so.
TEST(Folders, TheOwnPrivateFolderIsOneNoOtherUserCanReach) {
  TempFolder tmp;
  const std::string shared = tmp.path() + "shared/", runtime = tmp.path() + "runtime/";
  ASSERT_TRUE(makeDirectories(shared, 0700));
  // chmod sets the bits as given, whereas the mode of a newly made folder is cut down by the
  // umask.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);  // as /tmp is
  ASSERT_TRUE(makeDirectories(runtime, 0700));
  ASSERT_EQ(::symlink(runtime.c_str(), (tmp.path() + "link").c_str()), 0);
  const std::string cache = tmp.path() + "cache/Trimora/";
  EnvVar cacheHome("XDG_CACHE_HOME", (tmp.path() + "cache").c_str());
  const std::string link = tmp.path() + "link", missing = tmp.path() + "missing";
  const struct {
    const char* runtime;  // nullptr: unset
    std::string chosen;
  } cases[] = {
      {runtime.c_str(), runtime},
      {shared.c_str(), cache},
      {link.c_str(), cache},  // a link to a private folder is no folder of its own
      {missing.c_str(), cache},
      {"relative", cache},
      {nullptr, cache},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.runtime ? c.runtime : "(unset)");
    // Declared inside the loop so that each case starts from the restored environment.
    EnvVar xdg("XDG_RUNTIME_DIR", c.runtime);
    std::string why;
    EXPECT_EQ(ownPrivateFolder(why), c.chosen) << why;
    EXPECT_EQ(modeOf(c.chosen), 0700u);
  }

  // The cache folder left open is closed; one that is a link is refused.
  EnvVar xdg("XDG_RUNTIME_DIR", nullptr);
  ASSERT_EQ(::chmod(cache.c_str(), 0755), 0);
  std::string why;
  EXPECT_EQ(ownPrivateFolder(why), cache);
  EXPECT_EQ(modeOf(cache), 0700u);
  // The real folder must go before a link can take its name, and its parent is made again because
  // symlink makes no parents.
  ASSERT_TRUE(removeTree(tmp.path() + "cache"));
  ASSERT_TRUE(makeDirectories(tmp.path() + "cache", 0700));
  // The link points to a folder that exists, so the refusal below comes from the link itself and
  // not from a missing target.
  ASSERT_EQ(::symlink(shared.c_str(), (tmp.path() + "cache/Trimora").c_str()), 0);
  EXPECT_EQ(ownPrivateFolder(why), "");
  EXPECT_NE(why.find(cache), std::string::npos) << why;
}

TEST(Folders, TempFolderIsClearedAndRemoved) {
  // Outlives the inner scope, so the path can still be looked up once its TempFolder is gone.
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
    // Written after clear, so the destructor meets a folder that is not empty.
    ASSERT_TRUE(writeFileAtomic(path + "d", "d"));
  }
  EXPECT_FALSE(exists(path));
}

TEST(Folders, StaleTempFoldersOfEndedProcessesGoAtTheNextStart) {
  TempFolder base;
  ASSERT_TRUE(base.ok());
  // Set after base is made and restored before base is removed, so the later TempFolder and the
  // search for stale ones both work inside base.
  EnvVar tmpdir("TMPDIR", base.path().c_str());
  // A process that has ended, as a run stopped by kill has.
  const pid_t child = ::fork();
  // _exit skips the exit handlers and the flushing of buffers the child copied from the test run.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  // Until the parent waits for it, an ended child remains a zombie and its process number still
  // counts as in use.
  int status = 0;
  ::waitpid(child, &status, 0);
  // The form is trimora-, the process number, a dash and six characters, as in
  // trimora-4711-Ab12Cd.
  const std::string dead = "trimora-" + std::to_string(child) + "-Ab12Cd";
  const std::string alive = "trimora-" + std::to_string(::getpid()) + "-Ab12Cd";
  for (const std::string& name : {dead, alive, std::string("trimora-notes"),
                                  "trimora-" + std::to_string(child) + "-short"}) {
    ASSERT_TRUE(makeDirectories(base.path() + name + "/pngfolder"));
    ASSERT_TRUE(writeFileAtomic(base.path() + name + "/pngfolder/a.png", "png"));
  }
  // The name has the right form and the number of an ended process, but it is a plain file and
  // must stay.
  ASSERT_TRUE(writeFileAtomic(base.path() + "trimora-" + std::to_string(child) + "-File01", "x"));
  TempFolder mine;  // named for this process
  ASSERT_TRUE(mine.ok());
  EXPECT_EQ(mine.path().rfind(base.path() + "trimora-" + std::to_string(::getpid()) + "-", 0), 0u);

  // Of the six entries in base only the dead one goes: alive and mine carry the number of this
  // running process, two names do not have the full form, and one is a file.
  EXPECT_EQ(removeStaleTempFolders(), 1u);
  EXPECT_FALSE(exists(base.path() + dead));
  EXPECT_TRUE(isDirectory(base.path() + alive));
  EXPECT_TRUE(isDirectory(base.path() + "trimora-notes"));
  EXPECT_TRUE(isDirectory(base.path() + "trimora-" + std::to_string(child) + "-short"));
  EXPECT_TRUE(exists(base.path() + "trimora-" + std::to_string(child) + "-File01"));
  EXPECT_TRUE(isDirectory(mine.path()));
}

TEST(System, NamesAndVersion) {
  EXPECT_FALSE(userShortName().empty());
  EXPECT_FALSE(userLongName().empty());
  EXPECT_EQ(systemVersion().rfind("Linux ", 0), 0u);
}

}  // namespace trimora::platform
