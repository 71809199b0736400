// The line-break, markup-space and empty-element steps hand one scan on
// from pass to pass and step to step: every scan handed on must equal a
// fresh scan of its text, and the chain must write what each step writes
// on its own, on generated pages and the fixture pages.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "rerozovar/steps/MarkupSteps.h"
#include "support/FixturePages.h"

namespace trimora::markup {
namespace {

constexpr std::array<std::string_view, 5> kNames = {"a.html", "a.tpl", "a.xml", "b.plist",
                                                    "c.tpl.php"};

// Pieces the passes look for, and what changes how they judge a match:
// raw spans, boundary and inline tags, the head, comments, markers.
constexpr std::string_view kPieces[] = {
    "\r", "\r", "\r", " \r", "\r ", ">\r<", ">\r\t<", "> \r <", ">\r <", "\r\t", "\t",
    " ", " ", "  ", "   ", "<br>", "<BR>", "<br />", "<BR />", " <br> ", "  <BR />  ",
    "}\r", "}", "{", ">\r{", "&nbsp;\r{", "&nbsp;", "\r\r", "\r\r\r", "\r\r\r\r\r",
    "\r  \r", "\r \r", "><meta", "><META", "}<meta", "}<input", "}<TABLE", "}<INPUT",
    "\r<!DOCTYPE html>", "\r<!doctype html>", "\r<!DocType x>", "<script>", "</script>",
    "<style>", "</style>", "<pre>", "</pre>", "<textarea>", "</textarea>", "<title>",
    "</title>", "<!--", "-->", "<?php ", " ?>", "<% ", " %>", "<head>", "</head>", "<body>",
    "<p>", "</p>", "</P>", "<P>", "<div>", "</div>", "<a href=\"x\r \">", "<a href=y>", "</a>",
    "</A>", "<A>", "<span>", "</span>", "<SPAN>", "<nobr>", "</nobr>", "<img src=a>",
    "<IMG>", "<input>", "<table>", "<TABLE>", "<td>", "<b>", "</b>", "<meta a>", "<META>",
    "x", "text", "<", ">", "</", "=", "=\"", "\"", "'", "<csp:x>",
    "<^7@q3cderst3/script\x07>", "<^7@q3cderst5/pre\x07>", "<a title='a >\r\r b'>",
    "</DIV>", "<DIV>", "<div class=x>", "/div> <div", "/DIV>  <DIV", "> <", ">  <", "> \r  <",
    ">\r  <", "<a title=\"/div\"> <div>", "<a x='  '>", "<CSP:y>",
    ">                                                  <",
    ">                                                   <",
};

// The line-break step, then the markup-space and empty-element steps on
// its result, all on one TextWork that checks every scan it hands on.
void expectSame(const std::string& page, std::string_view name, bool allReturns,
                bool removeSpace) {
  const std::string broken = removeLineBreaks(page, name, allReturns, removeSpace);
  std::string now = page;
  TextWork work;
  work.checkKeptScans = true;
  auto where = [&] {
    return "page " + std::string(name) + " all=" + std::to_string(allReturns) +
           " space=" + std::to_string(removeSpace) + ":\n" + page;
  };
  try {
    removeLineBreaks(now, name, allReturns, removeSpace, work);
    ASSERT_EQ(now, broken) << where();
    removeMarkupSpace(now, work);
    ASSERT_EQ(now, removeMarkupSpace(broken)) << "then markup space, " << where();
    const std::string spaced = now;
    removeEmptyElements(now, work);
    ASSERT_EQ(now, removeEmptyElements(spaced)) << "then empty elements, " << where();
  } catch (const std::logic_error&) {
    FAIL() << "a wrong kept scan, " << where();
  }
}

void expectSameAllWays(const std::string& page, std::string_view name) {
  for (int flags = 0; flags < 4; ++flags) {
    expectSame(page, name, flags & 1, flags & 2);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(LineBreaksKeptScan, GeneratedPages) {
  // Runs by hand with --gtest_shuffle --gtest_repeat=N try new pages each time.
  std::mt19937 rng(22 + ::testing::UnitTest::GetInstance()->random_seed());
  constexpr std::size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];
  std::uniform_int_distribution<std::size_t> piece(0, kPieceCount - 1);
  std::uniform_int_distribution<int> length(1, 60);
  std::uniform_int_distribution<std::size_t> nameOf(0, kNames.size() - 1);
  for (int n = 0; n < 6000; ++n) {
    std::string page;
    // A narrow alphabet now and then, so that the patterns meet each other.
    const std::size_t alphabet = n % 3 == 0 ? 12 : kPieceCount;
    const std::size_t offset = piece(rng) % (kPieceCount - alphabet + 1);
    for (int k = length(rng); k > 0; --k) {
      page += kPieces[offset + piece(rng) % alphabet];
      // Now and then a long run of returns, which the passes halve many times.
      if (n % 8 == 0 && piece(rng) == 0) page += std::string(200 + piece(rng) * 7, '\r');
    }
    expectSameAllWays(page, kNames[nameOf(rng)]);
    if (HasFatalFailure()) return;
  }
}

TEST(LineBreaksKeptScan, FixturePages) {
  auto check = [](const std::string& name, std::string page) {
    expectSameAllWays(page, name);
    // Pages reach this pass with their line breaks as returns.
    for (char& c : page)
      if (c == '\n') c = '\r';
    expectSameAllWays(page, name);
    expectSameAllWays(page, "page.tpl");
  };
  EXPECT_GT(trimora::testing::forEachFixturePage(check), 10);
}

}  // namespace
}  // namespace trimora::markup
