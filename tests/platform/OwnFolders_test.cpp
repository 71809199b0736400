// The folders and files of the program's own trees (the duplicate, the
// backup): which folder of them stands for a folder of the web folder when
// letter case differs, a link where such a folder belongs, and a disk that
// keeps no modes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "platform/CaseFreeLookup.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "support/CaseFreeDisk.h"

namespace trimora::platform {
namespace {

TEST(CaseFreeLookup, TheNameThatStandsForAnItemOnTheOtherSide) {
  const CaseFreeIndex here({"IMG", "Images", "img", "docs"});
  struct Case {
    const char* name;
    std::set<std::string> there;  // names the other side holds itself
    const char* found;            // "" for none
  } cases[] = {
      {"docs", {}, "docs"},                  // its own name first
      {"Docs", {"Docs"}, "docs"},            // in another case
      {"images", {"images"}, "Images"},
      {"Img", {"Img"}, "IMG"},               // the first in byte order...
      {"Img", {"Img", "IMG"}, "img"},        // ...unless it stands for another item there
      {"Img", {"Img", "IMG", "img"}, ""},
      {"IMG", {"IMG", "img"}, "IMG"},        // its own name, whatever else is there
      {"fonts", {}, ""},
  };
  for (const Case& c : cases) {
    const std::string* hit =
        here.findFor(c.name, [&](const std::string& n) { return c.there.count(n) != 0; });
    EXPECT_EQ(hit ? *hit : std::string(), c.found) << c.name;
  }
}

TEST(OwnFolders, ALinkGivesWayToAFolderAndIsNeverFollowed) {
  TempFolder tmp;
  const std::string root = tmp.path();
  ASSERT_TRUE(makeDirectories(root + "elsewhere/kept"));
  ASSERT_TRUE(makeDirectories(root + "own/present"));
  ASSERT_TRUE(writeFileAtomic(root + "own/file", "x"));
  ASSERT_EQ(::symlink((root + "elsewhere").c_str(), (root + "own/linked").c_str()), 0);
  ASSERT_EQ(::symlink((root + "nowhere").c_str(), (root + "own/dangling").c_str()), 0);

  for (const char* name : {"present", "linked", "dangling", "new"}) {
    EXPECT_TRUE(makeRealFolder(root + "own/" + name)) << name;
    struct stat st {};
    ASSERT_EQ(::lstat((root + "own/" + name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << name;
  }
  EXPECT_TRUE(isDirectory(root + "elsewhere/kept")) << "the link's folder is left as it is";
  const FileResult inTheWay = makeRealFolder(root + "own/file");
  EXPECT_FALSE(inTheWay);
  EXPECT_EQ(inTheWay.code, ENOTDIR);
  EXPECT_TRUE(isRegularFile(root + "own/file"));
  EXPECT_EQ(makeRealFolder(root + "missing/sub").code, ENOENT);
}

// On a FAT disk (a USB stick) files have the mode the disk gives them all:
// a file of the program's is replaced there all the same.
TEST(OwnFolders, AFileIsReplacedOnADiskThatKeepsNoModes) {
  TempFolder tmp;
  ASSERT_TRUE(makeDirectories(tmp.path() + "stick"));
  testing::CaseFreeDisk disk(tmp.path() + "fat.img", tmp.path() + "stick");
  if (!disk.why().empty()) GTEST_SKIP() << disk.why();
  const std::string path = tmp.path() + "stick/page.html";
  for (const char* data : {"first", "second, longer", "third"}) {
    const FileResult r = writeFileAtomic(path, data, Durability::Unsynced);
    EXPECT_TRUE(r) << r.error;
    std::string read;
    EXPECT_TRUE(readFile(path, read));
    EXPECT_EQ(read, data);
  }
}

}  // namespace
}  // namespace trimora::platform
