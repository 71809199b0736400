/*
 * Checks how a reply page from the server becomes an answer about a newer version. The reply is
 * parsed for the last entry whose object and author match, the entry's texts are decoded, and its
 * version code is compared with the program's own code and converted to the form shown to the
 * user. The first three tests follow that path through parseReply and resultOfReply, while the
 * others call decodeString, convertVersion and isNewer alone with tables of cases. No network is
 * involved, since each reply is a string built here.
 */
#include "update/ZedodReply.h"

#include <gtest/gtest.h>

#include "update/UpdateCheck.h"

namespace trimora::update {
namespace {

// The example page of the exchange, 247 bytes on one line.
const std::string kExample =
    "<html><head><meta X-ZEDOD-OBJECT=Trimora+OSX X-ZEDOD-AUTHOR=Velmark+Software "
    "X-ZEDOD-VERSION=00514.008002 X-ZEDOD-LINK=download-page-address "
    "X-ZEDOD-CHANGED=Faster+JPEG+re-encoding&br;Tag+checker&#58;+fewer+false+alarms>"
    "</head><body></body></html>";

std::string entry(const std::string& words) { return "<meta " + words + ">"; }
// The trailing space lets a case append its next attribute directly; without it the author value
// and that attribute would run together.
const std::string kOurs = "X-ZEDOD-OBJECT=Trimora+OSX X-ZEDOD-AUTHOR=Velmark+Software ";

TEST(ZedodReply, TheExamplePageAnnouncesTheBeta) {
  // Pins the literal above, so that an accidental edit to it fails here first and not in the less
  // obvious checks below.
  ASSERT_EQ(kExample.size(), 247u);
  const ParsedReply r = parseReply(kExample);
  ASSERT_EQ(r.kind, ParsedReply::Kind::Entry);
  EXPECT_EQ(r.entry.version, "00514.008002");
  EXPECT_EQ(r.entry.link, "download-page-address");
  EXPECT_EQ(r.entry.changes, "Faster JPEG re-encoding\nTag checker: fewer false alarms");

  // As numbers, 513.009 is below 514.008002, so the beta is offered and its code is shown as
  // 5.14.0b2.
  const CheckResult newer = resultOfReply(kExample, "00513.009000");
  ASSERT_EQ(newer.outcome, Outcome::Newer);
  EXPECT_EQ(newer.newer.version, "5.14.0b2");
  EXPECT_EQ(newer.newer.link, "download-page-address");
  EXPECT_EQ(newer.newer.changes, "Faster JPEG re-encoding\nTag checker: fewer false alarms");

  // An equal code is not newer, and the final 514.009 lies above its own beta 514.008002, so
  // neither program is offered this entry.
  EXPECT_EQ(resultOfReply(kExample, "00514.008002").outcome, Outcome::Latest);
  EXPECT_EQ(resultOfReply(kExample, "00514.009000").outcome, Outcome::Latest);
}

TEST(ZedodReply, WhichEntryCounts) {
  struct Case {
    const char* what;
    std::string body;
    ParsedReply::Kind kind;
    // Compared only when kind is Entry; the other cases leave it empty.
    const char* version;
  };
  using K = ParsedReply::Kind;
  const Case cases[] = {
      {"letter case and quotes of object and author",
       entry("X-ZEDOD-OBJECT=\"TRIMORA+OSX\" x-zedod-author=velmark+software "
             "X-ZEDOD-VERSION=00600.009000"),
       K::Entry, "00600.009000"},
      {"the later of two entries wins",
       entry(kOurs + "X-ZEDOD-VERSION=00514.009000") + entry(kOurs + "X-ZEDOD-VERSION=00515.009000"),
       K::Entry, "00515.009000"},
      {"a later entry without a version",
       entry(kOurs + "X-ZEDOD-VERSION=00514.009000") + entry(kOurs), K::NoEntry, ""},
      {"another product's entry",
       entry("X-ZEDOD-OBJECT=Other X-ZEDOD-AUTHOR=Velmark+Software X-ZEDOD-VERSION=00900.009000"),
       K::NoEntry, ""},
      {"attributes on lines of their own run together",
       "<meta X-ZEDOD-OBJECT=Trimora+OSX\nX-ZEDOD-AUTHOR=Velmark+Software\n"
       "X-ZEDOD-VERSION=00600.009000>",
       K::NoEntry, ""},
      {"the entry after the first empty line is not read",
       "<p>intro</p>\r\n\r\n" + entry(kOurs + "X-ZEDOD-VERSION=00600.009000"), K::NoEntry, ""},
      {"a script comparison leaves the tags unbalanced",
       "<script>if (a < b) go();</script>" + entry(kOurs + "X-ZEDOD-VERSION=00600.009000"),
       K::Unbalanced, ""},
      {"an empty page", "", K::NoEntry, ""},
      {"garbage", "\x01\x02 not a page at all = == ===", K::NoEntry, ""},
      {"an error page", "<html><body><h1>404 Not Found</h1></body></html>", K::NoEntry, ""},
  };
  for (const Case& c : cases) {
    const ParsedReply r = parseReply(c.body);
    EXPECT_EQ(r.kind, c.kind) << c.what;
    if (c.kind == K::Entry) {
      EXPECT_EQ(r.entry.version, c.version) << c.what;
    } else {
      // The own code 513.009 is lower than each version in these bodies, so an entry taken by
      // mistake would show up as Newer. This also catches a fallback to the earlier 514.009 when
      // the later entry has no version.
      EXPECT_NE(resultOfReply(c.body, "00513.009000").outcome, Outcome::Newer) << c.what;
    }
  }
}

TEST(ZedodReply, LinkAndChangesAreCleanedAsSent) {
  const ParsedReply r = parseReply(
      entry(kOurs + "X-ZEDOD-VERSION=00600.009000 X-ZEDOD-LINK=\"https://h/a+b&amp;c\""));
  EXPECT_EQ(r.entry.link, "https://h/a+b&amp;c");  // only the quotes go
  EXPECT_EQ(r.entry.changes, "");

  // An entry with neither link nor change text still announces an update; both fields just stay
  // empty.
  const CheckResult bare =
      resultOfReply(entry(kOurs + "X-ZEDOD-VERSION=00600.009000"), "00513.009000");
  EXPECT_EQ(bare.outcome, Outcome::Newer);
  EXPECT_EQ(bare.newer.link, "");
  EXPECT_EQ(bare.newer.changes, "");
}

TEST(ZedodReply, DecodeString) {
  struct Case {
    const char* in;
    bool entities;
    const char* out;
  };
  // Plus signs become spaces whether or not entities are decoded. Of the five numeric references
  // in one case only 65 gives its letter; 200, 0, the hexadecimal form and the empty one each give
  // a question mark.
  const Case cases[] = {
      {"Faster+\"JPEG\"", false, "Faster JPEG"},
      {"a&lt;b&gt;", false, "a&lt;b&gt;"},
      {"&lt;b&gt;", true, "<b>"},
      {"&#65;&#200;&#0;&#x41;&#;", true, "A????"},
      {"&nbsp;", true, "?"},
      {"&GT;&Br;", true, ">\n"},
      {"&amp;lt;", true, "&lt;"},  // decoded once, not twice
      {"&semi;&plus;&quot;", true, ";+\""},
      {"A & B; C", true, "A ? C"},  // one reference from "&" to ";"
      {"A & B", true, "A & B"},     // no ";" after it: left as it is
      {"Tag+checker&#58;+fewer", true, "Tag checker: fewer"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeString(c.in, c.entities), c.out) << c.in;
}

TEST(ZedodReply, ConvertVersion) {
  struct Case {
    const char* code;
    const char* shown;
  };
  // In 00514.008002 the part before the point gives 5 and 14, the next two digits give the third
  // number 0, the digit 8 marks a beta and 002 is its number, hence 5.14.0b2. A 9 in that place
  // marks a final version and adds no suffix, a 7 gives "a" and a 6 gives "d".
  const Case cases[] = {
      {"00513.009000", "5.13.0"}, {"00513.019000", "5.13.1"}, {"00514.008002", "5.14.0b2"},
      {"00600.007001", "6.0.0a1"}, {"00600.006012", "6.0.0d12"},
      {"00600.008123", "6.0.0b123"},  // the whole pre-release number
      {"01210.109000", "12.10.10"},
  };
  for (const Case& c : cases) EXPECT_EQ(convertVersion(c.code), c.shown) << c.code;
}

TEST(ZedodReply, IsNewerComparesTheCodesAsNumbers) {
  struct Case {
    const char* own;
    const char* server;
    bool newer;
  };
  // Because the order is numeric, a pre-release digit below 9 sorts before the final version, and
  // a longer fraction such as 513.0090001 still counts as larger than 513.009.
  const Case cases[] = {
      {"00513.009000", "00514.009000", true},  {"00513.009000", "00513.019000", true},
      {"00513.009000", "00513.008001", false},  // a beta of 5.13.0
      {"00513.009000", "00513.009000", false},  {"00513.009000", "00512.009000", false},
      {"00513.009000", "5.14", false},          // not a code: 5.14 < 513.009
      {"00513.009000", "garbage", false},       {"00513.009000", "01000.009000", true},
      {"00513.009000", "00513.0090001", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isNewer(c.own, c.server), c.newer) << c.own << " vs " << c.server;
}

}  // namespace
}  // namespace trimora::update
