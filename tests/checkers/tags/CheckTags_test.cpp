#include "checkers/tags/CheckTagsModule.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "rerozovar/attributes/AttributeCompletion.h"
#include "support/Slowdown.h"

using namespace trimora;
using namespace trimora::tags;

namespace {

std::string gif(unsigned w, unsigned h) {
  std::string s = "GIF89a";
  for (unsigned v : {w, h}) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  }
  return s + std::string("\xf7\0\0", 3);
}

struct Rows : RunObserver {
  std::vector<std::string> cells;
  std::vector<std::string> statuses;
  std::vector<bool> wheel;
  void progressWheel(bool shown) override { wheel.push_back(shown); }
  void logRow(const LogListRow& row) override { cells.push_back(row.cells.at(0) + "|" + row.cells.at(1)); }
  void status(std::string_view t) override { statuses.emplace_back(t); }
};

class CheckTagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.ok());
    site = tmp.path() + "site/";
    dup = tmp.path() + "out/site/";
    ASSERT_TRUE(platform::makeDirectories(site + "news/pics"));
    ASSERT_TRUE(platform::makeDirectories(dup));
    ASSERT_TRUE(platform::writeFileAtomic(site + "logo.gif", gif(120, 60)));
    ASSERT_TRUE(platform::writeFileAtomic(site + "news/pics/a.gif", gif(5, 7)));
    settings.set("AddMissingWHAttributes", true);
    settings.set("CheckAltAttributes", true);
    settings.set("AddMissingAltAttributes", true);
    places.webFolderPath = site;
    places.canonicalWebFolder = platform::canonicalPath(site) + "/";  // as the run works it out
    places.webFolderName = "site";
    places.duplicatePath = dup;
    places.outputPath = tmp.path() + "out/";
    context.places = &places;
  }
  // Writes the page into the site and checks it.
  TagCheckResult check(const std::string& rel, const std::string& page) {
    EXPECT_TRUE(platform::makeDirectories(platform::parentPath(site + rel)));
    EXPECT_TRUE(platform::writeFileAtomic(site + rel, page));
    observer = Rows{};
    return module().CheckTags(site + rel, page, rel, settings, observer);
  }
  CheckTagsModule& module() {
    if (!module_) module_ = std::make_unique<CheckTagsModule>(context);
    return *module_;
  }
  std::string written(const std::string& rel) {
    std::string out;
    if (!platform::readFile(dup + rel, out)) return "(none)";
    return out;
  }

  platform::TempFolder tmp;
  std::string site, dup;
  Settings settings;
  RunPlaces places;
  TagCheckContext context;
  Rows observer;
  std::unique_ptr<CheckTagsModule> module_;
};

TEST_F(CheckTagsTest, CompletesAndWritesThePageWithItsOwnLineEnds) {
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    const std::string page = "<html>" + eol + "<IMG SRC=\"../logo.gif\">" + eol +
                             "<img src=\"pics/a.gif\" alt=\"A\">" + eol + "</html>" + eol;
    const auto r = check("news/index.html", page);
    EXPECT_TRUE(r.written);
    EXPECT_EQ(written("news/index.html"),
              "<html>" + eol + "<img SRC=\"../logo.gif\" alt=\"\" width=120 height=60>" + eol +
                  "<img src=\"pics/a.gif\" width=5 height=7 alt=\"A\">" + eol + "</html>" + eol);
    EXPECT_EQ(observer.cells,
              (std::vector<std::string>{"site/news/index.html| Added    2 missing width and height attributes",
                                        "site/news/index.html| Added    1 missing alt attribute"}));
  }
  // The duplicate carries the source's modification time.
  struct stat a {}, b {};
  ASSERT_EQ(::stat((site + "news/index.html").c_str(), &a), 0);
  ASSERT_EQ(::stat((dup + "news/index.html").c_str(), &b), 0);
  EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec);
}

TEST_F(CheckTagsTest, APageWithNothingAddedIsNotWritten) {
  const auto r = check("index.htm", "<b>bold\n<img src=\"logo.gif\" alt=\"\" width=1 height=1>\n");
  EXPECT_TRUE(r.handled);
  EXPECT_FALSE(r.written);
  EXPECT_EQ(written("index.htm"), "(none)");
  EXPECT_EQ(observer.cells,
            std::vector<std::string>{"site/index.htm| Found    1 incomplete <b>  </b> tag pair"});
  EXPECT_EQ(observer.statuses.back(), "Checking for dangling tags and missing attributes");
}

