// The one-pass markup steps write the same bytes as the steps as first
// written (OldSteps.h: a scan and a copy of the page per pass), one by one
// and as the page optimizer chains them, handing one kept scan on; and the
// kept scan is the scan of the text it is handed out for.
//
// TRIMORA_SAME_PAGES=N runs N generated pages per test instead of the
// usual few thousand (for a long run by hand).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "rerozovar/steps/MarkupSteps.h"
#include "rerozovar/steps/OldSteps.h"

namespace trimora::markup {
namespace {

// What the steps look for and what changes how they judge a match: raw
// spans, tags of every kind, editor debris, comments, entities, addresses,
// quotes, blanks, tabs and returns.
constexpr std::string_view kPieces[] = {
    "\r", "\r", "\r\r", "\r\r\r", " ", " ", "  ", "   ", "\t", "\t\t", " \t ", "x", "text", "<",
    ">", "</", "=", "\"", "'", ":", ";", "<p>", "</p>", "<br>", "</BR>", "</br>", "</IMG>",
    "</dd>", "</DT>", "</TBODY>", "</colgroup>", "<title>", "</title>", "<textarea>",
    "</textarea>", "<head>", "</head>", "<body>", "<?php x ?>", "<% y %>", "<!--", "-->",
    "<!-- x -->", "<!--#x-->", "<!--[if x]-->", "<!-->", "<!-- Copyright -->", "<!-- {a} -->",
    "<!-- Instance x -->", "Template", "FIELDVALUE:", "ERRORMSG:", "VALIDATIONERROR", "COPYRIGHT",
    "copyRight", "<csactions>", "</csactions>", "<csactiondict>", "<csactionitem x>",
    "/csactionitem>", "<csaction y>", "/csaction>", "<csscriptdict>", "</csscriptdict>",
    "<cssequencer a>", "</cssequencer>", "<X-CLARIS x>", "<x-claris>", "script ",
    "<table cool ", "<TABLE COOL>", " NOSAVE", " gridx=5", " GRIDY=\"3\"", " naturalsizeflag=3",
    " showgridx", " usegridy", " X-CLARIS-USEIMAGEWIDTH X-CLARIS-USEIMAGEHEIGHT", " cntrlrow>",
    "<td", "<div style=\"", "<DIV STYLE=\"", "<span style=\"", "color: red; ", "a:  b;  ",
    "<a href=\"", "<A HREF=\"", "<a href=", "x.html", "\" ", "\">", "<img src=\"", "<IMG SRC=\"",
    " width=\"", " HEIGHT=\"", "10", "%", "#", "javascript", "void", "/", "< ", "< b>",
    "< /i >", " >", "href =", "HREF= ", "src =", "SRC= ", "data =", "DATA= ", " = \"", "= \"",
    "<a ", "<img ", "&endash;", "&EMDASH;", "&Yacute;", "&", "a@b.de", "x.y@z.com", "@", ".",
    "AB", "<xmp>", "</xmp>", "<plaintext>", "{*", "*}", "{ ", " }", "{*}", "{", "}",
    "<^7@q3cderst3/script\x07>", "<^7@q3cderst5/pre\x07>",
};
constexpr std::size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];

constexpr std::string_view kNames[] = {"a.html", "a.tpl", "a.cfm", "a.spm", "a.php"};

// Scans as the steps get them: a separated page, one that was not, a code page.
const ScanOptions kOptions[] = {ScanOptions{}, scanOptionsFor(false, "a.php"),
                                scanOptionsFor(false, "a.js")};

int pageCount(int usual) {
  const char* n = std::getenv("TRIMORA_SAME_PAGES");
  return n ? std::atoi(n) : usual;
}

// Random pages; a narrow alphabet now and then, so that the patterns meet.
class Pages {
 public:
  explicit Pages(unsigned seed) : rng_(seed) {}
  std::string next() {
    std::uniform_int_distribution<std::size_t> piece(0, kPieceCount - 1);
    std::uniform_int_distribution<int> length(1, 70);
    const std::size_t alphabet = n_++ % 3 == 0 ? 14 : kPieceCount;
    const std::size_t offset = piece(rng_) % (kPieceCount - alphabet + 1);
    std::string page;
    for (int k = length(rng_); k > 0; --k) page += kPieces[offset + piece(rng_) % alphabet];
    return page;
  }
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }

 private:
  std::mt19937 rng_;
  int n_ = 0;
};

std::vector<std::string> fixturePages() {
  std::vector<std::string> pages;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(TRIMORA_FIXTURES))) {
    if (!entry.is_regular_file() || entry.file_size() > 2'000'000) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".html" && ext != ".htm" && ext != ".php" && ext != ".tpl" && ext != ".cfm" &&
        ext != ".xml" && ext != ".asp")
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string page = buffer.str();
    pages.push_back(page);
    // Pages reach the steps with their line breaks as returns.
    for (char& c : page)
      if (c == '\n') c = '\r';
    pages.push_back(page);
  }
  return pages;
}

