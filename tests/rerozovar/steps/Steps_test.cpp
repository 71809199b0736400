// The steps on a page job: settings, guards, status texts and the hand-over
// to the code tools.
#include "rerozovar/steps/Steps.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "rerozovar/steps/RunSteps.h"

namespace trimora {
namespace {

namespace O = OptimizeModule;

// Copies each text into a string of its own, because a string_view owns nothing and the text
// behind it may be gone when a test compares it.
struct Recorder : RunObserver {
  std::vector<std::string> texts;
  void status(std::string_view t) override { texts.emplace_back(t); }
};

// gtest builds a new fixture for each test, so a setting or tool changed in one test does not
// reach the next. Within one test the jobs report to the same observer, and its texts pile up
// until they are cleared.
struct Fixture : ::testing::Test {
  Settings settings = trimora::testing::allMarkupOptions();
  Recorder observer;
  OptimizeRun run;
  // The defaults give a short, separated HTML page. A test passes another name where the extension
  // decides the result, and separated = false for a page that is code as a whole.
  PageJob make(std::string text, std::string name = "a.html", bool separated = true,
               bool isLong = false) {
    PageJob job(settings, observer, run);
    job.text = std::move(text);
    job.PageName = std::move(name);
    job.isSeparated = separated;
    job.isLong = isLong;
    return job;
  }
};

using StepsOnJob = Fixture;

TEST_F(StepsOnJob, StatusTextsShortAndLong) {
  const struct {
    PageStep step;
    const char* shortText;
    const char* longText;
  } cases[] = {
      {&O::RemoveHTMLComments, "Removing HTML comments", "Removing HTML comments -please wait"},
      {&O::CompactStyleAttributes, "Removing waste white space",
       "Removing waste white space - please wait"},
      {&O::RemoveQuotationMarks, "Removing unneeded quotation marks",
       "Removing unneeded quotation marks - please wait"},
      {&O::CollapseSpaceRuns, "Removing waste white space", "Removing waste white space please wait"},
      {&O::RemoveTabs, "Removing all tabs", "Removing all tabs - please wait"},
      {&O::RemoveLineBreaks, "Removing returns", "Removing returns - please wait"},
      {&O::RemoveMarkupSpace, "Removing waste white space",
       "Removing waste white space - please wait"},
      {&O::EncodeEmailAddresses, "Encoding email addresses", "Encoding email addresses"},
      {&O::RemoveEditorTags, "Removing redundant editor tags", "Removing redundant editor tags"},
      {&O::RemoveEndTags, "Removing optional end tags", "Removing optional end tags"},
  };
  for (const auto& c : cases) {
    // Each of the ten steps runs twice on a new job, as a short page and as a long one.
    for (bool isLong : {false, true}) {
      // Without this the count below would include the texts of earlier rounds.
      observer.texts.clear();
      PageJob job = make("<p>x</p>", "a.html", true, isLong);
      c.step(job);
      // ASSERT rather than EXPECT, since texts[0] must not be read when the step reported nothing.
      ASSERT_EQ(observer.texts.size(), 1u) << c.shortText;
      EXPECT_EQ(observer.texts[0], isLong ? c.longText : c.shortText);
      // The wheel shows only on a long page whose step has a separate long text. The three steps
      // with the same text twice, such as RemoveEndTags, leave it hidden. The std::string makes !=
      // compare characters and not pointers.
      EXPECT_EQ(job.wheelVisible, isLong && std::string(c.longText) != c.shortText);
    }
  }
  // With AllTabs off the step shortens a run of tabs to one instead of removing tabs, so "a\t\tb"
  // becomes "a\tb". Its status then has no "please wait" form, even on a long page.
  settings.set("AllTabs", false);
  PageJob job = make("a\t\tb", "a.html", true, true);
  O::RemoveTabs(job);
  EXPECT_EQ(observer.texts.back(), "Removing waste tabs");
  EXPECT_EQ(job.text, "a\tb");
}

// Six settings hold back nine steps. AllTabs is not among the six, yet RemoveTabs must also leave
// the page and the status alone.
TEST_F(StepsOnJob, SettingsOffLeaveThePageAndTheStatus) {
  for (const char* name : {"EncodeEmail", "RemoveRedundantTags", "RemoveCommentsHTML",
                           "RemoveSpace", "RemoveQuotes", "RemoveReturns"})
    settings.set(name, false);
  // The page holds something to change for the steps below: an address, an editor attribute,
  // doubled returns, a comment, a tab, quotes and trailing blanks. A step that ignored its setting
  // would show up in the text.
  const std::string page = "a@b.de <td gridx=1>\r\r<!-- x -->\t<a href=\"x\">  \r<p>";
  PageJob job = make(page);
  for (PageStep step : {&O::EncodeEmailAddresses, &O::RemoveEditorTags, &O::RemoveHTMLComments,
                           &O::CompactStyleAttributes, &O::RemoveQuotationMarks,
                           &O::CollapseSpaceRuns, &O::RemoveTabs, &O::RemoveLineBreaks,
                           &O::RemoveMarkupSpace})
    step(job);
  EXPECT_EQ(job.text, page);
  EXPECT_TRUE(observer.texts.empty());
}

TEST_F(StepsOnJob, PagesNotSeparatedGetOnlyTheirSteps) {
  // The settings stay on here, so it is isSeparated = false alone that must stop the steps. The
  // address, the quotes, the empty element and the double return would otherwise give them work.
  const std::string page = "x = 'a@b.de';\r\r<b></b> <a href=\"x\">";
  PageJob job = make(page, "menu.js", false);
  for (PageStep step :
       {&O::EncodeEmailAddresses, &O::CompactStyleAttributes, &O::PageIsXHTML,
        &O::RemoveQuotationMarks, &O::CollapseSpaceRuns, &O::TidyTagSpacing, &O::RemoveEndTags,
        &O::RemoveLineBreaks, &O::RemoveMarkupSpace, &O::RemoveEmptyElements,
        &O::RemoveEditorTags, &O::RemoveHTMLComments})
    step(job);
  EXPECT_EQ(job.text, page);
}

// PageIsXHTML has to run first: it sets isXHTML, on which the later steps depend to keep the
// quotes and "</dd>". Tidying still works on such a page, so "</br >" becomes "</br>" and "< p >"
// becomes "<p>".
TEST_F(StepsOnJob, XhtmlPagesKeepQuotesAndEndTags) {
  PageJob job = make("<html xmlns=x><a href=\"x\"></dd></br >< p >");
  O::PageIsXHTML(job);
  O::RemoveQuotationMarks(job);
  O::TidyTagSpacing(job);
  O::RemoveEndTags(job);
  EXPECT_TRUE(job.isXHTML);
  EXPECT_EQ(job.text, "<html xmlns=x><a href=\"x\"></dd></br><p>");
  settings.set("AllCodeXHTML", true);
  // This page has no xmlns, so the flag can only come from the AllCodeXHTML setting.
  PageJob other = make("<a href=\"x\">");
  O::PageIsXHTML(other);
  EXPECT_TRUE(other.isXHTML);
}

TEST_F(StepsOnJob, CodeGoesToItsToolsInOrder) {
  std::vector<std::string> calls;
  auto tool = [&](const char* label) {
    return [&calls, label](const std::string& code, const std::string&) {
      calls.push_back(std::string(label) + ":" + code.substr(0, 6));
      return code + "!";
    };
  };
  run.tools.RemoveScriptComments = [comments = tool("comments")](
                                       const std::string& code, const std::string& name, bool) {
    return comments(code, name);
  };
  run.tools.OptimizeScript = tool("script");
  run.tools.OptimizePHP = tool("php");
  run.tools.OptimizeCSS = tool("css");
  PageJob job = make("<p>");
  job.blocks.serStr() = "server";
  job.blocks.scrStr() = "script";
  job.blocks.appStr() = "applet";
  // The type is in capitals to show that "text/css" is found in either letter case.
  job.blocks.styStr() = "style type=\"TEXT/CSS\"";
  job.blocks.preStr() = "pre";
  job.blocks.phpStr() = "?php x";
  O::RemoveCodeComments(job);
  O::OptimizeCode(job);
  // Comments are removed from all blocks before any block is optimized. The applet block gets no
  // comment removal and goes to the PHP tool, and the pre block goes to no tool. A block that
  // already carries its "!" still logs the same label, as only six characters are kept.
  EXPECT_EQ(calls, (std::vector<std::string>{"comments:server", "comments:script",
                                             "comments:?php x", "comments:style ", "php:server",
                                             "script:script", "php:applet", "css:style ",
                                             "php:?php x"}));
  EXPECT_EQ(job.blocks.preStr(), "pre");
  EXPECT_EQ(job.text, "<p>");
  // One status for each step, however many blocks it handles.
  EXPECT_EQ(observer.texts,
            (std::vector<std::string>{"Removing script comments", "Optimizing script code"}));

  // A code page as a whole, by its last extension only.
  calls.clear();
  PageJob page = make("code", "a.js.php", false);
  O::RemoveCodeComments(page);
  O::OptimizeCode(page);
  // The last extension of "a.js.php" picks the PHP tool. It receives "code!", which shows that it
  // works on the result of the comment removal, and so the page ends as "code!!".
  EXPECT_EQ(calls, (std::vector<std::string>{"comments:code", "php:code!"}));
  EXPECT_EQ(page.text, "code!!");
  // Styles without "text/css" and empty texts go to no minifier.
  calls.clear();
  PageJob plain = make("", "a.css", false);
  plain.blocks.styStr() = "style>a{}";
  O::OptimizeCode(plain);
  EXPECT_TRUE(calls.empty());
}

TEST_F(StepsOnJob, ImageCompletionThroughTheTagChecker) {
  // The sizes are the tag checker's to measure where the page lies: the
  // step hands it the page's file and path as the run handed them on.
  run.tools.addWidthHeightAttributes = [](const RunPlaces&, const std::string& file,
                                          const std::string& rel, const std::string& t) {
    return t + "[wh " + file + " " + rel + "]";
  };
  run.tools.addAltAttributes = [](const std::string& t) { return t + "[alt]"; };
  // The capitals in "a.HTM" must not keep the page from getting its alt attributes.
  PageJob job = make("<img>", "a.HTM");
  job.sourceFile = "/w/sub/a.HTM";
  job.relPath = "sub/a.HTM";
  O::CompleteImageAttributes(job);
  EXPECT_EQ(job.text, "<img>[wh /w/sub/a.HTM sub/a.HTM][alt]");
  PageJob php = make("<img>", "a.php");
  php.sourceFile = "/w/a.php";
  php.relPath = "a.php";
  O::CompleteImageAttributes(php);
  // A PHP page gets the sizes but no alt attributes.
  EXPECT_EQ(php.text, "<img>[wh /w/a.php a.php]");
  PageJob elsewhere = make("<img>", "a.html");
  elsewhere.sourceFile = "/elsewhere/a.html";
  O::CompleteImageAttributes(elsewhere);
  // relPath was never set for this job, so it arrives empty and leaves the blank before "]".
  EXPECT_EQ(elsewhere.text, "<img>[wh /elsewhere/a.html ][alt]");
  PageJob code = make("<img>", "a.js", false);
  O::CompleteImageAttributes(code);
  EXPECT_EQ(code.text, "<img>");
  // Without the tag checker the step changes nothing.
  run.tools = {};
  PageJob none = make("<img>");
  O::CompleteImageAttributes(none);
  EXPECT_EQ(none.text, "<img>");
}

TEST_F(StepsOnJob, TabsInTheThreeStores) {
  PageJob job = make("a\tb");
  job.blocks.styStr() = "a{border:1px\tsolid}";
  job.blocks.scrStr() = "x\ty";
  job.blocks.appStr() = "applet\tcode=a";
  // One tab lies inside a quoted string and one outside. Only the outer one becomes a space, as
  // the one in the string is part of the program's data.
  job.blocks.serStr() = "s = \"\t\";\tt";
  O::RemoveTabs(job);
  EXPECT_EQ(job.text, "a b");
  EXPECT_EQ(job.blocks.styStr(), "a{border:1px solid}");
  // The script block keeps its tab, unlike the style, applet and server blocks.
  EXPECT_EQ(job.blocks.scrStr(), "x\ty");
  EXPECT_EQ(job.blocks.appStr(), "applet code=a");
  EXPECT_EQ(job.blocks.serStr(), "s = \"\t\"; t");
}

TEST_F(StepsOnJob, TemplatePages) {
  // The comment goes, the blanks inside "{ $a }" go, and three returns in a row shrink to two.
  PageJob job = make("{* c *}{ $a }\r\r\rx", "page.tpl");
  O::RemoveTemplateComments(job);
  EXPECT_EQ(job.text, "{$a}\r\rx");
  EXPECT_EQ(observer.texts.back(), "Removing template comments");
  // The same markup under an .html name stays as it is: the extension decides, not the content.
  PageJob other = make("{* c *}{ $a }", "page.html");
  O::RemoveTemplateComments(other);
  EXPECT_EQ(other.text, "{* c *}{ $a }");
}

TEST_F(StepsOnJob, ProtectedBlocksComeBackUntouched) {
  // The pre and script blocks contain what the steps would change in plain markup: runs of returns
  // and blanks, a tab, a comment and an address.
  const std::string page =
      "<html><body>\r<pre>  a\r\r\r  b\t c</pre>\r<script type=\"text/javascript\">var s = "
      "\"<!-- x -->  a@b.de\";\r\r</script>\r<p>x  y</p></body></html>";
  const std::string out = trimora::testing::runMarkupSteps(page, "a.html", settings, run);
  // The returns come back as line feeds, so "\r\r\r" is looked for as "\n\n\n". Their number and
  // the blanks must be the same as before.
  EXPECT_NE(out.find("<pre>  a\n\n\n  b\t c</pre>"), std::string::npos) << out;
  EXPECT_NE(out.find("var s = \"<!-- x -->  a@b.de\";\n\n</script>"), std::string::npos) << out;
  EXPECT_NE(out.find("<p>x y</p>"), std::string::npos) << out;
}

}  // namespace
}  // namespace trimora