TEST_F(CheckTagsTest, TheReportStandsWhenCompletionIsOff) {
  settings.set("AddMissingAltAttributes", false);
  settings.set("AddMissingWHAttributes", false);
  check("index.html", "<img src=\"a.gif\"><IMG SRC=\"b.gif\" ALT=\"b\"><area href=x><area href=y>");
  EXPECT_EQ(observer.cells,
            (std::vector<std::string>{"site/index.html| Found no alt attribute in    1 img tag",
                                      "site/index.html| Found no alt attribute in    2 area tags"}));
  // Neither stage on other page kinds.
  check("index.shtml", "<img src=\"a.gif\">");
  EXPECT_TRUE(observer.cells.empty());
}

TEST_F(CheckTagsTest, AMissingFolderIsMadeAndTheWriteDoneOnce) {
  const auto r = check("deep/er/p.html", "<img src=\"/logo.gif\">");
  EXPECT_TRUE(r.written);
  EXPECT_EQ(written("deep/er/p.html"), "<img src=\"/logo.gif\" alt=\"\" width=120 height=60>");
}

TEST_F(CheckTagsTest, AFailedWriteGivesAnErrorRowAndNoAddedRow) {
  ASSERT_TRUE(platform::writeFileAtomic(dup + "news", "a file where the folder should be"));
  const auto r = check("news/p.html", "<b>\n<img src=\"pics/a.gif\">");
  EXPECT_FALSE(r.written);
  ASSERT_EQ(observer.cells.size(), 2u);
  EXPECT_EQ(observer.cells[0], "site/news/p.html| Found    1 incomplete <b>  </b> tag pair");
  EXPECT_EQ(observer.cells[1].rfind("site/news/p.html| Could not write the checked page", 0), 0u)
      << observer.cells[1];
}

TEST_F(CheckTagsTest, TheWrittenPageKeepsItsScriptStartsWhereTheyWere) {
  const std::string page =
      "<p>x <script>g()</script>\n<pre>a\t<script>f()</script></pre><img src=\"logo.gif\">";
  const auto r = check("s.html", page);
  EXPECT_TRUE(r.written);
  EXPECT_EQ(written("s.html"),
            "<p>x <script>g()</script>\n<pre>a\t<script>f()</script></pre>"
            "<img src=\"logo.gif\" alt=\"\" width=120 height=60>");
}

TEST_F(CheckTagsTest, PagesThatAreNotCheckedGetNoRowAndNoWrite) {
  const std::string add = "<b><img src=\"logo.gif\">";
  EXPECT_FALSE(check("f.html", "<?php $__FILE__=__FILE__; ?>" + add).handled);
  EXPECT_TRUE(observer.cells.empty());
  settings.set("ExcludedFolders", std::string("old.html\r"));
  EXPECT_FALSE(check("old.html", add).handled);
  EXPECT_TRUE(check("bold.html", add).handled);
  settings.set("ExcludedFolders", std::string("old-index.html\r"));  // one line, not a word in it
  EXPECT_TRUE(check("index.html", add).handled);
  settings.set("ExcludedFolders", std::string("news\r"));
  EXPECT_FALSE(check("news/n.html", add).handled);
  settings.set("ApplyOnlyToOptimizing", true);
  EXPECT_TRUE(check("news/n.html", add).handled);
  // The busy wheel turns for a checked page, until the run ends.
  EXPECT_EQ(observer.wheel, std::vector<bool>{true});
  // Not HTML-like: nothing is counted, the wheel is left alone.
  const auto css = check("style.css", "<b> a { color: red }");
  EXPECT_TRUE(css.handled);
  EXPECT_FALSE(css.htmlLike);
  EXPECT_TRUE(observer.cells.empty());
  EXPECT_TRUE(observer.wheel.empty());
  EXPECT_TRUE(check("page.php", "<HTML><b>").htmlLike);
  EXPECT_FALSE(check("page.php", "<b></TABLE>\n").htmlLike);
  EXPECT_TRUE(check("menu.js", "<b></TABLE>\n").htmlLike);
}

