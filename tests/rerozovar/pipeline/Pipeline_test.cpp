// The page optimizer end to end: one page in the web folder, its copy in
// the duplicate and its log row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptedDialogs.h"
#include "rerozovar/pipeline/PipelineHarness.h"
#include "rerozovar/OptimizeModule.h"
#include "rerozovar/OptimizerTools.h"
#include "rerozovar/steps/MarkupSteps.h"

namespace trimora {
namespace {

using testing::Site;
using Cells = std::vector<std::string>;

TEST(Pipeline, BlankLineCollapsesAndTheRowCountsTheBytes) {
  struct Case {
    const char* in;
    const char* out;
    const char* saved;
    const char* percent;
  } cases[] = {
      {"<p>x</p>\r\n\r\n<p>y</p>\r\n", "<p>x</p>\r\n<p>y</p>\r\n", "     2", " 9"},
      {"<p>x</p>\n\n<p>y</p>\n", "<p>x</p>\n<p>y</p>\n", "     1", " 5"},
      {"<p>x</p>\r\r<p>y</p>\r", "<p>x</p>\r<p>y</p>\r", "     1", " 5"},
  };
  for (const Case& c : cases) {
    Site site;
    EXPECT_EQ(site.optimize("a.html", c.in), c.out) << c.in;
    EXPECT_EQ(site.lastCells(), (Cells{"site/a.html", c.saved, c.percent})) << c.in;
  }
  Site site;
  site.optimize("a.html", "<p>x</p>\r\n\r\n<p>y</p>\r\n");
  EXPECT_EQ(site.run.totalSaved, 2);
}

TEST(Pipeline, EveryPageKeepsItsOwnLineEndsAlsoAroundInsertedCode) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<p>a</p>\r\n</body>\r\n", "<p>a</p>\r\n<s>\r\n</body>\r\n"},
      {"<p>a</p>\n</body>\n", "<p>a</p>\n<s>\n</body>\n"},
      {"<p>a</p>\r</body>\r", "<p>a</p>\r<s>\r</body>\r"},
      // A page without line ends takes the inserted ones as this system
      // writes them: a lone CR ends no line on it.
      {"<p>a</p></body>", "<p>a</p>\n<s>\n</body>"},
      // Mixed: a CR LF anywhere makes the page a CR LF page.
      {"a\nb\r\nc\rd", "a\r\nb\r\nc\r\nd"},
  };
  for (const Case& c : cases) {
    Site site;
    site.settings.set("AnalyticsCode", std::string("<s>"));
    site.settings.set("BodyTag", true);
    EXPECT_EQ(site.optimize("a.html", c.in), c.out) << c.in;
  }
}

TEST(Pipeline, APageThatComesOutEmptyKeepsOneOfItsLineEndsAServerPageStaysEmpty) {
  // What a page rightly optimizes to nothing saves all it held; the one
  // line end of its own kind is not counted, and a page that had none
  // gets none. A server page gets no byte it would print.
  struct Case {
    const char* name;
    const char* page;
    const char* out;
    const char* saved;
    const char* percent;
  } cases[] = {
      {"empty.html", "", "", "     0", " 0"},
      {"note.html", "<!-- only a comment -->", "", "    23", "100"},
      {"menu.js", "\n// nothing here\n", "\n", "    17", "100"},
      {"old.html", "<!-- only a comment -->\r\n", "\r\n", "    25", "100"},
      {"mac.html", "<!-- only a comment -->\r", "\r", "    24", "100"},
      {"empty.php", "", "", "     0", " 0"},
      {"inc.php5", "", "", "     0", " 0"},
      {"note.php", "<!-- only a comment -->", "", "    23", "100"},
      {"default.aspx", "<!-- only a comment -->", "", "    23", "100"},
      // PHP's view scripts and included parts are PHP pages too.
      {"status.phtml", "", "", "     0", " 0"},
      {"header.inc", "\n", "", "     1", "100"},
  };
  for (const Case& c : cases) {
    Site site;
    site.settings = Settings::defaults();
    site.run.tools = OptimizeModule::builtInTools(site.settings);
    EXPECT_EQ(site.optimize(c.name, c.page), c.out) << c.name;
    EXPECT_EQ(site.lastCells(), (Cells{std::string("site/") + c.name, c.saved, c.percent}));
    EXPECT_EQ(site.run.writeErrors, 0) << c.name;
  }
}

