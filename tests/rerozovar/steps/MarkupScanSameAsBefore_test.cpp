// The markup scan finds what the first way of writing it found
// (OldMarkupScan_support.cpp): the same tags, raw spans and head, on
// generated pages and the fixture pages, with every option, and when one
// scan is rebuilt from page to page.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "rerozovar/steps/MarkupScan.h"
#include "rerozovar/steps/OldMarkupScan.h"
#include "support/FixturePages.h"

namespace trimora::markup {
namespace {

// What changes how the scan reads a "<": every first byte it tells apart,
// names in both cases, quotes with and without "=", unclosed constructs.
constexpr std::string_view kPieces[] = {
    "<", ">", "</", "<!", "<!-", "<!--", "-->", "--", "<!-->", "--!>", "!>", "<?", "?>", "<%", "%>", "<?php x",
    "<%= y", "<^7@q3", "<^7@q3klmzab3/pre\x07>", "<^7@q3cderst5/script\x07>", "<^7@q3x",
    "<a", "<A", "<a>", "<a href=\"x>y\">", "<a href='q\"'>", "<b title=\"", "<i x='", "=", " = ",
    "\"", "'", "= \"", "=\r'", " ", "\r", "\t", "x", "text", "<1", "</1", "</ b>", "</B>",
    "<head>", "<HEAD>", "</head>", "</Head>", "<head x=1>", "<body>", "</body>", "<BODY a=b>",
    "<title>", "</title>", "</TITLE >", "<textarea>", "</textarea>", "<xmp>", "</xmp>",
    "<plaintext>", "<listing>", "</listing>", "<script>", "</script>", "<SCRIPT type=x>",
    "<style>", "</style>", "<pre>", "</PRE>", "<server>", "</server>", "<cfscript>",
    "</cfscript>", "<div>", "</div>", "<p>", "<br>", "<BR/>", "<!doctype html>", "<!DOCTYPE>",
    "<?xml v?>", "<my-el:x.y_z>", "<h1>", "</h6>", "<a<b>", "<x y=<?z?>>", "<x y=\"<%w%>\">",
    "<verylongcustomelementname attr>", "</verylongcustomelementname>", "<tablE>", "<Li>",
    "{%", "%}", "{% if a  >  b %}", "<% x\r  y %>", "{",
};

void expectSameScan(MarkupScan& scan, std::string_view page, const ScanOptions& o) {
  const old::OldScan before = old::scan(page, o);
  scan.rebuild(page, o);
  const MarkupScan fresh(page, o);
  for (const MarkupScan* s : {static_cast<const MarkupScan*>(&scan), &fresh}) {
    ASSERT_EQ(s->tags().size(), before.tags.size()) << page;
    for (std::size_t k = 0; k < before.tags.size(); ++k) {
      const Tag& a = s->tags()[k];
      const Tag& b = before.tags[k];
      ASSERT_TRUE(a.begin == b.begin && a.end == b.end && a.name == b.name &&
                  a.isEnd == b.isEnd && a.isMarker == b.isMarker && a.boundary == b.boundary)
          << "tag " << k << " at " << b.begin << " (" << b.name << ") of:\n"
          << page;
    }
    ASSERT_EQ(s->raw().size(), before.raw.size()) << page;
    for (std::size_t k = 0; k < before.raw.size(); ++k)
      ASSERT_TRUE(s->raw()[k].begin == before.raw[k].begin && s->raw()[k].end == before.raw[k].end)
          << "raw span " << k << " of:\n"
          << page;
    ASSERT_EQ(s->headBegin(), before.headBegin) << page;
    ASSERT_EQ(s->headEnd(), before.headEnd) << page;
  }
}

void expectSameAllOptions(MarkupScan& scan, std::string_view page) {
  for (int flags = 0; flags < 8; ++flags) {
    ScanOptions o;
    o.inlineCode = flags & 1;
    o.rawComments = flags & 2;
    o.wholeCode = flags & 4;
    expectSameScan(scan, page, o);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(MarkupScanSameAsBefore, GeneratedPages) {
  // Runs by hand with --gtest_shuffle --gtest_repeat=N try new pages each time.
  std::mt19937 rng(7 + ::testing::UnitTest::GetInstance()->random_seed());
  constexpr std::size_t kCount = sizeof kPieces / sizeof kPieces[0];
  std::uniform_int_distribution<std::size_t> piece(0, kCount - 1);
  std::uniform_int_distribution<int> length(0, 40);
  MarkupScan scan;
  for (int n = 0; n < 20000; ++n) {
    std::string page;
    // A narrow alphabet now and then, so that the pieces meet each other.
    const std::size_t alphabet = n % 3 == 0 ? 10 : kCount;
    const std::size_t offset = piece(rng) % (kCount - alphabet + 1);
    for (int k = length(rng); k > 0; --k) page += kPieces[offset + piece(rng) % alphabet];
    expectSameAllOptions(scan, page);
    if (HasFatalFailure()) return;
  }
}

TEST(MarkupScanSameAsBefore, FixturePages) {
  MarkupScan scan;
  const int pages = trimora::testing::forEachFixturePage(
      [&](const std::string&, const std::string& page) { expectSameAllOptions(scan, page); });
  EXPECT_GT(pages, 10);
}

}  // namespace
}  // namespace trimora::markup