namespace trimora {
namespace {

// Thread CPU time of all markup steps over `page`.
double stepsSeconds(const std::string& page) {
  Settings settings = trimora::testing::allMarkupOptions();
  OptimizeRun run;
  timespec a{}, b{};
  // The thread's CPU clock leaves out the time spent waiting for other processes, which would blur
  // the comparison of two runs.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
  const std::string out = trimora::testing::runMarkupSteps(page, "big.html", settings, run);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
  EXPECT_FALSE(out.empty());
  // The nanosecond part may be negative when a second boundary was crossed: from 1.9 s to 2.1 s it
  // gives 1 - 0.8 = 0.2 s.
  return double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) / 1e9;
}

// Pieces that a step keeps and passes over, many times: each must be passed
// over once, not searched again from the start.
TEST(StepsTime, LinearOnPagesFullOfKeptPieces) {
  // Some openings, such as "{* ", have no closing mark anywhere on the page. A step that searched
  // for it to the end of the page at each one would need quadratic time.
  const std::string unit =
      "<csactionitem a><csaction b>script <cssequencer c><!--x <!-- Copyright --> {* "
      "a@b <div style=\"a: b\"><a href=\"#x\"><img src=\"/a\" width=\"5%\">\r\t\r  "
      "<X-CLARIS\r> <td gridx=\"1234567890123\"> < b \r</b>\r<i> &endash;";
  std::string small;
  while (small.size() < 400000) small += unit;
  // Exactly four times the small page, which itself has at least 400000 bytes in whole units.
  const std::string large = small + small + small + small;
  const double t1 = stepsSeconds(small);
  const double t4 = stepsSeconds(large);
  // Four times the text costs about 4 times the time if the steps are linear and about 16 times if
  // they are quadratic. The limit of 10 lies between the two, and the 0.05 s absorbs noise when t1
  // is very small.
  EXPECT_LT(t4, 10 * t1 + 0.05) << t1 << " s for " << small.size() << " bytes, " << t4 << " s for "
                                << large.size();
}

}  // namespace
}  // namespace trimora
