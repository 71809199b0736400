#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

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
