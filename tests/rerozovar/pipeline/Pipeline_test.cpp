// The page optimizer end to end: one page in the web folder, its copy in
// the duplicate and its log row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptedDialogs.h"
#include "rerozovar/pipeline/PipelineHarness.h"
#include "rerozovar/OptimizeModule.h"
#include "rerozovar/OptimizerTools.h"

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
      {"<p>a</p></body>", "<p>a</p>\r<s>\r</body>"},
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

TEST(Pipeline, AnEmptyPageStaysEmpty) {
  Site site;
  EXPECT_EQ(site.optimize("empty.html", ""), "");
  EXPECT_EQ(site.lastCells(), (Cells{"site/empty.html", "     0", " 0"}));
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

TEST(Pipeline, APageThatCannotBeProtectedIsWrittenAsRead) {
  // Two script starts, one end: the blocks do not pair up. The runs of its
  // preformatted text and text area are not waste.
  const std::string page =
      "<p>a</p>\r\r\r<script>x</script><script>y\t\t\r  <b><pre>a   b\t\tc\r\r</pre>"
      "<textarea>  x\t\ty  </textarea>";
  for (bool removeSpace : {false, true}) {
    Site site;
    site.settings.set("RemoveSpace", removeSpace);
    EXPECT_EQ(site.optimize("c.html", page), page) << removeSpace;
    EXPECT_EQ(site.lastCells(), (Cells{"site/c.html", "     0", " 0"}));
  }
}

TEST(Pipeline, LongPagesStartJustAbove150000Bytes) {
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
                                       std::string&, platform::TaskSpreader*) -> bool { throw std::runtime_error("x"); };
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
  // The unbalanced page is written as read.
  std::string broken;
  platform::readFile(fixtures + "broken.html", broken);
  EXPECT_EQ(site.optimize("broken.html", broken), broken);
}

}  // namespace
}  // namespace trimora
