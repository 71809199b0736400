/*
 * Checks the text helpers in two ways: small tables of literal inputs and results, then random
 * inputs compared with slow, plain reference versions kept in the anonymous namespace. The
 * plain-named search and replace calls fold ASCII case, while their Bytes counterparts compare
 * exactly. Search offsets count from 0 with npos for a miss, but field numbers and whole-word
 * positions count from 1. The references borrow t::lowerAscii from the library, so the literal
 * rows on folding are what pins that rule independently.
 */
#include "text/Text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace t = trimora::text;

TEST(Text, PlainSearchIgnoresCaseBytesDoNot) {
  EXPECT_EQ(t::find("Hello <BODY>", "<body>"), 6u);
  EXPECT_EQ(t::findBytes("Hello <BODY>", "<body>"), t::npos);
  EXPECT_EQ(t::find("abc", ""), 0u);
  // The start offset skips the "c" at 2, yet the result still counts from the beginning of the
  // text.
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
  // Fields count from 1, and a number past the last field gives an empty string.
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
  // want is a 1-based byte position, 0 for no match: the two-byte letter and the space in the last
  // row put "images" at 4. Letters and digits next to a match rule it out, a hyphen, space or line
  // end does not. An empty word matches empty text at 1 and "HD:Sites:" just past its nine bytes,
  // at 10, but not "abc def".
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
  // No time limit is asserted; work that grows with the square of the length would show as a run
  // that hardly ends.
  std::string big(4'000'000, 'a');
  big += "b";
  EXPECT_EQ(t::find(big, "ab"), big.size() - 2);
  EXPECT_EQ(t::replaceAll(big, "a", "").size(), 1u);
}

namespace {

// Plain references: every position tried, every byte compared.
std::size_t naiveFind(std::string_view hay, std::string_view needle, std::size_t from,
                      bool caseFree) {
  if (from > hay.size()) return t::npos;
  // Adding on the left avoids hay.size() - needle.size(), which would wrap around for a needle
  // longer than the text. An empty needle matches at from, even when from equals hay.size().
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() &&
           (caseFree ? t::lowerAscii(hay[i + k]) == t::lowerAscii(needle[k])
                     : hay[i + k] == needle[k]))
      ++k;
    if (k == needle.size()) return i;
  }
  return t::npos;
}

std::string naiveReplaceAll(std::string_view s, std::string_view from, std::string_view to,
                            bool caseFree) {
  // An empty needle matches without advancing pos, so the loop below would never end.
  if (from.empty()) return std::string(s);
  std::string out;
  std::size_t pos = 0;
  for (std::size_t p = naiveFind(s, from, 0, caseFree); p != t::npos;
       p = naiveFind(s, from, pos, caseFree)) {
    out.append(s.substr(pos, p - pos)).append(to);
    // The search resumes in the source, behind the match, so inserted text is never searched
    // again.
    pos = p + from.size();
  }
  return out.append(s.substr(pos));
}

std::string naiveLineEnds(std::string_view s, std::string_view eol) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      out.append(eol);
      // A "\r\n" pair counts as one line end, whereas "\n\r" gives two.
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