// One step both ways, with what varies per page.
struct Variant {
  std::string_view name;
  ScanOptions options;
  bool flag;  // the step's own switch (all tabs, optional end tags, ...)
};

struct StepPair {
  const char* step;
  std::function<std::string(const std::string&, const Variant&)> before;
  std::function<void(std::string&, const Variant&, TextWork&)> now;
};

const std::vector<StepPair>& stepPairs() {
  static const std::vector<StepPair> pairs = {
      {"encodeEmailAddresses",
       [](const std::string& s, const Variant&) { return old::encodeEmailAddresses(s); },
       [](std::string& s, const Variant&, TextWork& w) { encodeEmailAddresses(s, w); }},
      {"replaceFixedEntities",
       [](const std::string& s, const Variant& v) {
         return old::replaceFixedEntities(s, v.options);
       },
       [](std::string& s, const Variant& v, TextWork& w) {
         replaceFixedEntities(s, v.options, w);
       }},
      {"removeEditorTags",
       [](const std::string& s, const Variant& v) { return old::removeEditorTags(s, v.options); },
       [](std::string& s, const Variant& v, TextWork& w) { removeEditorTags(s, v.options, w); }},
      {"removeHTMLComments",
       [](const std::string& s, const Variant& v) {
         return old::removeHTMLComments(s, v.name, v.flag, v.options);
       },
       [](std::string& s, const Variant& v, TextWork& w) {
         removeHTMLComments(s, v.name, v.flag, v.options, w);
       }},
      {"compactStyleAttributes",
       [](const std::string& s, const Variant&) { return old::compactStyleAttributes(s); },
       [](std::string& s, const Variant&, TextWork& w) { compactStyleAttributes(s, w); }},
      {"removeQuotationMarks",
       [](const std::string& s, const Variant&) { return old::removeQuotationMarks(s); },
       [](std::string& s, const Variant&, TextWork& w) { removeQuotationMarks(s, w); }},
      {"removeTemplateComments",
       [](const std::string& s, const Variant& v) {
         return old::removeTemplateComments(s, v.flag);
       },
       [](std::string& s, const Variant& v, TextWork& w) { removeTemplateComments(s, v.flag, w); }},
      {"collapseSpaceRuns",
       [](const std::string& s, const Variant& v) { return old::collapseSpaceRuns(s, v.name); },
       [](std::string& s, const Variant& v, TextWork& w) { collapseSpaceRuns(s, v.name, w); }},
      {"removeTabs",
       [](const std::string& s, const Variant& v) {
         return old::removeTabs(s, v.flag, v.name, v.options);
       },
       [](std::string& s, const Variant& v, TextWork& w) {
         removeTabs(s, v.flag, v.name, v.options, w);
       }},
      {"removeTabsInCode",
       [](const std::string& s, const Variant& v) {
         return old::removeTabsInCode(s, v.flag, v.name);
       },
       [](std::string& s, const Variant& v, TextWork& w) { removeTabsInCode(s, v.flag, v.name, w); }},
      {"tidyTagSpacing",
       [](const std::string& s, const Variant&) { return old::tidyTagSpacing(s); },
       [](std::string& s, const Variant&, TextWork& w) { tidyTagSpacing(s, w); }},
      {"removeEndTags",
       [](const std::string& s, const Variant& v) { return old::removeEndTags(s, v.flag); },
       [](std::string& s, const Variant& v, TextWork& w) { removeEndTags(s, v.flag, w); }},
  };
  return pairs;
}

std::string describe(const Variant& v) {
  return std::string(v.name) + (v.options.wholeCode    ? " code"
                                : v.options.inlineCode ? " unseparated"
                                                       : " separated") +
         (v.flag ? " on" : " off");
}

// Each step alone, and the steps chained in the optimizer's order on one
// TextWork that checks every scan it hands on.
void expectSame(const std::string& page, const Variant& v) {
  for (const StepPair& p : stepPairs()) {
    std::string now = page;
    TextWork work;
    p.now(now, v, work);
    ASSERT_EQ(now, p.before(page, v)) << p.step << ", " << describe(v) << ":\n" << page;
  }
  std::string before = page;
  std::string now = page;
  TextWork work;
  work.checkKeptScans = true;
  for (const StepPair& p : stepPairs()) {
    before = p.before(before, v);
    try {
      p.now(now, v, work);
    } catch (const std::logic_error&) {
      FAIL() << p.step << " got a wrong kept scan, " << describe(v) << ":\n" << page;
    }
    ASSERT_EQ(now, before) << "chained up to " << p.step << ", " << describe(v) << ":\n" << page;
  }
}

