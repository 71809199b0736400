#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "platform/FileCopy.h"
#include "platform/Folders.h"

namespace trimora::platform {
namespace {

mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  listDirectory(folder, names);
  return names;
}

TEST(Files, ANewFileGetsTheUmasksModeAndAReplacedOneKeepsItsOwn) {
  TempFolder tmp;
  const mode_t old = ::umask(027);
  ASSERT_TRUE(writeFileAtomic(tmp.path() + "new.html", "a", Durability::Unsynced));
  EXPECT_EQ(modeOf(tmp.path() + "new.html"), 0640u);
  ASSERT_EQ(::chmod((tmp.path() + "new.html").c_str(), 0604), 0);
  ASSERT_TRUE(writeFileAtomic(tmp.path() + "new.html", "bc", Durability::Unsynced));
  ::umask(old);
  EXPECT_EQ(modeOf(tmp.path() + "new.html"), 0604u);
  std::string data;
  ASSERT_TRUE(readFile(tmp.path() + "new.html", data));
  EXPECT_EQ(data, "bc");
  EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"new.html"}) << "no temporary is left";
}

TEST(Files, ReadingGivesTheWholeFileWhateverItsSizeSays) {
  TempFolder tmp;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536},
                                 std::size_t{3 << 20} + 7}) {
    SCOPED_TRACE(size);
    std::string data(size, 'a');
    for (std::size_t i = 0; i < size; i += 4093) data[i] = static_cast<char>('b' + i % 7);
    ASSERT_TRUE(writeFileAtomic(tmp.path() + "f", data, Durability::Unsynced));
    std::string read = "left over";
    ASSERT_TRUE(readFile(tmp.path() + "f", read));
    EXPECT_TRUE(read == data);
  }
  // A file that tells no size is read to its end.
  std::string status;
  ASSERT_TRUE(readFile("/proc/self/status", status));
  EXPECT_NE(status.find("\nPid:"), std::string::npos);
  EXPECT_FALSE(readFile(tmp.path() + "missing", status));
}

TEST(Files, AFolderFoundInsideTheRootIsLookedAtAgainBeforeEachWrite) {
  TempFolder tmp;
  const std::string root = tmp.path() + "out/";
  const std::string outside = tmp.path() + "elsewhere/";
  ASSERT_TRUE(makeDirectories(root + "site"));
  ASSERT_TRUE(makeDirectories(outside));
  FoldersWithin found;
  ASSERT_TRUE(writeFileWithin(root, root + "site/a.html", "a", &found));
  ASSERT_TRUE(writeFileWithin(root, root + "site/b.html", "b", &found));
  ASSERT_TRUE(writeFileWithin(root, root + "site/new/c.html", "c", &found)) << "made on the way";

  // The folder found before is now a link leading outside the root.
  ASSERT_EQ(std::rename((root + "site").c_str(), (root + "moved").c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (root + "site").c_str()), 0);
  const FileResult r = writeFileWithin(root, root + "site/d.html", "d", &found);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error.rfind("the folder lies outside ", 0), 0u) << r.error;
  EXPECT_FALSE(makeFolderWithin(root, root + "site/e.html", &found));
  EXPECT_TRUE(namesIn(outside).empty());

  // Folders are found side by side from several workers.
  FoldersWithin shared;
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(writeFileWithin(root, root + "moved/w" + std::to_string(w) + "-" +
                                              std::to_string(i) + ".html",
                                    "x", &shared));
    });
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(namesIn(root + "moved").size(), 2u + 1u + 80u);
}

}  // namespace
}  // namespace trimora::platform

namespace trimora::platform {
namespace {

TEST(Files, ACaseOnlyRenameNeverReplacesAFileOfItsOwn) {
  // On a disk that keeps letter case apart, "page.html" is another file:
  // the rename by way of a name of its own is undone, and both stay.
  TempFolder tmp;
  const std::string a = tmp.path() + "Page.html", b = tmp.path() + "page.html";
  ASSERT_TRUE(writeFileAtomic(a, "A", Durability::Unsynced));
  ASSERT_TRUE(writeFileAtomic(b, "B", Durability::Unsynced));
  const FileResult r = renameNoReplace(a, b);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.code, EEXIST);
  EXPECT_EQ(namesIn(tmp.path()).size(), 2u);
  std::string data;
  ASSERT_TRUE(readFile(a, data));
  EXPECT_EQ(data, "A");

  ASSERT_EQ(::unlink(b.c_str()), 0);
  EXPECT_TRUE(renameNoReplace(a, b));
  EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"page.html"});
}

TEST(FileCopy, ACopyThatKeepsWhatIsThereLeavesNothingOfItsOwn) {
  TempFolder tmp;
  const std::string src = tmp.path() + "src/a.png", dst = tmp.path() + "dst/";
  ASSERT_TRUE(makeDirectories(dst));
  ASSERT_TRUE(makeDirectories(tmp.path() + "src"));
  ASSERT_TRUE(writeFileAtomic(src, "new", Durability::Unsynced));
  ASSERT_TRUE(writeFileAtomic(dst + "a.png", "optimized", Durability::Unsynced));
  EXPECT_EQ(copyFile(src, dst, "a.png", true, 0, WhenThere::Keep), 0);
  std::string data;
  ASSERT_TRUE(readFile(dst + "a.png", data));
  EXPECT_EQ(data, "optimized");
  EXPECT_EQ(namesIn(dst), std::vector<std::string>{"a.png"}) << "no temporary copy is left";

  EXPECT_EQ(copyFile(src, dst, "b.png", true, 0, WhenThere::Keep), 0);
  ASSERT_TRUE(readFile(dst + "b.png", data));
  EXPECT_EQ(data, "new");
  EXPECT_EQ(copyFile(src, dst, "a.png"), 0);
  ASSERT_TRUE(readFile(dst + "a.png", data));
  EXPECT_EQ(data, "new") << "by default the copy replaces";
}

}  // namespace
}  // namespace trimora::platform
