// Throwing a folder away on another disk than the home: it goes to that
// disk's own trash, by rename, with a note the file manager can put it
// back from; a trash that another user could have planted is not used,
// and when no trash can take it, it stays where it is.

#include "platform/Trash.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "support/ScopedEnv.h"
#include "support/SmallDisk.h"

namespace trimora::platform {

namespace {

// A small disk of its own mounted on a folder for one case, taken away
// again at its end.
class OtherDisk {
 public:
  explicit OtherDisk(const std::string& folder) : folder_(folder) {
    makeDirectories(folder);
    mounted_ = testing::mountSmallDisk(folder, 1 << 20);
  }
  ~OtherDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Makes the disk read-only.
  bool lock() {
    return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

std::string text(const std::string& path) {
  std::string out;
  readFile(path, out);
  return out;
}

}  // namespace

TEST(Trash, AFolderOnAnotherDiskGoesToThatDisksOwnTrash) {
  TempFolder tmp;
  testing::ScopedEnv data("XDG_DATA_HOME", tmp.path() + "data");
  const std::string uid = std::to_string(::getuid());
  struct Case {
    const char* name;
    std::function<void(const std::string& top)> before;  // what the disk holds already
    const char* trash;  // where the folder goes, below the disk's top
  };
  const Case cases[] = {
      {"a disk without a trash yet", nullptr, ".Trash-$uid/"},
      {"the administrator's shared trash",
       [](const std::string& top) {
         ASSERT_TRUE(makeDirectories(top + ".Trash"));
         ASSERT_EQ(::chmod((top + ".Trash").c_str(), 01777), 0);
       },
       ".Trash/$uid/"},
      {"a shared trash without the sticky bit is not used",
       [](const std::string& top) {
         ASSERT_TRUE(makeDirectories(top + ".Trash"));
         ASSERT_EQ(::chmod((top + ".Trash").c_str(), 0777), 0);
       },
       ".Trash-$uid/"},
      {"a shared trash that is a link is not used",
       [](const std::string& top) {
         ASSERT_TRUE(makeDirectories(top + "elsewhere"));
         ASSERT_EQ(::chmod((top + "elsewhere").c_str(), 01777), 0);
         ASSERT_EQ(::symlink("elsewhere", (top + ".Trash").c_str()), 0);
       },
       ".Trash-$uid/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string top = tmp.path() + "disk/";
    OtherDisk disk(top);
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    if (c.before) c.before(top);
    const std::string item = top + "Sites/Rerozovar Output";
    ASSERT_TRUE(makeDirectories(item + "/shop"));
    ASSERT_TRUE(writeFileAtomic(item + "/shop/index.html", "<p>shop</p>"));

    const FileResult r = moveToTrash(item + "/");
    ASSERT_TRUE(r) << r.error;
    std::string trash = c.trash;
    trash.replace(trash.find("$uid"), 4, uid);
    EXPECT_FALSE(exists(item));
    EXPECT_EQ(text(top + trash + "files/Rerozovar Output/shop/index.html"), "<p>shop</p>");
    // The note names the folder from the disk's top.
    const std::string note = text(top + trash + "info/Rerozovar Output.trashinfo");
    EXPECT_NE(note.find("[Trash Info]\nPath=Sites/Rerozovar%20Output\nDeletionDate="),
              std::string::npos)
        << note;
    struct stat st;
    ASSERT_EQ(::lstat((top + trash).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "no one else can look inside";
    EXPECT_FALSE(exists(homeTrashFolder())) << "nothing in the home trash";
  }
}

TEST(Trash, AFolderNoTrashCanTakeStaysWhereItIs) {
  TempFolder tmp;
  testing::ScopedEnv data("XDG_DATA_HOME", tmp.path() + "data");
  const std::string uid = std::to_string(::getuid());
  struct Case {
    const char* name;
    std::function<bool(OtherDisk& disk, const std::string& top)> before;
  };
  const Case cases[] = {
      {"a read-only disk", [](OtherDisk& disk, const std::string&) { return disk.lock(); }},
      {"its trash planted as a link by someone else",
       [uid](OtherDisk&, const std::string& top) {
         return makeDirectories(top + "theirs").ok &&
                ::symlink("theirs", (top + ".Trash-" + uid).c_str()) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string top = tmp.path() + "disk/";
    OtherDisk disk(top);
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    const std::string item = top + "Rerozovar Output";
    ASSERT_TRUE(makeDirectories(item + "/shop"));
    ASSERT_TRUE(c.before(disk, top));

    const FileResult r = moveToTrash(item);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("another disk"), std::string::npos) << r.error;
    EXPECT_TRUE(isDirectory(item + "/shop"));
    EXPECT_FALSE(exists(top + "theirs/files"));
  }
}

}  // namespace trimora::platform
