#include "logs/LogFiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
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
  // A locked log is not unlocked.
  ::chmod((f.path + "TagCheckerLog").c_str(), 0444);
  const platform::FileResult locked = clearHistoryLog(f.path + "TagCheckerLog");
  EXPECT_FALSE(locked);
  EXPECT_NE(locked.error.find("locked"), std::string::npos);
  EXPECT_EQ(f.read("TagCheckerLog"), "kept\n");
  // A folder that cannot be written.
  ::chmod((f.path + "TagCheckerLog").c_str(), 0644);
  ::chmod(f.path.c_str(), 0500);
  if (::geteuid() != 0) {
    EXPECT_FALSE(clearHistoryLog(f.path + "TagCheckerLog"));
    EXPECT_FALSE(saveCurrentLog(f.path + "saved", "x"));
    EXPECT_EQ(f.read("TagCheckerLog"), "kept\n");
  }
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

}  // namespace
}  // namespace trimora::logs
