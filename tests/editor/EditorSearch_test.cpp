/*
 * Checks the text a search in the editor starts with, taken from a log row where one helps, and
 * the notices for a search that finds nothing or nothing more. Each call gets all its input as
 * arguments and the tests share no state, so their order is free.
 */
#include "editor/EditorSearch.h"

#include <gtest/gtest.h>

namespace trimora::editor {

TEST(EditorSearch, GuessFromTheTagCheckersRow) {
  struct Case {
    const char* row;
    const char* current;
    const char* want;
  };
  // A tag runs from '<' up to '>' or a double blank; a single blank stays in it, as in "<div
  // class=x". With no tag in the row, "abc" gives '<' plus its first two characters.
  const Case cases[] = {
      {"Found 1 incomplete <div class=x> block", "", "<div class=x"},
      {"<%  %> tag pair", "", "<%"},
      {"x <script  </script> tag pair", "", "<script"},
      {"<?php  ?> tag pair", "", "<?php"},
      {"3 missing width attributes", "", "<img"},
      {"2 IMG tags without alt", "", "<img"},
      {"no tag named here", "abc", "<ab"},
      {"no tag named here", "", "<"},
      // Never more than 32 characters from the row.
      {"see <table class=a-very-long-class-name-indeed", "", "<table class=a-very-long-class-n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(searchGuess(1, false, true, c.row, c.current), c.want) << c.row;
}

TEST(EditorSearch, GuessByFunction) {
  // Optimizing with empty alt attributes added: two quotation marks.
  EXPECT_EQ(searchGuess(0, true, true, "<div>", "x"), "\"\"");
  // Otherwise the text offered stays, also with no row selected.
  EXPECT_EQ(searchGuess(0, false, true, "<div>", "x"), "x");
  EXPECT_EQ(searchGuess(2, false, true, "<div>", "x"), "x");
  EXPECT_EQ(searchGuess(1, false, false, "", "x"), "x");
}

TEST(EditorSearch, Notices) {
  const std::string spaceHint =
      "In some cases you must replace any space character in the search term with \"%20\".";
  SearchNotice tag = notFoundNotice("<tr class", false);
  EXPECT_EQ(tag.message, "\"<tr class\" not found.");
  EXPECT_EQ(tag.explanation,
            "If you don't find the Begin Tag that starts with '<' then check if you can find the "
            "End Tag that ends with '>'.\n" + spaceHint);
  EXPECT_EQ(notFoundNotice("table row", false).explanation, spaceHint);
  // The same term gives both hints with false, none with true.
  EXPECT_EQ(notFoundNotice("<tr class", true).explanation, "");
  EXPECT_EQ(noMoreNotice("aa").message, "No more occurrences of \"aa\" were found.");
}

}  // namespace trimora::editor
