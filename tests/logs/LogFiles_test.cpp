#include "logs/LogFiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>

namespace trimora::logs {
namespace {

struct Folder {
  Folder() {
    char name[] = "/tmp/logfiles-XXXXXX";
    path = std::string(::mkdtemp(name)) + "/";
  }
  ~Folder() {
    ::chmod(path.c_str(), 0700);
    std::filesystem::remove_all(path);
  }
  std::string read(const std::string& name) const {
    std::string out;
    platform::readFile(path + name, out);
    return out;
  }
  std::string path;
};

TEST(LogFiles, SaveCopyAndClear) {
  Folder f;
  ASSERT_TRUE(saveCurrentLog(f.path + "Site RerozovarLog", "a\t 1\t 2\r\nb\t 3\t 4\rc"));
  EXPECT_EQ(f.read("Site RerozovarLog"), "a\t 1\t 2\nb\t 3\t 4\nc") << "LF, nothing added";

  const std::string bytes = "- LOG  x -\n\nSite/\x8E.html\t  10\t 1\r\n \n";  // any bytes
  ASSERT_TRUE(platform::writeFileAtomic(f.path + "RerozovarLog", bytes));
  ASSERT_TRUE(copyHistoryLog(f.path + "RerozovarLog", f.path + "copy"));
  EXPECT_EQ(f.read("copy"), bytes);
  EXPECT_EQ(fileSize(f.path + "copy"), static_cast<long long>(bytes.size()));

  ASSERT_TRUE(clearHistoryLog(f.path + "RerozovarLog"));
  EXPECT_EQ(fileSize(f.path + "RerozovarLog"), 0);
  EXPECT_EQ(fileSize(f.path + "missing"), -1);
}

TEST(LogFiles, FailuresAreReportedAndLeaveTheLog) {
  Folder f;
  ASSERT_TRUE(platform::writeFileAtomic(f.path + "TagCheckerLog", "kept\n"));
  EXPECT_FALSE(copyHistoryLog(f.path + "missing", f.path + "copy"));
  EXPECT_FALSE(clearHistoryLog(f.path + "missing"));
  EXPECT_FALSE(saveCurrentLog(f.path + "no folder/saved", "x"));
  // A folder that takes no new file.
  ::chmod(f.path.c_str(), 0500);
  if (::geteuid() != 0) {
    EXPECT_FALSE(saveCurrentLog(f.path + "saved", "x"));
    EXPECT_FALSE(platform::exists(f.path + "saved"));
  }
}

// A log saved under a name that is a link goes to the file it leads to,
// which keeps its mode and its label; a history log its owner locked is
// emptied when the user says Clear, and stays locked.
TEST(LogFiles, TheUsersFilesStayWhatTheyWere) {
  Folder f;
  const std::string target = f.path + "kept.txt", link = f.path + "link.txt";
  ASSERT_TRUE(platform::writeFileAtomic(target, "old"));
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const bool labels = ::setxattr(target.c_str(), "user.xdg.tags", "red", 3, 0) == 0;
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const auto stillLinkedFile = [&](const std::string& content) {
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(f.read("kept.txt"), content);
    if (labels) {
      char value[8] = {};
      EXPECT_EQ(::getxattr(target.c_str(), "user.xdg.tags", value, sizeof value), 3);
    }
  };
  ASSERT_TRUE(saveCurrentLog(link, "a\rb"));
  stillLinkedFile("a\nb");
  ASSERT_TRUE(platform::writeFileAtomic(f.path + "RerozovarLog", "rows\n"));
  ASSERT_TRUE(copyHistoryLog(f.path + "RerozovarLog", link));
  stillLinkedFile("rows\n");

  const std::string locked = f.path + "TagCheckerLog";
  ASSERT_TRUE(platform::writeFileAtomic(locked, "rows\n"));
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  ASSERT_TRUE(clearHistoryLog(locked));
  EXPECT_EQ(fileSize(locked), 0);
  struct stat st {};
  ASSERT_EQ(::stat(locked.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST(LogFiles, HistoryRowsOfAnOlderLog) {
  // Mac Roman with CR line ends.
  const auto rows = historyRows("- LOG  x -\r\rSite/caf\x8E.html  \t  10\t 1\r \r");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2].cells, (std::vector<std::string>{"Site/caf\xC3\xA9.html", "  10", " 1"}));
  EXPECT_EQ(rows[3].cells, std::vector<std::string>{" "});
  EXPECT_EQ(historyRows("Site/caf\xC3\xA9.html\tok")[0].cells[0], "Site/caf\xC3\xA9.html");
  EXPECT_TRUE(historyRows("").empty());
}

TEST(LogFiles, EachRunsBlockOfAHistoryLogIsReadInItsOwnSet) {
  // Blocks of the older version's Mac Roman beside newer ones in UTF-8, in
  // either order; a header not at the start of a line begins no block.
  const std::string mac = "- LOG  1 -\rSite/caf\x8E.html\tok\r";
  const std::string utf8 = "- LOG  2 -\nSite/caf\xC3\xA9.html\tok\n";
  const std::string cafe = "Site/caf\xC3\xA9.html";
  for (const std::string& log : {mac + utf8, utf8 + mac, utf8 + mac + utf8}) {
    const auto rows = historyRows(log);
    for (const auto& row : rows)
      if (row.cells[0].starts_with("Site/")) EXPECT_EQ(row.cells[0], cafe) << log;
  }
  const auto within = historyRows("- LOG  1 -\rx - LOG  \xC3\xA9\r\x8E\r");
  ASSERT_EQ(within.size(), 3u);
  EXPECT_EQ(within[1].cells[0], "x - LOG  \xE2\x88\x9A\xC2\xA9");  // one block: Mac Roman
}

}  // namespace
}  // namespace trimora::logs
