// The folded final fix-ups and code pre-pass write the same bytes as the
// pass-by-pass way (OldPagePasses_support.cpp), on generated pages and on the
// fixture pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "rerozovar/OptimizeModule.h"
#include "rerozovar/pipeline/OldPagePasses.h"
#include "support/FixturePages.h"

namespace trimora {
namespace {

namespace OM = OptimizeModule;

constexpr std::string_view kNames[] = {"a.html", "a.js", "a.vbs", "a.asp", "a.php", "a.css"};

// What the passes look for, what ends their regions, and near misses.
constexpr std::string_view kPieces[] = {
    "\r", "\r", "\r", " ", " ", "\r \r", "\r\r", "\n", "\r\n", "x", "text", "<", ">", "'",
    "<p>", "<pre>", "</pre>", "<PRE>", "<preview>", "<textarea>", "</textarea>", "<script>",
    "<XMP>", "</xmp>", "<listing>", "</LISTING>", "<plaintext>", "<xmpx>",
    "</SCRIPT>", "<?", "?>", "<%", "%>", "<!--", "-->", "<NOOP>", "</noop>", "<noop>",
    "<?php echo implode", " \r?>", "#\r#\r", "#", "><OBJECT", "><object", "><PARAM",
    "><param", "></OBJECT>", "></object>", "></PARAM>", "></param>",
    "class=\"bumper\">\xC2\xA0</div><div", "id=\"nav_layer\"><div style", "8?php", "8?PHP",
    "TT<?list", "<?php\t", "<?PHP \r", "<?php ", "?> \r", "%> \r", "> \r", "<?php", "php",
    "var\t", "var x", "tt<?LIST", "8?Php",
    // Halves that a removal can join into one of the texts above.
    "8?", "hp", "TT<?", "list", "><", "OBJECT", "<NO", "OP>", "#\r",
};

std::string generatedPage(std::mt19937& rng) {
  constexpr std::size_t kCount = sizeof kPieces / sizeof kPieces[0];
  std::string page;
  // A narrow alphabet now and then, so that the patterns meet each other.
  const std::size_t alphabet = rng() % 3 == 0 ? 8 : kCount;
  const std::size_t offset = rng() % (kCount - alphabet + 1);
  for (int k = static_cast<int>(rng() % 40) + 1; k > 0; --k)
    page += kPieces[offset + rng() % alphabet];
  return page;
}

void expectSame(const std::string& page, std::string_view name) {
  ASSERT_EQ(OM::PrepareCode(page, name), old::PrepareCode(page, name))
      << name << ": " << ::testing::PrintToString(page);
  for (int bits = 0; bits < 16; ++bits) {
    const OM::FinalFixupOptions o{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0,
                                  (bits & 8) != 0};
    ASSERT_EQ(OM::FinalFixups(page, name, o), old::FinalFixups(page, name, o))
        << name << " options " << bits << ": " << ::testing::PrintToString(page);
  }
}

TEST(PagePassesSameAsBefore, RemovalsThatJoinALaterText) {
  // (The "#" lines are comments of PHP code, the only ones that go.)
  for (const char* page : {"<? 8?#\r#\rphp", "<? TT<?#\r#\rlist", "<? ><#\r#\rOBJECT",
                           "<NO<NOOP>OP>x", "8<noop>?php", "\r<NOOP>\r\r", "TT<</NOOP>?list",
                           "8? \r?>php"})
    for (std::string_view name : {"a.php", "a.html"}) expectSame(page, name);
}

TEST(PagePassesSameAsBefore, GeneratedPages) {
  std::mt19937 rng(22);
  const int rounds = std::getenv("TRIMORA_LONG_COMPARE") ? 1'000'000 : 10000;
  for (int n = 0; n < rounds; ++n) {
    expectSame(generatedPage(rng), kNames[rng() % (sizeof kNames / sizeof kNames[0])]);
    if (HasFatalFailure()) return;
  }
}

TEST(PagePassesSameAsBefore, FixturePages) {
  const int pages = testing::forEachFixturePage([](const std::string& name, std::string page) {
    expectSame(page, name);
    // Pages reach the passes with their line breaks as returns.
    for (char& c : page)
      if (c == '\n') c = '\r';
    expectSame(page, name);
  });
  EXPECT_GT(pages, 10);
}

}  // namespace
}  // namespace trimora
