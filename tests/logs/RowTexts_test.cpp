#include "logs/RowTexts.h"

#include <gtest/gtest.h>

#include "logs/RowKinds.h"

namespace trimora::logs {
namespace {

TEST(RowKinds, AfterAnOptimizeRun) {
  struct Case { const char* cell0; RowKind kind; };
  const Case cases[] = {
      {"- MySite", RowKind::Heading},
      {"a.html", RowKind::File},
      {"b.css", RowKind::File},
      {"", RowKind::Blank},
      {"Original Total Size (Web Files): 5000   Total Bytes Saved & Percentage Saved: ",
       RowKind::Summary},
      {"", RowKind::Blank},
      {"Average load and display time of your site is 38% faster", RowKind::Summary},
      // Letter case ignored, the older spelling, one character (not byte).
      {"original total size (web files): 1", RowKind::Summary},
      {"Orig. Total Size 1", RowKind::Summary},
      {"\xC3\xA9", RowKind::Blank},
      {"-", RowKind::Heading},
      // An image by the file's last extension, in any case.
      {"MySite/LOGO.PNG", RowKind::Image},
      {"logo.jpeg*", RowKind::Image},
      {"MySite/photo.jpg.html", RowKind::File},
      {"MySite/a.png/x.html", RowKind::File},
      {"MySite/a.pngx", RowKind::File},
      {"MySite/anim.gif", RowKind::File},
  };
  for (const auto& c : cases) EXPECT_EQ(kindOf(c.cell0), c.kind) << c.cell0;
}

// The run's headings begin with "- " (a history log's rule is dashes
// alone); a file's row may begin with "-" of its own.
TEST(RowKinds, HeadingsAreToldFromFilesNamedWithADash) {
  struct Case { const char* cell0; RowKind kind; };
  const Case cases[] = {
      {"- ", RowKind::Heading},
      {"- Aborted by user -", RowKind::Heading},
      {"- Smart Handling is on. No files have been changed in size -", RowKind::Heading},
      {"- LOG  05/12/24 - 10:00:00 -", RowKind::Heading},
      {"-----------------------------------------------------", RowKind::Heading},
      {"- Shop/news/a.html", RowKind::Heading},  // a File run's heading
      {"-Shop/a.html", RowKind::File},
      {"-Shop/logo.png", RowKind::Image},
      {"-x.html*", RowKind::File},
      {"--new.html*", RowKind::File},
  };
  for (const auto& c : cases) EXPECT_EQ(kindOf(c.cell0), c.kind) << c.cell0;
}

TEST(RowCopy, TextsOfADoubleClick) {
  struct Case {
    std::vector<std::string> cells;
    int columns;
    bool boldLink;
    const char* text;
    const char* label;
  };
  const Case cases[] = {
      {{"MySite/a.html", "  1200", " 12"}, 3, false,
       "File:  MySite/a.html\nBytes Saved:  1200\nPercentage Saved:  12%", "Log Line Copied"},
      {{"Original Total Size (Web Files): 5000   Total Bytes Saved & Percentage Saved: ", "1234",
        "25"},
       3, false, "Total Bytes Saved:  1234\nPercentage Saved:  25%", "Log Line Copied"},
      {{"Orig. Total Size 9", " 7", " 1"}, 3, false, "Total Bytes Saved:  7\nPercentage Saved:  1%",
       "Log Line Copied"},
      {{"average load and display time of your site is 38% faster", "", ""}, 3, false,
       "average load and display time of your site is 38% faster", "Log Line Copied"},
      // Two columns: cell 1 untrimmed, also for a heading row.
      {{"MySite/a.html", " Found 2 unbalanced tags"}, 2, false,
       "File:  MySite/a.html\nResult:  Found 2 unbalanced tags", "Log Line Copied"},
      {{"- MySite", ""}, 2, false, "File:  - MySite\nResult: ", "Log Line Copied"},
      // A bold link row: the first link only.
      {{"MySite/a.html", " Found 2 broken links:  href=\"http://x.test/a\"  src=\"http://y.test\""},
       2, true, "http://x.test/a", "URL Copied"},
      {{"MySite/a.html", " Found 1 broken link:  href=\"HTTP://x.test/b"}, 2, true,
       "HTTP://x.test/b", "URL Copied"},
      // Bold but naming no web link: nothing copied, no label.
      {{"MySite/a.html", " Found 1 broken link:  href=\"b.html\""}, 2, true, "", ""},
  };
  for (const auto& c : cases) {
    const RowCopy copy = copyText(c.cells, c.columns, c.boldLink);
    EXPECT_EQ(copy.text, c.text) << c.cells[0];
    EXPECT_EQ(copy.label, c.label) << c.cells[0];
  }
}

TEST(RowDrag, AlignedLinesWithoutATrailingLineEnd) {
  const std::vector<LogListRow> rows = {
      {{"- MySite", "", ""}, ""},
      {{"MySite/a.html", "  1200", " 12"}, ""},
      {{"MySite/sub/\xC3\xA9t\xC3\xA9.css", "    40", " 3"}, ""},  // 18 characters, 20 bytes
      {{"- a heading wider than every file label", "", ""}, ""},
      {{"", "", ""}, ""},
  };
  // W = 18 (widest cell 0 not beginning with "-"; the first row counts).
  EXPECT_EQ(dragText(rows, {1, 2}, 3),
            "MySite/a.html" + std::string(9, ' ') + "  1200   " + " 12\n" +
                "MySite/sub/\xC3\xA9t\xC3\xA9.css" + std::string(4, ' ') + "    40    3");
  // A heading below the first row gets no blanks; two columns carry no cell 2.
  EXPECT_EQ(dragText(rows, {3}, 2), "- a heading wider than every file label");
  EXPECT_EQ(dragText(rows, {4}, 2), std::string(22, ' '));
  EXPECT_EQ(dragText(rows, {}, 3), "");
  // The first row counts for the width even as a heading.
  const std::vector<LogListRow> headed = {{{"- a long first heading row", "x"}, ""},
                                          {{"a.html", "ok"}, ""}};
  EXPECT_EQ(dragText(headed, {1}, 2), "a.html" + std::string(24, ' ') + "ok");
}

TEST(RowMenu, ItemsBySelectionFunctionAndSetting) {
  using Items = std::vector<std::string>;
  const Items code = {"View Code", "-", "View Page"};
  const Items edit = {"Edit Code", "-", "View Page"};
  EXPECT_EQ(contextMenuItems(1, "MySite/a.html", 0, false), code);
  EXPECT_EQ(contextMenuItems(1, "MySite/a.html", 0, true), edit);
  EXPECT_EQ(contextMenuItems(1, "MySite/A.JPG", 0, false), Items{"View Image"});
  EXPECT_EQ(contextMenuItems(1, "MySite/A.JPG", 1, false), edit);
  EXPECT_EQ(contextMenuItems(1, "MySite/a.html", 2, false), edit);
  for (const char* none : {"- No web files were found -", "ORIGINAL TOTAL SIZE 1", "Average load"})
    EXPECT_TRUE(contextMenuItems(1, none, 0, false).empty()) << none;
  EXPECT_TRUE(contextMenuItems(0, "", 0, false).empty());
  EXPECT_TRUE(contextMenuItems(2, "MySite/a.html", 0, false).empty());
}

}  // namespace
}  // namespace trimora::logs