TEST(Pipeline, AFileWhoseTextWasNeverReadIsCopiedAsItIs) {
  // Handed no text for a file that holds some (its kind was decided apart
  // from how it was read): the copy is the file as it is, and the row
  // says what happened.
  const std::string script = "$(function(){ fixPng(); });\n/* 69 bytes in all, or near it */\n";
  Site site;
  site.put("js/jquery.pngFix.js", script);
  EXPECT_EQ(site.optimizeExisting("js/jquery.pngFix.js", false), script);
  const std::string error = "(error: " + std::string(OptimizeModule::kUnreadPage) + ")";
  EXPECT_EQ(site.lastCells(), (Cells{"site/js/jquery.pngFix.js", error, " 0"}));
  EXPECT_EQ(site.run.totalSaved, 0);
}

TEST(Pipeline, SavingsCompareWithThePageWithItsInsertedCode) {
  // The code the user inserts does not count against what the page saved:
  // a compacted page shows what its own text lost.
  Site site;
  site.settings.set("AnalyticsCode", std::string("<script>track('a-site-code')</script>"));
  site.settings.set("BodyTag", true);
  site.settings.set("RemoveReturns", true);
  site.settings.set("RemoveSpace", true);
  const std::string page = "<p>a</p>\r\n\r\n\r\n\r\n        <p>b</p>\r\n\r\n\r\n</body>";
  const std::string out = site.optimize("a.html", page);
  const std::size_t code = std::string("\r<script>track('a-site-code')</script>\r").size();
  ASSERT_NE(out.find("track("), std::string::npos);
  ASSERT_GT(out.size(), page.size());  // with the code, the file grew
  EXPECT_EQ(site.lastCells()[1], OptimizeModule::FormatBytesSaved(
                                     static_cast<long long>(page.size() + code - out.size())));
  EXPECT_EQ(site.run.totalSaved, static_cast<long long>(page.size() + code - out.size()));
}

TEST(Pipeline, PagesWrittenAsReadSaveNothingEvenWithInsertedCode) {
  // A file marker page and a page while only images are optimized are
  // written as read: the analytics code is not in them, nor in the figures.
  Site site;
  site.settings.set("AnalyticsCode", std::string("<script>track()</script>"));
  site.settings.set("BodyTag", true);
  const std::string marked = "<?php $__FILE__=__FILE__; ?>\r\n\r\n</body>\r\n";
  EXPECT_EQ(site.optimize("m.php", marked), marked);
  EXPECT_EQ(site.lastCells(), (Cells{"site/m.php", "     0", " 0"}));

  site.settings.set("OptimizeOnlyImages", true);
  const std::string page = "<p>x</p>\r\n\r\n</body>\r\n";
  EXPECT_EQ(site.optimize("p.html", page), page);
  EXPECT_EQ(site.lastCells(), (Cells{"site/p.html", "(cancelled)", " 0"}));
  EXPECT_EQ(site.run.totalSaved, 0);
}