TEST(Text, SearchEdgeCases) {
  struct Case { std::string hay, needle; std::size_t from, ci, bytes; };
  const std::string longA(40, 'a');
  // "@[" and "`{" differ by 0x20 per byte, just as upper and lower case do, so folding that merely
  // sets that bit would fail here. The last row passes explicit lengths to keep its zero byte.
  const Case cases[] = {
      {"", "", 0, 0, 0},
      {"", "a", 0, t::npos, t::npos},
      {"abc", "", 3, 3, 3},
      {"abc", "", 4, t::npos, t::npos},
      {"abc", "c", 4, t::npos, t::npos},
      {"abc", "abcd", 0, t::npos, t::npos},
      {"abc", "ABC", 0, 0, t::npos},
      {"xxABC", "abc", 1, 2, t::npos},
      // Folding is for ASCII letters only: @ [ ` { and bytes >= 0x80 keep their value.
      {"@[`{", "`{", 0, 2, 2},
      {"@[", "`{", 0, t::npos, t::npos},
      {"\xC1\xE1", "\xE1", 0, 1, 1},
      {"\xC1", "\xE1", 0, t::npos, t::npos},
      // Matches at the very end, across the 16-byte steps, and just past them.
      {longA + "<SCRIPT", "<script", 0, 40, t::npos},
      {longA + "<script", "<script", 0, 40, 40},
      {std::string(15, ' ') + "<p", "<P", 0, 15, t::npos},
      {std::string(16, ' ') + "<p", "<p", 0, 16, 16},
      {std::string(17, ' ') + "<p", "<p", 3, 17, 17},
      {"<a<ab<abc", "<ABC", 0, 5, t::npos},
      {"aaaa", "aa", 1, 1, 1},
      {"\r\n\r\n", "\n\r", 0, 1, 1},
      {std::string("a\0b", 3), std::string("\0b", 2), 0, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t::find(c.hay, c.needle, c.from), c.ci) << c.hay << " / " << c.needle;
    EXPECT_EQ(t::findBytes(c.hay, c.needle, c.from), c.bytes) << c.hay << " / " << c.needle;
  }
}

TEST(Text, SearchReplaceAndLineEndsAgreeWithPlainReference) {
  // A narrow alphabet so that partial matches, letter case and line ends meet.
  const std::string alphabet("aAbB<>/\r\n @`[{\xC1\xE1\0", 17);
  // The fixed seed and plain remainders, rather than a library distribution, repeat the same
  // inputs on each run.
  std::mt19937 rng(7);
  auto pick = [&](std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s.push_back(alphabet[rng() % alphabet.size()]);
    return s;
  };
  for (int n = 0; n < 40000; ++n) {
    const std::string hay = pick(rng() % 70);
    const std::string needle = pick(rng() % 5);
    // Ranges from 0 to one past the end, so both the last valid start and an invalid one occur.
    const std::size_t from = rng() % (hay.size() + 2);
    ASSERT_EQ(t::find(hay, needle, from), naiveFind(hay, needle, from, true))
        << testing::PrintToString(hay) << " / " << testing::PrintToString(needle) << " @" << from;
    ASSERT_EQ(t::findBytes(hay, needle, from), naiveFind(hay, needle, from, false))
        << testing::PrintToString(hay) << " / " << testing::PrintToString(needle) << " @" << from;
    ASSERT_EQ(t::contains(hay, needle), naiveFind(hay, needle, 0, true) != t::npos);
    ASSERT_EQ(t::replaceAll(hay, needle, "#"), naiveReplaceAll(hay, needle, "#", true));
    ASSERT_EQ(t::replaceAllBytes(hay, needle, "##"), naiveReplaceAll(hay, needle, "##", false));
    // In place, with a replacement shorter, as long and longer than the needle.
    for (const std::string& to : {std::string(), std::string("#"), std::string(needle.size(), '#'), needle + "##"}) {
      // Each call edits its argument, so every check starts from a fresh copy. The replacement
      // needle + "##" contains the needle itself, which exposes code that searches its own output
      // again.
      std::string inPlace = hay;
      t::replaceAllIn(inPlace, needle, to);
      ASSERT_EQ(inPlace, naiveReplaceAll(hay, needle, to, true)) << testing::PrintToString(hay);
      inPlace = hay;
      t::replaceAllBytesIn(inPlace, needle, to);
      ASSERT_EQ(inPlace, naiveReplaceAll(hay, needle, to, false)) << testing::PrintToString(hay);
    }
    ASSERT_EQ(t::normalizeLineEnds(hay, "\r\n"), naiveLineEnds(hay, "\r\n"));
    // The in-place form takes a single character, so the text can shrink at "\r\n" but never grow.
    for (char eol : {'\r', '\n'}) {
      std::string inPlace = hay;
      t::normalizeLineEndsInPlace(inPlace, eol);
      ASSERT_EQ(inPlace, naiveLineEnds(hay, std::string(1, eol))) << testing::PrintToString(hay);
    }
  }
}
