// Block protection cuts and puts back the same bytes as the kind-by-kind
// way (OldBlockProtection_support.cpp), on generated pages, on damaged marked
// pages and stores, and on the fixture pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "app/RunObserver.h"
#include "rerozovar/BlockProtection.h"
#include "rerozovar/OldBlockProtection.h"
#include "support/FixturePages.h"

namespace trimora {
namespace {

constexpr std::string_view kNames[] = {"a.html", "a.htm", "a.asp", "a.jsp", "a.php", "a.txt"};

// Openings, closings and what the cut looks at around them.
constexpr std::string_view kPieces[] = {
    "<script>", "</script>", "<SCRIPT>", "</SCRIPT>", "<Script", "</script", "<scripts>",
    "<style>", "</style>", "<STYLE>", "</STYLE>", "<pre>", "</pre>", "<PRE>", "</PRE>",
    "<preview>", "</pre-x>", "<pre\r", "</pre ", "<server>", "</server>", "<applet>",
    "</applet>", "<noop>", "</noop>", "<NOOP>", "</NOOP>", "<cfscript>", "</cfscript>",
    "<?", "?>", "<?php ", " ?>", "'<?", "?>'", "'", "<?>", "<%", "%>", "<% ", " %>", "<%>",
    "\r", "\r", " ", "x", "text", "<", ">", "/", "L>", "<TABLE", "<table", "<HTML>",
    "text/javascript\"><!--", "text/javascript\"><!--<script type", "\x05", "\x06", "\x07",
    "<p>", "</p>", "\"", "=", "<^7@q3", "<^7@Q3", "text/javascript\"><!--\r<script type",
    "TEXT/JAVASCRIPT\"><!-- <SCRIPT TYPE", "text/javascript\"><!--\t", "<script type", "<tablE",
};

constexpr std::string_view kMarkerBits[] = {
    "<^7@q3", "<^7@Q3", "<^7@q3cderst", "<^7@Q3CDERST", "<^7@q3pqrefg", "<^7@q3stuhij",
    "3", "5", "7", "/script\x07", "/SCRIPT\x07", "/pre\x07", "\x06>", "\x05>", "\x06",
    "<^7@q3defstu", "<^7@q3qrsfgh", "4", "script", "SCRIPT", "?", "%",
};

struct Pair {
  PrepareHandling now;
  old::PrepareHandling before;
};

void expectSameState(const Pair& p) {
  EXPECT_EQ(p.now.isCorrupt, p.before.isCorrupt);
  EXPECT_EQ(p.now.problem, p.before.problem);
  EXPECT_EQ(p.now.upperCaseTags, p.before.upperCaseTags);
  for (std::size_t r = 0; r < kBlockKindCount; ++r) {
    EXPECT_EQ(p.now.stores[r].text, p.before.stores[r].text) << "store " << r;
    EXPECT_EQ(p.now.stores[r].count, p.before.stores[r].count) << "store " << r;
    EXPECT_EQ(p.now.stores[r].balanced, p.before.stores[r].balanced) << "store " << r;
  }
}

// Separates page both ways and compares; returns the marked page.
std::string separateBoth(Pair& p, const std::string& page, std::string_view name) {
  const std::string now = p.now.Separation(page, name, "", nullObserver());
  const std::string before = p.before.Separation(page, name, "", nullObserver());
  EXPECT_EQ(now, before) << name << ":\n" << ::testing::PrintToString(page);
  expectSameState(p);
  return now;
}

void recombineBoth(Pair& p, const std::string& marked, const std::string& page) {
  EXPECT_EQ(p.now.Recombination(marked), p.before.Recombination(marked))
      << ::testing::PrintToString(page) << "\nmarked " << ::testing::PrintToString(marked);
  expectSameState(p);
}

std::string generatedPage(std::mt19937& rng) {
  constexpr std::size_t kCount = sizeof kPieces / sizeof kPieces[0];
  std::string page;
  // A narrow alphabet now and then, so that openings and closings meet.
  const std::size_t alphabet = rng() % 3 == 0 ? 10 : kCount;
  const std::size_t offset = rng() % (kCount - alphabet + 1);
  for (int k = static_cast<int>(rng() % 50) + 1; k > 0; --k)
    page += kPieces[offset + rng() % alphabet];
  return page;
}

// The same damage to a marked page or a store on both sides: cut a range out,
// repeat one, change its letter case, or put marker-like text in.
void damage(std::string& s, std::mt19937& rng) {
  if (s.empty()) return;
  const std::size_t a = rng() % s.size();
  const std::size_t len = 1 + rng() % std::min<std::size_t>(s.size() - a, 20);
  switch (rng() % 4) {
    case 0: s.erase(a, len); break;
    case 1: s.insert(a, s.substr(a, len)); break;
    case 2:
      for (std::size_t i = a; i < a + len; ++i)
        s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
      break;
    default:
      s.insert(a, kMarkerBits[rng() % (sizeof kMarkerBits / sizeof kMarkerBits[0])]);
  }
}

TEST(BlockProtectionSameAsBefore, GeneratedPages) {
  std::mt19937 rng(22);
  const int rounds = std::getenv("TRIMORA_LONG_COMPARE") ? 3'000'000 : 20000;
  for (int n = 0; n < rounds; ++n) {
    const std::string page = generatedPage(rng);
    const std::string_view name = kNames[rng() % (sizeof kNames / sizeof kNames[0])];
    Pair p;
    const std::string marked = separateBoth(p, page, name);
    if (HasFailure()) return;
    if (n % 2 == 0) {
      recombineBoth(p, marked, page);
    } else {
      // Damage the page or a store alike on both sides, then put back.
      std::string m = marked;
      if (rng() % 2 == 0) {
        damage(m, rng);
      } else {
        const std::size_t r = rng() % kBlockKindCount;
        std::string s = p.now.stores[r].text;
        damage(s, rng);
        p.now.stores[r].text = s;
        p.before.stores[r].text = s;
      }
      recombineBoth(p, m, page);
    }
    if (HasFailure()) return;
  }
}

TEST(BlockProtectionSameAsBefore, FixturePages) {
  const int pages = testing::forEachFixturePage([](const std::string& file, std::string page) {
    for (char& c : page)
      if (c == '\n') c = '\r';
    for (std::string_view name : {std::string_view(file), std::string_view("a.asp")}) {
      Pair p;
      const std::string marked = separateBoth(p, page, name);
      recombineBoth(p, marked, page);
    }
  });
  EXPECT_GT(pages, 10);
}

}  // namespace
}  // namespace trimora