TEST(Pipeline, AFileWhoseBytesAreNoTextIsCopiedAsItIsWithItsReason) {
  using namespace std::string_literals;
  Site site;
  for (const char* name : {"RemoveSpace", "RemoveReturns", "AllReturns", "RemoveCommentsHTML",
                           "RemoveQuotes", "BodyTag"})
    site.settings.set(name, true);
  site.settings.set("AnalyticsCode", std::string("<script>track()</script>"));
  struct Case {
    const char* name;
    std::string bytes;
    const char* row;
  } cases[] = {
      {"photo.htm", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR  <p>  </p>\r\n\r\n</body>"s,
       "(kept: not text, a PNG image)"},
      {"setup.html", "MZ\x90\0\x03\0  <b>  </b>\r\n\r\n</body>"s,
       "(kept: not text, it holds NUL bytes)"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(site.optimize(c.name, c.bytes) == c.bytes) << c.name;
    EXPECT_EQ(site.lastCells(), (Cells{"site/" + std::string(c.name), c.row, " 0"}));
  }
  EXPECT_EQ(site.run.totalSaved, 0);
}

TEST(Pipeline, ExcludedPagesAreCopiedAsReadWithTheirRow) {
  Site site;
  site.settings.set("ExcludedFolders", std::string("old\r"));
  site.settings.set("AnalyticsCode", std::string("<s>"));
  site.settings.set("BodyTag", true);
  const std::string page = "<p>x</p>\r\n\r\n</body>";
  EXPECT_EQ(site.optimize("old/a.html", page), page);
  EXPECT_EQ(site.lastCells(), (Cells{"site/old/a.html", "(excluded)", " 0"}));
  EXPECT_TRUE(site.observer.sawStatus("Excluding file:  a.html"));
}

TEST(Pipeline, APageThatCannotBeProtectedLosesWasteSpaceInItsMarkupOnly) {
  // Two script starts, one end: the second script runs to the end of the
  // page, so everything after it is left as it is.
  const std::string page =
      "<p>a</p>\r\r\r<script>x</script><script>y\t\t\r  <b><pre>a   b\t\tc\r\r</pre>"
      "<textarea>  x\t\ty  </textarea>";
  for (bool removeSpace : {false, true}) {
    Site site;
    site.settings.set("RemoveSpace", removeSpace);
    // Inserted code is not written into such a page, so it counts for nothing.
    site.settings.set("AnalyticsCode", std::string("<script>track()</script>"));
    site.settings.set("BodyTag", true);
    const std::string out = site.optimize("c.html", page + "</body>");
    EXPECT_EQ(out, (removeSpace ? "<p>a</p>\r" + page.substr(11) : page) + "</body>");
    // The row and the run's total give what the copy lost.
    const long long saved = removeSpace ? 2 : 0;
    EXPECT_EQ(site.lastCells(), (Cells{"site/c.html", OptimizeModule::FormatBytesSaved(saved),
                                       removeSpace ? " 2" : " 0"}));
    EXPECT_EQ(site.run.totalSaved, saved);
    EXPECT_EQ(site.observer.sawStatus("Removing waste white space"), removeSpace);
  }
}

TEST(Pipeline, AScriptNeverClosedKeepsEveryByte) {
  // Whatever the options, the code of a block that is never closed is not
  // touched: no step sees it, and the clean-up of the page as read leaves it.
  Site site;
  for (const char* name : {"RemoveSpace", "RemoveReturns", "AllReturns", "AllTabs",
                           "RemoveCommentsHTML", "RemoveQuotes", "RemoveOptionalEndTags",
                           "RemoveCommentsJS", "OptimizeJS"})
    site.settings.set(name, true);
  site.run.tools = OptimizeModule::builtInTools(site.settings);
  const std::string code = "<script>var s = \"a    b\";\r\n\r\n\r\nvar t = '\t\t  <b>';\r\n";
  const std::string out = site.optimize("open.html", "<p>a</p>\r\n\r\n\r\n    <b>x</b>\r\n" + code);
  EXPECT_EQ(out, "<p>a</p>\r\n\r\n\r\n <b>x</b>\r\n" + code);
  for (const char* end : {"<pre>a    b\r\n\r\n", "<style>p  {  color:red }\r\n\t\t",
                          "<?php $a = 'x    y';\r\n\t\t"}) {
    const std::string kept = std::string("<p>x</p>") + end;
    EXPECT_EQ(site.optimize("open.html", kept), kept) << end;
  }
}

TEST(Pipeline, APhpPageKeepsTheStringsAfterAClosingTagInAString) {
  // The markup steps run on markup only: a "?>" in a string does not end
  // the code for them.
  Site site;
  site.settings = Settings::defaults();
  site.run.tools = OptimizeModule::builtInTools(site.settings);
  const std::string page =
      "<?php\r\n$x = '<?xml version=\"1.0\"?>';\r\n$y = \"a\t\tb\";\r\n?>\r\n<p>x</p>\r\n";
  EXPECT_NE(site.optimize("feed.php", page).find("$y = \"a\t\tb\";"), std::string::npos);
}

// With every default on, what a page asks to keep comes out as it went in:
// the content of a client-side template, the CDATA wrappers of an XHTML
// page's script and style, and an element's space kept by xml:space.
TEST(Pipeline, WhatAPageAsksToKeepStays) {
  Site site;
  site.settings = Settings::defaults();
  site.run.tools = OptimizeModule::builtInTools(site.settings);
  const std::string tpl = "<script type=\"text/template\" id=\"t\">\n<h2>  {{ title }}  </h2>\n"
                          "<pre>\n    indented\n</pre>\n<!-- part -->\n</script>";
  const std::string svgText = "<text xml:space=\"preserve\">  two   blanks\t<tspan> x </tspan></text>";
  const std::string page =
      "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n" + tpl +
      "\n<script type=\"text/javascript\">\n//<![CDATA[\nvar c = 1 < 2;\n//]]>\n</script>\n"
      "<style type=\"text/css\">\n/* <![CDATA[ */\np > a { color: red; }\n/* ]]> */\n</style>\n"
      "</head>\n<body>\n<svg>\n" + svgText + "\n</svg>\n</body>\n</html>\n";
  const std::string out = site.optimize("x.html", page);
  EXPECT_NE(out.find(tpl), std::string::npos) << out;
  EXPECT_NE(out.find(svgText), std::string::npos) << out;
  // Every "<" and "&" of the code stands inside a CDATA section.
  for (const char* code : {"1 < 2", "p > a"}) {
    const std::size_t at = out.find(code);
    ASSERT_NE(at, std::string::npos) << code << "\n" << out;
    const std::size_t open = out.rfind("<![CDATA[", at), close = out.rfind("]]>", at);
    EXPECT_TRUE(open != std::string::npos && (close == std::string::npos || close < open)) << code;
    EXPECT_NE(out.find("]]>", at), std::string::npos) << code;
  }
}

TEST(Pipeline, TheCleanUpOfAPageAsReadShortensRunsAsItsPassesWould) {
  using markup::removeWasteSpaceFromCopy;
  const std::string blanks60(60, ' '), blanks1276(1276, ' '), blanks3(3, ' ');
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\r\r\r\rb\t\t\tc\t\rd", "a\rb\tc\rd"},
      {"a\r \rb", "a\r \rb"},                // a line of one blank is no empty line
      {"x" + blanks60 + "<b>", "x <b>"},
      {"x" + blanks1276 + "<b>", "x  <b>"},
      {"x" + blanks3 + "y", "x" + blanks3 + "y"},  // not before a tag
      {"a\n\n\nb\t\t\n", "a\n\n\nb\t\n"},   // LF ends: returns find nothing
      {"a\r\n\r\nb\t\r\n", "a\r\n\r\nb\r\n"},  // CR LF: no two returns meet
      {"<a title=\"x\t\ty\">\t\t</a>", "<a title=\"x\t\ty\">\t</a>"},
      {"<textarea>\r\r\r</textarea>\r\r", "<textarea>\r\r\r</textarea>\r"},
      // PHP takes the first return after its code: the next one prints.
      {"<?= $a ?>\r\r\rb", "<?= $a ?>\r\rb"},
  };
  for (const Case& c : cases) EXPECT_EQ(removeWasteSpaceFromCopy(c.in), c.out) << c.in;
}