TEST(StepsSameAsBefore, GeneratedPages) {
  Pages pages(22 + ::testing::UnitTest::GetInstance()->random_seed());
  for (int n = pageCount(2500); n > 0; --n) {
    const std::string page = pages.next();
    const Variant v{kNames[pages.pick(std::size(kNames))],
                    kOptions[pages.pick(std::size(kOptions))], pages.pick(2) == 1};
    expectSame(page, v);
    if (HasFatalFailure()) return;
  }
}

TEST(StepsSameAsBefore, FixturePages) {
  const std::vector<std::string> pages = fixturePages();
  ASSERT_GT(pages.size(), 20u);
  for (const std::string& page : pages) {
    for (const ScanOptions& options : kOptions) {
      for (bool flag : {false, true}) {
        expectSame(page, {"page.html", options, flag});
        if (HasFatalFailure()) return;
      }
    }
    expectSame(page, {"page.tpl", ScanOptions{}, true});
    expectSame(page, {"page.cfm", ScanOptions{}, true});
    if (HasFatalFailure()) return;
  }
}

TEST(StepsSameAsBefore, ScanFollowsOnlyWhatLexesAsBefore) {
  // Tags and quotes taken out where what stands around them lexes as
  // before, and where it does not: a "<" of text just before a comment or
  // an end tag meets what follows it.
  const std::string pages[] = {
      "a <!-- x --> b\r\r\r<p>  c\t</p>",
      "a <<!-- x -->p>\r\r b",
      "</<!-- x -->p>\r\rb",
      "<!<!-- x -->-- y -->\r\r",
      "<^7@q<!-- x -->3cderst3/script\x07>\r\r",
      "<<!-- a --><!-- b -->p>\r\r",
      "</pre>\r<!-- a -->\r\r<p>",
      "<b>x</b><!-- a --><!-- b -->\r\r<i>",
      "<a title='<'><!-- c -->p>\r\r",
      "x<!-- a --><<!-- b -->p>\r\r",
      "<title><</title><!-- a -->p>\r\r",
      "< <!-- a --> <!-- b -->p>\r\r",
      "<dl><dt>a</dt><dd>b</dd></dl>\r\r<br></br>",
      "x <</dd>p>\r\r",
      "x <</br></dd>p>  y",
      "<a href=\"x.html\">a</a>\r\r<img src=\"a.gif\" width=\"10\" alt=\"\">  b",
      "<A HREF=\"x.html\" >a</A>\r\r<IMG SRC=\"a.gif\"   HEIGHT=\"5\">",
  };
  for (const std::string& page : pages) {
    expectSame(page, {"a.html", ScanOptions{}, true});
    if (HasFatalFailure()) return;
  }
}

TEST(StepsSameAsBefore, CommentsThatStay) {
  // Each word that keeps a comment, and near misses that do not.
  const std::string stay =
      " <!-- a Template b --> <!-- FIELDVALUE: --> <!-- ERRORMSG: --> <!-- VALIDATIONERROR -->"
      " <!-- cOPYRIGHT --> <!-- x;\r y --> <!-- <^7@q3 --> <!-- Instance --> <!-- {x} -->";
  const std::string go =
      " <!-- template --> <!-- FIELDVALUE --> <!-- ERRORMSG --> <!-- VALIDATION --> <!-- Copy -->"
      " <!-- x; y --> <!-- <^7@q --> <!-- instance --> <!-- } x -->";
  expectSame(stay + go, {"a.html", ScanOptions{}, false});
  EXPECT_EQ(removeHTMLComments(stay + go, "a.html", false, ScanOptions{}), stay + "         ");
}

TEST(TextWork, KeptScanNeverOutlivesItsText) {
  TextWork work;
  std::string text = "<p>a</p><b>";
  EXPECT_EQ(work.scan(text, ScanOptions{}).tags().size(), 3u);
  // Changed in place, size and buffer kept: the scan is made again.
  text[4] = ' ';
  ASSERT_EQ(work.scan(text, ScanOptions{}).tags().size(), 2u);
  EXPECT_EQ(work.scan(text, ScanOptions{}).tags()[1].name, "b");
  // Other options: another scan.
  EXPECT_EQ(work.scan(text, scanOptionsFor(false, "a.js")).tags().size(), 0u);
  // A step that moves the scan along: the moved one is the new text's.
  work.checkKeptScans = true;
  std::string page = "<p>\r\r\r\ra  b</p>\r\r<br>";
  work.scan(page, ScanOptions{});
  collapseSpaceRuns(page, "a.html", work);
  removeHTMLComments(page, "a.html", false, ScanOptions{}, work);
  EXPECT_EQ(page, "<p>\r\ra b</p>\r<br>");
  EXPECT_NO_THROW(work.scan(page, ScanOptions{}));
}

}  // namespace
}  // namespace trimora::markup
