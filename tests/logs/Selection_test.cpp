/*
 * Checks how selectionOutcome turns the selected log rows, the function index and the save path
 * flag into a heading, button states and flags about where the file lies. One test feeds it a
 * single row at a time from a table; the other covers an empty selection and several rows at once.
 * Both build a SelectionInput by hand, whose two cell lists run in parallel, one entry per
 * selected row.
 */
#include "logs/Selection.h"

#include <gtest/gtest.h>

namespace trimora::logs {
namespace {

TEST(Selection, OneRowTable) {
  struct Case {
    int function;
    const char* cell0;
    const char* cell1;
    bool savePathDiffers;
    const char* heading;
    // stays is false where the row has to be named in deselect, which the loop checks by whether
    // that list is empty.
    bool stays, view, viewCode;
    const char* caption;
    // orig is not the same as the Original heading: an optimizer row with a differing save path
    // has that heading and still expects false. A star at the end of cell 0 sets out and outranks
    // cell 1, so "x.html*" with " Added 1 ..." gives the Output heading.
    bool hints, out, orig, advice;
  };
  const Case cases[] = {
      // Optimizer: duplicate, or original while the run wrote elsewhere.
      {0, "MySite/a.html", "  1200", false, kHeadingDuplicate, true, true, true, kViewPage, false,
       false, false, false},
      {0, "MySite/a.html", "  1200", true, kHeadingOriginal, true, true, true, kViewPage, false,
       false, false, false},
      {0, "MySite/LOGO.PNG", "  5000", false, kHeadingDuplicate, true, true, false, kViewImage,
       false, false, false, false},
      {0, "page.html*   ", "    10", false, kHeadingOutput, true, true, true, kViewPage, false,
       true, false, false},
      {0, "page.html*", "    10", false, kHeadingOutput, true, true, true, kViewPage, false, true,
       false, false},
      // Tag checker: completions are in the duplicate, findings in the web folder.
      {1, "MySite/a.html", " Added 1 missing alt attribute", false, kHeadingDuplicate, true, true,
       true, kViewPage, true, false, false, true},
      {1, "MySite/a.html", " Found 2 unbalanced tags", false, kHeadingOriginal, true, true, true,
       kViewPage, true, false, true, true},
      {2, "MySite/a.html", " Found 1 broken link:  href=\"added x\"", false, kHeadingOriginal, true,
       true, true, kViewPage, true, false, true, true},
      {1, "x.html*", " Added 1 missing alt attribute", false, kHeadingOutput, true, true, true,
       kViewPage, true, true, false, true},
      // A web folder or a file whose name begins with "-".
      {0, "-Shop/a.html", "     2", false, kHeadingDuplicate, true, true, true, kViewPage, false,
       false, false, false},
      {0, "-x.html*", "     2", false, kHeadingOutput, true, true, true, kViewPage, false, true,
       false, false},
      // Rows that name no file leave the selection.
      {0, "- MySite", "", false, kHeadingFile, false, false, false, kViewPage, true, false, false,
       false},
      {0, "ORIGINAL TOTAL SIZE (Web Files): 1", "1", false, kHeadingFile, false, false, false,
       kViewPage, true, false, false, false},
      {0, "Orig. Total Size", "1", false, kHeadingFile, false, false, false, kViewPage, true, false,
       false, false},
      {1, " ", "", false, kHeadingFile, false, false, false, kViewPage, true, false, false, false},
      {0, "- images.png", "", false, kHeadingFile, false, false, false, kViewImage, true, false,
       false, false},
  };
  for (const auto& c : cases) {
    SelectionInput in;
    in.functionIndex = c.function;
    in.selectedCell0 = {c.cell0};
    in.selectedCell1 = {c.cell1};
    // sweep keeps its default here, so a lone row that names no file is deselected without it.
    in.savePathDiffers = c.savePathDiffers;
    const SelectionOutcome o = selectionOutcome(in);
    SCOPED_TRACE(std::string(c.cell0) + " / " + c.cell1);
    EXPECT_EQ(o.heading, c.heading);
    EXPECT_EQ(o.deselect.empty(), c.stays);
    EXPECT_EQ(o.viewEnabled, c.view);
    EXPECT_EQ(o.viewCodeEnabled, c.viewCode);
    EXPECT_EQ(o.viewCaption, c.caption);
    EXPECT_EQ(o.hintsEnabled, c.hints);
    EXPECT_EQ(o.logItemOut, c.out);
    EXPECT_EQ(o.fileInOrigWF, c.orig);
    EXPECT_EQ(o.editCodeAdvice, c.advice);
    // The item is the cell as it stands, so "page.html*   " keeps its star and blanks.
    EXPECT_EQ(o.logItem, c.cell0);
  }
}

TEST(Selection, NoneOrSeveralRows) {
  SelectionOutcome none = selectionOutcome({});
  EXPECT_EQ(none.logItem, "");
  EXPECT_EQ(none.heading, kHeadingFile);
  EXPECT_FALSE(none.viewEnabled || none.viewCodeEnabled);
  EXPECT_TRUE(none.hintsEnabled);
  EXPECT_TRUE(none.deselect.empty());

  // Several rows (as after Select All): buttons off; place of the first.
  SelectionInput in;
  in.functionIndex = 1;
  // The first row's " Found 1" decides the heading, although the third row says " Added 1".
  in.selectedCell0 = {"MySite/a.html", "- note", "MySite/b.html"};
  in.selectedCell1 = {" Found 1", "", " Added 1"};
  SelectionOutcome several = selectionOutcome(in);
  EXPECT_FALSE(several.viewEnabled || several.viewCodeEnabled);
  EXPECT_EQ(several.heading, kHeadingOriginal);
  EXPECT_TRUE(several.editCodeAdvice);
  EXPECT_TRUE(several.deselect.empty()) << "no sweep during a job or on a history log";
  in.sweep = true;
  several = selectionOutcome(in);
  // The entry is the zero-based position within the selected rows: "- note" is second of three,
  // hence 1, and the two files stay.
  EXPECT_EQ(several.deselect, std::vector<std::size_t>{1});
}

}  // namespace
}  // namespace trimora::logs