// PHP prints nothing of the line end right after "?>": the white space after
// that line end is what parts the code's output from the next text, and a
// line end that a step brings up to "?>" would vanish from the output.
TEST(Pipeline, TheTextAfterPhpCodePrintsAsItsOwnLineEndsLeaveIt) {
  struct Case {
    const char* in;
    const char* php;   // a.php, not cut into blocks
    const char* html;  // a.html and a.tpl, cut into blocks
  } cases[] = {
      {"<p>Hello <?= $n ?>\n\tand</p>\n", "<p>Hello <?= $n ?>\n and</p>\n",
       "<p>Hello <?= $n ?>\n and</p>"},
      {"<p>Hello <?= $n ?>\n\n\n\n\nand</p>\n", "<p>Hello <?= $n ?>\n\nand</p>\n",
       "<p>Hello <?= $n ?>\n\nand</p>"},
      {"<p>Hello <?= $n ?> \nand</p>\n", "<p>Hello <?= $n ?> \nand</p>\n",
       "<p>Hello <?= $n ?> and</p>"},
      {"<p>Hello <?= $n ?><!-- note -->\nand</p>\n", "<p>Hello <?= $n ?>\n\nand</p>\n",
       "<p>Hello <?= $n ?>\n\nand</p>"},
      {"<p>Hello <?= $n ?>\t\t\nand</p>\n", "<p>Hello <?= $n ?>\n\nand</p>\n",
       "<p>Hello <?= $n ?>\n\nand</p>"},
      {"<p><?php if ($a): ?>\n\t\t<b>x</b>\n<?php endif; ?>\n</p>\n",
       "<p><?php if ($a): ?>\n <b>x</b>\n<?php endif; ?>\n</p>\n",
       "<p><?php if ($a): ?>\n <b>x</b>\n<?php endif; ?>\n</p>"},
  };
  for (const Case& c : cases)
    for (const char* name : {"a.php", "a.html", "a.tpl"}) {
      Site site;
      for (const char* o : {"RemoveSpace", "AllTabs", "RemoveReturns", "AllReturns",
                            "RemoveCommentsHTML", "RemoveCommentsJS", "RemoveRedundantTags"})
        site.settings.set(o, true);
      EXPECT_EQ(site.optimize(name, c.in), std::string(name) == "a.php" ? c.php : c.html)
          << name << ": " << c.in;
    }
}

