/*
 * Checks what decideEndDisplay makes of a run's end report: the hint, the button captions and
 * which controls are enabled. No run takes place; each test fills a RunEndReport by hand, lets
 * decideEndDisplay change it in place and reads the results from the same object. One test varies
 * what was logged, the other the ending.
 */
#include "processing/RunEnd.h"

#include <gtest/gtest.h>

namespace trimora {
namespace {

using Ending = RunEndReport::Ending;

// The hints of a run that went through its finishing, by what it logged.
TEST(RunEnd, FinishedRunsHintByWhatTheyLogged) {
  const std::string selectView = "Select the line in the Log that refers to the file you want to view.";
  const std::string selectEdit =
      "Select the line in the Log that refers to the file you want to view or edit.";
  // The last two cases both set badExtLink, but only the one whose first row names a file gets the
  // sentence about bold lines; a first row of "- " keeps the plain hint.
  struct Case {
    RunFunction function;
    std::size_t rows;
    const char* file;
    const char* result;
    bool badExtLink;
    std::string hint;
  } cases[] = {
      {RunFunction::Optimize, 3, "Shop/a.html", "   12", false, selectView},
      {RunFunction::CheckTags, 0, "- ", "No problems were found.", false,
       "No Log lines available for selection."},
      {RunFunction::Optimize, 0, "- Smart Handling is on. No files have been changed -", "", false,
       "Smart Handling is on. No files needed to be optimized because no files have been "
       "changed."},
      {RunFunction::CheckTags, 1, "a.html*", " Found 1", false, selectEdit},
      {RunFunction::CheckLinks, 2, "a.html", " Found 1 broken link", true,
       selectEdit + "  Or double-click a bold line to copy the URL and paste it in your browser "
                    "to check the link yourself."},
      {RunFunction::CheckLinks, 1, "- ", "No problems were found.", true, selectEdit},
  };
  for (const Case& c : cases) {
    RunEndReport r;
    r.function = c.function;
    r.loggedRows = c.rows;
    r.firstRowFile = c.file;
    r.firstRowResult = c.result;
    r.externalLinkChecking = true;
    r.badExtLink = c.badExtLink;
    decideEndDisplay(r);
    EXPECT_EQ(r.hint, c.hint) << c.file;
    // The button follows the row count: a status text in firstRowFile with 0 rows still leaves it
    // disabled.
    EXPECT_EQ(r.hideButtonEnabled, c.rows > 0) << c.file;
  }
}

TEST(RunEnd, ButtonsAndHintsOfEachEnding) {
  // No ending is set here, so this block works on the report's default one.
  RunEndReport finished;
  finished.scope = RunScope::Folder;
  finished.chosenItem = "/site/sub/";
  finished.loggedRows = 1;
  decideEndDisplay(finished);
  EXPECT_EQ(finished.viewCodeCaption, "&View Code");
  EXPECT_EQ(finished.hideButtonCaption, "Hi&de Current Log");
  EXPECT_EQ(finished.sameAgain, 1);
  EXPECT_TRUE(finished.smartHandlingEnabled);

  RunEndReport aborted;
  aborted.ending = Ending::Aborted;
  aborted.scope = RunScope::File;
  decideEndDisplay(aborted);
  EXPECT_EQ(aborted.sameAgain, 0);
  EXPECT_FALSE(aborted.smartHandlingEnabled);
  EXPECT_NE(aborted.hint.find("DROP SPOT"), std::string::npos);

  RunEndReport failed;
  failed.ending = Ending::Failed;
  failed.unexpectedError = true;
  decideEndDisplay(failed);
  EXPECT_EQ(failed.hint, "") << "an unexpected error leaves the hint";
  EXPECT_EQ(failed.sameAgain, -1);
  EXPECT_EQ(failed.viewCodeCaption, "");
}

}  // namespace
}  // namespace trimora