// A style sheet or a script holds no tags for a browser: markup shown in
// its comments and strings does not make it a page; markup of its own does.
TEST(CheckTags, MarkupInCommentsAndStringsMakesNoScriptOrStyleSheetAPage) {
  const struct {
    const char* name;
    const char* text;
    bool htmlLike;
  } cases[] = {
      {"notes.css", "/* Write the <div>s on their own line:\r<div class=\"warning\">\r</div>\r*/\r"
                    "p { color: red }\r", false},
      {"shown.css", "p:before { content: \"<HTML>\" }\r", false},
      {"menu.js", "document.write(\"<HTML><body>\");\r// </DIV>\rvar t = `</SPAN>\r`;\r", false},
      {"old.vbs", "' <HTML>\rDim x\r", false},
      {"page.css", "<HTML><style>p{}</style>", true},
      {"menu.js", "<b></TABLE>\r", true},  // "</TABLE>" read as a regular expression's code
      {"page.php", "<?php // <HTML>\r?>", true},  // a server page's markup is its own
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckTagsModule::isHtmlLike(c.text, c.name), c.htmlLike) << c.name << ": " << c.text;
}

// The server reads a PHP page's last block of code up to the end of the
// file, closed or not: code alone, with the markup its strings print, is
// no page of unclosed tags; a page whose last block is closed by the end
// of the file has all its code closed.
TEST_F(CheckTagsTest, APhpPagesLastBlockRunsToTheEndOfTheFile) {
  const struct {
    const char* text;
    std::vector<std::string> rows;
  } cases[] = {
      {"<?php\n// Writes <html><head> and <title> as it goes\nclass Page {\n"
       "  function open() { return '<html><head><title>' . $t; }\n}\n", {}},
      {"<HTML><body><?php echo $a; ?><p>x</p>\n<?php\nfunction f() { return 1; }\n", {}},
      // A block closed before the end still is.
      {"<HTML><body><?php echo $a; ?><div>\n", {"site/s.php| Found    1 incomplete <div>  </div> tag pair"}},
      {"<HTML><body><?php echo $a; ?>\n<?php ?>\n<?= $b ?>\n", {}},
  };
  for (const auto& c : cases) {
    check("s.php", c.text);
    EXPECT_EQ(observer.cells, c.rows) << c.text;
  }
  // Other pages are not read as a server's PHP.
  check("s.html", "<HTML><body><?php echo $a; ?><p>x</p>\n<?php f();\n");
  EXPECT_EQ(observer.cells, std::vector<std::string>{"site/s.html| Found    1 incomplete <?php  ?> tag pair"});
}

// Measuring images that fails unexpectedly.
struct FailingLookup : attributes::ImageLookup {
  bool resolves(const std::string&) override { return true; }
  bool exists(const std::string&) override { return true; }
  std::optional<attributes::ImageSize> measure(const std::string&) override {
    throw std::runtime_error("the picture reader failed");
  }
};

TEST_F(CheckTagsTest, AFailedWidthAndHeightCompletionEndsItAloneAndIsTold) {
  module_ = std::make_unique<CheckTagsModule>(context, std::make_unique<FailingLookup>());
  const auto r = check("index.html", "<b><img src=\"logo.gif\">");
  EXPECT_EQ(r.widthHeightError, "the picture reader failed");
  EXPECT_FALSE(r.unexpectedError);
  // The page's other checks went on: its count, its alt completion.
  EXPECT_EQ(observer.cells, (std::vector<std::string>{
                                "site/index.html| Found    1 incomplete <b>  </b> tag pair",
                                "site/index.html| Added    1 missing alt attribute"}));
  EXPECT_EQ(written("index.html"), "<b><img src=\"logo.gif\" alt=\"\" >");
  EXPECT_EQ(check("plain.html", "<b><img src=\"logo.gif\" width=1 height=1 alt=\"\">").widthHeightError, "");
}

TEST_F(CheckTagsTest, APageWhoseBlocksDoNotBalanceIsNeitherCompletedNorWritten) {
  const auto r = check("c.html", "<script>a()\n<script>b()</script><img src=\"logo.gif\">");
  EXPECT_FALSE(r.written);
  EXPECT_TRUE(module().isCorrupt());
  for (const auto& row : observer.cells) EXPECT_EQ(row.find("Added"), std::string::npos) << row;
}