TEST(Pipeline, LongPagesStartJustAbove150000BytesAndTurnTheWheelUntilTheyAreDone) {
  for (std::size_t size : {std::size_t{150000}, std::size_t{150001}}) {
    Site site;
    site.settings.set("RemoveSpace", true);
    site.settings.set("AllTabs", true);
    std::string page = "<p>\t</p>";
    page.append(size - page.size(), 'x');
    site.optimize("big.html", page);
    const bool longForm = site.observer.sawStatus("Removing all tabs - please wait");
    EXPECT_EQ(longForm, size > 150000) << size;
    EXPECT_EQ(site.observer.sawStatus("Removing all tabs"), size <= 150000) << size;
    // Shown once by the first long step, hidden when the page is done.
    const std::vector<bool> wheel = longForm ? std::vector<bool>{true, false} : std::vector<bool>();
    EXPECT_EQ(site.observer.wheel, wheel) << size;
  }
}

TEST(Pipeline, TheFinalExtensionDecidesWhatAFileIs) {
  Site site;
  // A page whose name merely holds ".jpg" is a page, not an image.
  EXPECT_EQ(site.optimize("photo.jpg.htm", "a\r\n\r\nb"), "a\r\nb");
  // JSON is not script: it is not handed to the script steps as a page
  // without markup, so its blank lines stay untouched only where code is.
  site.settings.set("AnalyticsCode", std::string("<s>"));
  site.settings.set("BodyTag", true);
  EXPECT_EQ(site.optimize("lib.js", "var a='</body>';\n\nf();\n"), "var a='</body>';\n\nf();\n");
  EXPECT_EQ(site.optimize("p.jsp", "<p>\n</body>\n"), "<p>\n<s>\n</body>\n");
}

TEST(Pipeline, AFailureEndsInTheSingleHandler) {
  Site site;
  site.run.tools.OptimizeJPEG_PNG = [](const std::string&, const std::string&,
                                       std::string&, platform::TaskSpreader*, std::stop_token) -> bool { throw std::runtime_error("x"); };
  site.settings.set("OptimizeJPEGimages", true);
  site.put("p.jpg", "jpegdata");
  ScriptedDialogs dialogs;
  dialogs.answer(DialogButton::Action);
  site.run.dialogs = &dialogs;
  site.optimizeExisting("p.jpg", false);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].message, "An unexpected error occurred while optimizing.");
  EXPECT_TRUE(site.run.SaveOptFileError);
  EXPECT_EQ(site.run.errorMessage, "An unexpected error occurred while optimizing.");
  EXPECT_TRUE(site.observer.rows.empty());
}

TEST(Pipeline, TheStepTableRunsInItsFixedOrder) {
  const auto table = OptimizeModule::stepTable();
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table.front().number, 7);
  EXPECT_EQ(table.back().number, 30);
  for (std::size_t i = 1; i < table.size(); ++i)
    EXPECT_LE(table[i - 1].number, table[i].number) << table[i].name;
}

}  // namespace
}  // namespace trimora

namespace trimora {
namespace {

// The fixture site through the pipeline with the built-in minifiers: what
// must not change does not.
TEST(Pipeline, FixtureSiteKeepsWhatMustStay) {
  testing::Site site;
  site.settings = Settings::defaults();
  site.run.tools = OptimizeModule::builtInTools(site.settings);
  const std::string fixtures = std::string(TRIMORA_FIXTURES) + "/pipeline/site/";
  struct Case {
    const char* rel;
    const char* mustHold;
  } cases[] = {
      {"index.html", "<pre>\r\n  two\r\n\r\n  lines\r\n</pre>"},
      {"about/team.htm", "<textarea>\n\nkeep\n</textarea>"},
      {"contact.php", "$x = \"a\n\nb\";"},
      {"js/app.js", "+ +a"},  // the two pluses stay apart
  };
  for (const Case& c : cases) {
    std::string data;
    ASSERT_TRUE(platform::readFile(fixtures + c.rel, data)) << c.rel;
    const std::string out = site.optimize(c.rel, data);
    EXPECT_NE(out.find(c.mustHold), std::string::npos) << c.rel << "\n" << out;
    // Its own line ends: no CR LF in an LF page, no lone LF in a CR LF page.
    const bool crlf = data.find("\r\n") != std::string::npos;
    EXPECT_EQ(out.find("\r\n") != std::string::npos, crlf) << c.rel;
  }
  // The page that cannot be protected is written as read, less the waste
  // white space of its markup; its script, never closed, stays as it is.
  std::string broken;
  platform::readFile(fixtures + "broken.html", broken);
  EXPECT_EQ(site.optimize("broken.html", broken),
            "<p>a</p>\r<script>x</script><script>y\r\r</body>\r");
}

}  // namespace
}  // namespace trimora
