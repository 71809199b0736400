/*
 * Checks the texts RunLog builds at the end of a run and where they are kept. The summary tests
 * cover the totals and the status row that stands in when nothing was logged. The history tests
 * cover the padded text block, its header and appending to a log on disk, for which a test Site
 * supplies the folder. The last test covers CurrentLogs, which holds texts in memory by web folder
 * and function.
 */
#include "processing/RunLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "processing/RunTestSupport.h"

namespace trimora {
namespace {

TEST(Summary, RowsForAnOptimizeRunOverTheWebFolder) {
  // 1234 of 5000 is 24.68 percent, rounded to 25; the speed sentence in row 3 turns that 25 into
  // 38.
  const long long percent = RunLog::percentSaved(1234, 5000);
  EXPECT_EQ(percent, 25);
  const auto rows = RunLog::summaryRows(5000, 1234, percent);
  ASSERT_EQ(rows.size(), 5u);
  for (std::size_t i : {0u, 2u, 4u})
    EXPECT_EQ(rows[i].cells, (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(rows[1].cells[0],
            "Original Total Size (Web Files): 5000   Total Bytes Saved & Percentage Saved: ");
  EXPECT_EQ(rows[1].cells[1], "1234");
  EXPECT_EQ(rows[1].cells[2], "25");
  EXPECT_EQ(rows[3].cells[0], "Average load and display time of your site is 38% faster");
}

TEST(Summary, SpeedUpFigureAndPercentage) {
  // The figure does not rise all the way: 64 gives 99, while 65 and 100 both give 90.
  const std::pair<long long, long long> cases[] = {{0, 0}, {25, 38}, {64, 99},
                                                   {65, 90}, {100, 90}};
  for (auto [p, n] : cases) EXPECT_EQ(RunLog::speedUpFigure(p), n) << p;
  EXPECT_EQ(RunLog::percentSaved(10, 0), 0) << "nothing measured";
  // Totals beyond 32 bits.
  EXPECT_EQ(RunLog::percentSaved(3'000'000'000LL, 6'000'000'000LL), 50);
  // 6,000,000,000 does not fit in 32 bits, signed or unsigned, so a narrower type on the way to
  // the text would garble it.
  const auto rows = RunLog::summaryRows(6'000'000'000LL, 3'000'000'000LL, 50);
  EXPECT_NE(rows[1].cells[0].find("6000000000"), std::string::npos);
}

TEST(Summary, StatusRowOfARunWithoutRows) {
  using RunLog::StatusInput;
  StatusInput checker;
  checker.functionIndex = 1;
  EXPECT_EQ(RunLog::statusRow(checker).cell1, "No problems were found.");
  {  // a check that examined no file finds no problems in none
    StatusInput none = checker;
    none.nothingExamined = true;
    EXPECT_EQ(RunLog::statusRow(none).cell0, "- No web files were found -");
    EXPECT_EQ(RunLog::statusRow(none).cell1, "");
    none.scopeFile = true;
    none.webFolderName = "Shop";
    none.level = "a.html";
    EXPECT_EQ(RunLog::statusRow(none).cell0, "- Shop/a.html");
    EXPECT_EQ(RunLog::statusRow(none).cell1, "");
    none.scopeFile = false;
    none.smartOn = true;  // every file passed over as unchanged
    EXPECT_EQ(RunLog::statusRow(none).cell0, "- Smart Handling is on. No files have been changed");
  }
  checker.smartOn = true;
  checker.nothingCounted = true;
  checker.suffix = " today -";
  EXPECT_EQ(RunLog::statusRow(checker).cell0,
            "- Smart Handling is on. No files have been changed today -");

  // Stopped or failed: never "No problems were found."
  for (int f : {0, 1, 2}) {
    // Each function starts from a fresh input, with stopped and failed set in turn, not together.
    // cell1 is compared because a checker's plain empty run reports success there.
    StatusInput in;
    in.functionIndex = f;
    in.stopped = true;
    auto r = RunLog::statusRow(in);
    EXPECT_EQ(r.cell0, "- Aborted by user");
    EXPECT_EQ(r.status, "Aborted");
    in.stopped = false;
    in.failed = true;
    r = RunLog::statusRow(in);
    EXPECT_EQ(r.cell0, "- Aborted by program");
    EXPECT_NE(r.cell1, "No problems were found.");
  }

  StatusInput opt;
  // Without functionIndex 1, an otherwise untouched input reports missing files and the status
  // Aborted instead of success.
  EXPECT_EQ(RunLog::statusRow(opt).cell0, "- No web files were found -");
  EXPECT_EQ(RunLog::statusRow(opt).status, "Aborted");
  opt.scopeFile = true;
  opt.webFolderName = "Shop";
  EXPECT_EQ(RunLog::statusRow(opt).cell0, "- Shop/");
  opt.scopeFile = false;
  opt.smartOn = true;
  opt.optimizeJPEG = false;
  opt.suffix = " in size -";
  EXPECT_EQ(RunLog::statusRow(opt).cell0,
            "- Optimizing JPEG Images is off. No files have been changed in size -");
}

TEST(HistoryLog, BlockForTheTagChecker) {
  LogListRow a{{"index.html", "2 unbalanced tags"}, ""};
  LogListRow b{{"sub/été.html", "ok"}, ""};  // width counts characters, not bytes
  LogListRow c{{"x.htm", ""}, ""};
  const std::string header = "- LOG  01/02/24 - 10:11:12 -";
  // The first column is padded to its longest cell, 12 characters here: index.html has 10 and gets
  // 2 spaces, x.htm has 5 and gets 7. The closing line is 53 dashes for 2 columns and 75 for 3.
  // currentLog holds the same rows without header, dashes or final line break.
  const RunLog::Block block = RunLog::historyBlock({&a, &b, &c}, 2, header, true, "");
  EXPECT_EQ(block.text,
            header + "\n"
            "\n"
            "index.html  \t2 unbalanced tags\n"
            "sub/été.html\tok\n"
            "x.htm       \t\n" +
            std::string(53, '-') + "\n \n");
  EXPECT_EQ(block.currentLog,
            "index.html  \t2 unbalanced tags\nsub/été.html\tok\nx.htm       \t");
}

TEST(HistoryLog, OptimizeBlockStoppedAndWithoutWriting) {
  LogListRow a{{"a.html", "10", "5"}, ""};
  LogListRow blank{{"", "", ""}, ""};
  // The blank row gets 6 spaces to match a.html and nothing in its later cells, as only the first
  // column is padded. The stop text goes between the rows and the dashes.
  RunLog::Block block = RunLog::historyBlock({&a, &blank}, 3, "H", true, "- Aborted by user -");
  EXPECT_EQ(block.text, "H\n\na.html\t10\t5\n      \t\t\n- Aborted by user -\n" +
                            std::string(75, '-') + "\n \n");
  block = RunLog::historyBlock({&a}, 3, "H", false, "");
  EXPECT_EQ(block.text,
            "H\nWriting data has been cancelled under the Miscellaneous tab in Preferences\n" +
                std::string(75, '-') + "\n \n");
  EXPECT_EQ(block.currentLog, "a.html\t10\t5") << "the current log is built all the same";
}

TEST(HistoryLog, HeaderAndAppend) {
  // The time comes from the clock, so only the fixed parts of the header can be compared.
  const std::string h = RunLog::header(std::time(nullptr));
  EXPECT_EQ(h.rfind("- LOG  ", 0), 0u);
  EXPECT_EQ(h.substr(h.size() - 2), " -");
  EXPECT_NE(h.find(" - "), std::string::npos);

  testing::Site site;
  const std::string log = site.logs + "TagCheckerLog";
  ASSERT_TRUE(RunLog::appendToFile(log, "one\n"));
  ASSERT_TRUE(RunLog::appendToFile(log, "two\n"));
  EXPECT_EQ(testing::Site::read(log), "one\ntwo\n");
  // A log that is a link stays one; the file it leads to gets the rows.
  const std::string kept = site.logs + "kept";
  ASSERT_EQ(::rename(log.c_str(), kept.c_str()), 0);
  ASSERT_EQ(::symlink("kept", log.c_str()), 0);
  ASSERT_TRUE(RunLog::appendToFile(log, "three\n"));
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it and report a regular file.
  ASSERT_EQ(::lstat(log.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(testing::Site::read(kept), "one\ntwo\nthree\n");
  // Only the run's rows are written: what is there is not read again.
  ::chmod(kept.c_str(), 0200);
  // Mode 0200 allows writing but not reading, so opening the log for both would fail here for any
  // user but root.
  EXPECT_TRUE(RunLog::appendToFile(log, "four\n"));
  ::chmod(kept.c_str(), 0600);
  EXPECT_EQ(testing::Site::read(kept), "one\ntwo\nthree\nfour\n");
  // A folder in the log's place is refused.
  EXPECT_FALSE(RunLog::appendToFile(site.logs, "x\n"));
  // A log that cannot be written: reported, the log stays as it was.
  ::chmod(kept.c_str(), 0400);
  const auto r = RunLog::appendToFile(log, "five\n");
  ::chmod(kept.c_str(), 0600);
  // Root is not held back by permission bits, so its append may succeed. That is also why the
  // content check below depends on the result.
  if (::geteuid() != 0) {
    EXPECT_FALSE(r);
  }
  if (!r) {
    EXPECT_EQ(testing::Site::read(log), "one\ntwo\nthree\nfour\n");
  }
}

TEST(CurrentLogs, KeyedByWebFolderPathAndFunction) {
  CurrentLogs logs;
  // Shop is stored once without its closing slash and once with it, then read back the other way
  // round: both spellings must lead to the same folder's texts.
  logs.set("/s/Shop", 0, "a");
  logs.set("/s/Shop/", 1, "b");
  logs.set("/s/Blog/", 0, "c");
  EXPECT_EQ(logs.get("/s/Shop/", 0), "a");
  EXPECT_EQ(logs.get("/s/Shop", 1), "b");
  // After forget, a missing text reads as an empty string, and Blog keeps its own.
  logs.forget("/s/Shop/");
  EXPECT_EQ(logs.get("/s/Shop/", 0), "");
  EXPECT_EQ(logs.get("/s/Blog/", 0), "c");
}

}  // namespace
}  // namespace trimora