TEST_F(CheckTagsTest, SmartHandlingBySizeSkipsAnUnchangedPage) {
  places.smartHandlingOn = true;
  places.backupRoot = tmp.path() + "backup/";
  places.backupFolder = tmp.path() + "backup/site/";
  places.totalLevels = 2;
  settings.set("FileSize", true);
  // The copy is renewed as the run renews it, once the page's results count.
  auto checked = [&](const std::string& rel, const std::string& page) {
    TagCheckResult r = check(rel, page);
    renewReferenceCopy(places, r.referenceCopy, page);
    return r;
  };
  const TagCheckResult first = checked("news/a.html", "<b>");  // no reference copy yet
  EXPECT_TRUE(first.handled);
  EXPECT_EQ(first.referenceCopy, places.backupFolder + "news/a.html");
  EXPECT_FALSE(checked("news/a.html", "<i>").handled);  // same length
  EXPECT_TRUE(observer.cells.empty());
  EXPECT_TRUE(checked("news/a.html", "<b><b>").handled);  // another length
  // A page that was to be written and could not be keeps its old copy:
  // the next run checks it again.
  ASSERT_TRUE(platform::makeDirectories(dup + "news/b.htm"));
  const TagCheckResult blocked = checked("news/b.htm", "<img src=\"pics/a.gif\">");
  EXPECT_TRUE(blocked.notWritten);
  EXPECT_EQ(blocked.referenceCopy, "");
  EXPECT_FALSE(platform::exists(places.backupFolder + "news/b.htm"));
  places.scope = RunScope::File;
  module_.reset();
  EXPECT_TRUE(check("news/a.html", "<i><i>").handled);  // a single chosen file: never skipped
}

TEST_F(CheckTagsTest, APageFromOutsideTheWebFolderGoesToTheOutputFolder) {
  places.scope = RunScope::File;
  const std::string other = tmp.path() + "elsewhere/";
  ASSERT_TRUE(platform::makeDirectories(other));
  ASSERT_TRUE(platform::writeFileAtomic(other + "x.htm", "<img src=\"a.gif\">"));
  const auto r = module().CheckTags(other + "x.htm", "<img src=\"a.gif\">", "x.htm", settings, observer);
  EXPECT_TRUE(r.written);
  EXPECT_EQ(r.outputPath, tmp.path() + "out/x.htm");
  EXPECT_EQ(observer.cells, std::vector<std::string>{"x.htm*| Added    1 missing alt attribute"});
}

TEST_F(CheckTagsTest, PathologicalPagesTakeLinearTime) {
  auto repeated = [](std::string_view part, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += part;
    return s;
  };
  const std::string pages[] = {
      repeated("<b<img src=\"a.gif\" <% x?>", 100000) + std::string(500000, '<'),
      // Tags inside quoted values, tags without end, quotes without end.
      "<html>" + repeated("<b title=\"<b title='<b a=x/ ", 50000) + "\"'>",
      "<html>" + repeated("<b title=\"<b title='<b a=x/ ", 50000),
      "<html>" + repeated("<script src='<\\/script>", 100000) + "<br />",
      // Template tags inside values that never end, or swallow the next tag's quotes.
      "<html>" + repeated("<b c=\"x <p:q a=\"", 50000),
      "<html>" + repeated("<b c=\"<p:q a=\"y\" />", 50000) + "\">",
      // Comments that never end.
      "<html>" + repeated("<!--", 100000),
      // One quote that never closes at the end of a long run of attributes
      // whose values hold the ">" where each tag of the run then ends.
      "<html>" + repeated("<a title=\">\" ", 50000) + "<a title=\"",
  };
  for (const std::string& page : pages) {
    const auto start = std::chrono::steady_clock::now();
    const auto r = check("big.html", page);
    EXPECT_TRUE(r.htmlLike);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(5) * trimora::testing::kSlowdown);
  }
}

TEST_F(CheckTagsTest, PageStateAndLabels) {
  check("news/index.html", "<meta charset=ISO-8859-1><html xmlns=x>");
  EXPECT_EQ(module().PageName(), "index.html");
  EXPECT_TRUE(module().UseMacCode());
  EXPECT_TRUE(module().isX());
  check("a.html", "<meta charset=utf-8>");
  EXPECT_FALSE(module().UseMacCode());
  EXPECT_EQ(module().defineLogLine(site + "a.html", "a.html", "a.html"), "site/a.html");
  EXPECT_EQ(CheckTagsModule::scriptPrePass("<script>x <script>\t<SCRIPT>y><script>", "a.html"),
            "\r<script>x\r<script>\r<SCRIPT>y>\r<script>");
  EXPECT_EQ(CheckTagsModule::scriptPrePass("x <script>", "menu.js"), "x <script>");
}

}  // namespace
