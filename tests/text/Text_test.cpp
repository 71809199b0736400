#include "text/Text.h"

#include <gtest/gtest.h>

namespace t = trimora::text;

TEST(Text, PlainSearchIgnoresCaseBytesDoNot) {
  EXPECT_EQ(t::find("Hello <BODY>", "<body>"), 6u);
  EXPECT_EQ(t::findBytes("Hello <BODY>", "<body>"), t::npos);
  EXPECT_EQ(t::find("abc", ""), 0u);
  EXPECT_EQ(t::find("abcabc", "C", 3), 5u);
  EXPECT_EQ(t::rfind("a.b.C", "c"), 4u);
}

TEST(Text, ReplaceFirstAndOnePassReplaceAll) {
  EXPECT_EQ(t::replaceFirst("a B b", "b", "x"), "a x b");
  EXPECT_EQ(t::replaceAll("a B b", "b", "x"), "a x x");
  EXPECT_EQ(t::replaceAllBytes("a B b", "b", "x"), "a B x");
  // One pass: runs do not collapse.
  EXPECT_EQ(t::replaceAll("    ", "  ", " "), "  ");
}

TEST(Text, FieldsCountSeparatorsPlusOne) {
  EXPECT_EQ(t::countFields("a.b.htm", "."), 3u);
  EXPECT_EQ(t::countFields("", "."), 1u);
  EXPECT_EQ(t::nthField("a.b.htm", ".", 3), "htm");
  EXPECT_EQ(t::nthField("a.b.htm", ".", 4), "");
  EXPECT_EQ(t::nthField("aXbxc", "x", 2), "b");
  EXPECT_EQ(t::nthFieldBytes("aXbxc", "x", 2), "c");
}

TEST(Text, TrimAndLineEnds) {
  EXPECT_EQ(t::trim("  a b \r\n"), "a b");
  EXPECT_EQ(t::normalizeLineEnds("a\rb\r\nc\nd"), "a\nb\nc\nd");
}

TEST(Text, WholeWordTable) {
  struct Case { const char* text; const char* word; bool cs; int want; };
  const Case cases[] = {
      {"index\rimages\r", "images", true, 7},
      {"myimages", "images", true, 0},
      {"images2", "images", true, 0},
      {"old images", "images", true, 5},
      {"my-images", "images", true, 4},
      {"x a+b (1) y", "a+b (1)", true, 3},
      {"index.htm", ".htm", true, 0},
      {"images", "Images", true, 0},
      {"images", "Images", false, 1},
      {"aaa a", "a", true, 5},
      {"", "a", true, 0},
      {"", "", true, 1},
      {"HD:Sites:", "", true, 10},
      {"abc def", "", true, 0},
      {"\xC3\xA9 images", "images", true, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(t::findWholeWord(c.text, c.word, c.cs), c.want) << c.text << " / " << c.word;
}

TEST(Text, SearchStaysLinearOnLongInput) {
  std::string big(4'000'000, 'a');
  big += "b";
  EXPECT_EQ(t::find(big, "ab"), big.size() - 2);
  EXPECT_EQ(t::replaceAll(big, "a", "").size(), 1u);
}
