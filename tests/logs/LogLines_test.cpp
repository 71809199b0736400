#include "logs/LogLines.h"

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "processing/RunLog.h"
#include "text/Text.h"

namespace trimora::logs {
namespace {

using Cells = std::vector<std::string>;

std::vector<Cells> cellsOf(const std::vector<LogListRow>& rows) {
  std::vector<Cells> out;
  for (const auto& r : rows) out.push_back(r.cells);
  return out;
}

// The rows the list is rebuilt with from a stored current log.
std::vector<LogListRow> rowsFromCurrentLog(std::string_view stored) {
  std::vector<LogListRow> rows;
  for (std::string_view line : splitLines(stored)) rows.push_back(currentLogRow(line));
  return rows;
}

TEST(CurrentLog, RoundTripThroughTheStoredText) {
  // The rows of an optimize run over the whole web folder, as the run keeps
  // them for its logs, and its current log as the run stores it.
  std::vector<LogListRow> rows = {
      {{"MySite/a.html", "  1200", " 12"}, "/out/MySite/a.html"},
      {{"MySite/\xC3\xA9t\xC3\xA9.css", "    40", " 3"}, ""},
  };
  for (LogListRow& r : RunLog::summaryRows(20000, 1240, 6)) rows.push_back(std::move(r));
  std::vector<const LogListRow*> written;
  for (const auto& r : rows) written.push_back(&r);
  const std::string stored = RunLog::historyBlock(written, 3, "- LOG  x -", true, "").currentLog;

  const std::vector<Cells> rebuilt = cellsOf(rowsFromCurrentLog(stored));
  const std::vector<Cells> expected = {
      {"MySite/a.html", "  1200", " 12"},
      {"MySite/\xC3\xA9t\xC3\xA9.css", "    40", " 3"},
      {"", ""},
      {"Original Total Size (Web Files): 20000   Total Bytes Saved & Percentage Saved:", "1240",
       "6"},
      {"", ""},
      {"Average load and display time of your site is 9% faster", ""},
      {"", ""},
  };
  EXPECT_EQ(rebuilt, expected) << "no leading empty row; cells 1 and 2 keep their blanks";

  // Written by an older version with CR line ends and a leading CR.
  EXPECT_EQ(cellsOf(rowsFromCurrentLog("\rMySite/a.html   \t  1200\t 12\rb.css\t 9\t 1")),
            (std::vector<Cells>{{""}, {"MySite/a.html", "  1200", " 12"}, {"b.css", " 9", " 1"}}));
  EXPECT_TRUE(rowsFromCurrentLog("").empty());
  // Two columns: a tag checker's result keeps its leading blank.
  EXPECT_EQ(cellsOf(rowsFromCurrentLog("a.html  \t Found 1\r\nb.html  \t Added 1")),
            (std::vector<Cells>{{"a.html", " Found 1"}, {"b.html", " Added 1"}}));
}

TEST(HistoryLog, LinesOfAFixtureLog) {
  std::string log;
  ASSERT_TRUE(platform::readFile(TRIMORA_FIXTURES "/logs/Trimora Logs/RerozovarLog", log));
  std::vector<Cells> rows;
  for (std::string_view line : splitLines(log)) rows.push_back(historyRow(line).cells);
  ASSERT_EQ(rows.size(), 17u);
  EXPECT_EQ(rows[0], Cells{"- LOG  03/04/2024 - 10:11:12 -"});
  EXPECT_EQ(rows[1], Cells{""});
  EXPECT_EQ(rows[2], (Cells{"MySite/index.html", "  1200", " 12"}));
  EXPECT_EQ(rows[4], (Cells{"MySite/img/logo.png", "  5000", "40"}));
  EXPECT_EQ(rows[5], (Cells{"", ""})) << "an empty third field leaves cell 2 out";
  EXPECT_EQ(rows[6], (Cells{"Original Total Size (Web Files): 20000   Total Bytes Saved & "
                            "Percentage Saved:",
                            "6540", "33"}));
  EXPECT_EQ(rows[8][0], "Average load and display time of your site is 51% faster");
  EXPECT_EQ(rows[9], Cells{std::string(75, '-')});
  EXPECT_EQ(rows[10], Cells{" "}) << "the line of one blank that ends a block";
  // Names keep what they hold: "LOG" inside a name, double blanks.
  EXPECT_EQ(rows[13], (Cells{"MySite/BLOG.html", "    80", " 2"}));
  EXPECT_EQ(rows[14], (Cells{"notes  draft.html*", "    15", " 1"}));

  // The same log with CR (older versions) or CR LF line ends.
  for (const char* eol : {"\r", "\r\n"}) {
    const std::string other = text::normalizeLineEnds(log, eol);
    std::vector<Cells> again;
    for (std::string_view line : splitLines(other))
      again.push_back(historyRow(line).cells);
    EXPECT_EQ(again, rows);
  }
}

TEST(HistoryLog, FieldsOfALine) {
  EXPECT_EQ(historyRow("a\tb\tc\td").cells, (Cells{"a", "b", "c"})) << "text after a third TAB";
  EXPECT_EQ(historyRow("no tab  ").cells, Cells{"no tab  "});
  EXPECT_EQ(historyRow("a.html        \t").cells, (Cells{"a.html", ""}));
  EXPECT_EQ(historyRow("").cells, Cells{""});
}

TEST(HistoryLog, Titles) {
  EXPECT_EQ(historyLogTitle(0), "Rerozovar History Log");
  EXPECT_EQ(historyLogTitle(1), "Tag Checker History Log");
  EXPECT_EQ(historyLogTitle(2), "Link Checker History Log");
}

}  // namespace
}  // namespace trimora::logs
