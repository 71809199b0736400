// The frame's own text passes, each on its own.

#include <gtest/gtest.h>

#include <string>

#include "rerozovar/OptimizeModule.h"
#include "rerozovar/pipeline/PipelineHarness.h"

namespace trimora {
namespace {

namespace OM = OptimizeModule;

TEST(AnalyticsCode, GoesOnceBeforeTheFirstEndTagOutsideScriptsAndComments) {
  struct Case {
    const char* page;
    bool body;
    const char* out;
  } cases[] = {
      {"a</body>b", true, "a\r<s>\r</body>b"},
      {"a</Body>b</BODY>", true, "a\r<s>\r</Body>b</BODY>"},
      {"<script>w('</body>')</script></body>", true, "<script>w('</body>')</script>\r<s>\r</body>"},
      {"<!-- </body> --></body>", true, "<!-- </body> -->\r<s>\r</body>"},
      {"<?php echo '</body>'; ?></body>", true, "<?php echo '</body>'; ?>\r<s>\r</body>"},
      {"<style>/*</body>*/</style>x", true, "<style>/*</body>*/</style>x"},
      {"<head></head><body></body>", false, "<head>\r<s>\r</head><body></body>"},
      {"<body></body>", false, "<body></body>"},  // no head end tag: nothing
      {"<!-- never closed </body>", true, "<!-- never closed </body>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OM::InsertAnalyticsCode(c.page, "<s>", c.body, !c.body), c.out) << c.page;
  EXPECT_EQ(OM::InsertAnalyticsCode("a</body>", "", true, false), "a</body>");
  EXPECT_EQ(OM::InsertAnalyticsCode("a</body>", "<s>", false, false), "a</body>");
}

TEST(UrlQualification, AddsTheSlashToBareHostsInUrlAttributesOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<a href=\"http://example.com\">", "<a href=\"http://example.com/\">"},
      {"<a href=\"http://a.com/x\">", "<a href=\"http://a.com/x\">"},
      {"<IMG SRC='HTTPS://A-B.COM'>", "<IMG SRC='HTTPS://A-B.COM/'>"},
      {"<form action=\"http://a.com\"><input formaction='ftp://b.org'>",
       "<form action=\"http://a.com/\"><input formaction='ftp://b.org/'>"},
      {"<a href=\"http://a.com:80\"><a href=\"http://a.com/\"><a href=\"http://a.com'>",
       "<a href=\"http://a.com:80\"><a href=\"http://a.com/\"><a href=\"http://a.com'>"},
      {"<a href=\"http://www.\"><a href=\"http://b.org\">", "<a href=\"http://www.\"><a href=\"http://b.org/\">"},
      {"<a href='http://www'><a href='http://c.net'>", "<a href='http://www'><a href='http://c.net/'>"},
      {"<a href=http://a.com>", "<a href=http://a.com>"},  // only quoted values
      // Text, code and the values of other attributes keep what they say.
      {"<pre>url = \"https://example.com\"</pre>", "<pre>url = \"https://example.com\"</pre>"},
      {"<a title=\"http://a.com\">\"http://a.com\"</a>", "<a title=\"http://a.com\">\"http://a.com\"</a>"},
      {"<script>var u = \"http://a.com\"; s.href = 'http://b.com';</script>",
       "<script>var u = \"http://a.com\"; s.href = 'http://b.com';</script>"},
      {"<style>a{background:url(\"http://a.com\")}</style>", "<style>a{background:url(\"http://a.com\")}</style>"},
      {"<?php $u = \"http://a.com\"; ?><!-- <a href=\"http://a.com\"> -->",
       "<?php $u = \"http://a.com\"; ?><!-- <a href=\"http://a.com\"> -->"},
      {"<textarea><a href=\"http://a.com\"></textarea>", "<textarea><a href=\"http://a.com\"></textarea>"},
      {"<pre><a href=\"http://a.com\">x</a></pre>", "<pre><a href=\"http://a.com/\">x</a></pre>"},
  };
  for (const Case& c : cases) EXPECT_EQ(OM::QualifyHostURLs(c.in, "a.html"), c.out) << c.in;
  // A script or style sheet holds no markup.
  EXPECT_EQ(OM::QualifyHostURLs("x = '<a href=\"http://a.com\">';", "a.js"),
            "x = '<a href=\"http://a.com\">';");

  testing::Site site;
  site.settings.set("QualifyURLs", true);
  EXPECT_EQ(site.optimize("a.html", "<a href=\"http://example.com\">GOOGLE</a>"),
            "<a href=\"http://example.com\">GOOGLE</a>");
  EXPECT_FALSE(site.observer.sawStatus("Qualifying URLs"));
  EXPECT_EQ(site.optimize("b.html", "<a href=\"http://example.com\">x</a>"),
            "<a href=\"http://example.com/\">x</a>");
  EXPECT_TRUE(site.observer.sawStatus("Qualifying URLs"));
  EXPECT_EQ(site.optimize("c.js", "var u = \"http://example.com\";\n"), "var u = \"http://example.com\";\n");
  EXPECT_EQ(site.optimize("d.html", "<pre>url = \"https://example.com\"</pre>"),
            "<pre>url = \"https://example.com\"</pre>");
}

TEST(CodePrePass, EvensOutServerCodeDelimitersAndLeavesEverythingElse) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  } cases[] = {
      // PHP takes a line end right after "?>", not one after a blank.
      {"a.php", "<?PHP\tx ?> \r<% y %> \r", "<?php\rx ?> \r<% y %>\r"},
      {"a.js", "s = 'var\tx'; var\ty", "s = 'var\tx'; var y"},
      // Form feeds are white space in a page, vertical tabs and form feeds
      // are characters of a script's strings.
      {"a.html", "<p>one\ftwo</p><script>var s=\"\v\";</script>", nullptr},
      // "#" and "//" followed by a tab are text in preformatted text and strings.
      {"a.html", "<pre>x\t#\tcomment //\tx</pre><script>s = \"//\t#\t\";</script>", nullptr},
      // No line break before a script: one between two inline elements renders.
      {"a.html", "<span>a</span><script>x()</script><span>b</span>", nullptr},
      {"a.html", "<textarea>a <script>\t<SCRIPT></textarea>", nullptr},
      {"a.html", "<script>x()</script>", nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OM::PrepareCode(c.in, c.name), c.out ? c.out : c.in) << c.in;
}

TEST(CodePrePass, TheWholePipelineKeepsRenderedSpacingAroundScripts) {
  testing::Site site;
  for (const char* name : {"RemoveSpace", "AllTabs", "RemoveReturns", "AllReturns"})
    site.settings.set(name, true);
  const std::string page = "<p><span>a</span><script>x()</script><span>b</span> one\ftwo</p>";
  EXPECT_EQ(site.optimize("a.html", page), page);
}

TEST(Separation, MarkupPagesAreCutCodePagesAreNot) {
  struct Case {
    const char* name;
    const char* text;
    bool cut;
  } cases[] = {
      {"index.html", "", true},
      {"shop.php", "<html>", false},
      {"shop.php3", "<html>", false},
      {"menu.js", "<html>", true},
      {"menu.js", "<div>x</div>\r", true},
      {"menu.js", "x</div> \r", false},
      // A script whose strings hold markup stays a script.
      {"menu.js", "var t = `<table>\r</table>\r`;\r", false},
      {"menu.js", "x</div>\r", false},
      {"page.asp", "x</div>\r", true},
      {"menu.js", "var a;", false},
      {"data.json", "{}", true},  // not a script: no code minifier takes it whole
      {"page.aspx", "<% x %>", false},
      {"style.css", "a{}", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OM::NeedsSeparation(c.name, c.text), c.cut) << c.name << " " << c.text;
  std::string far(3000, 'x');
  EXPECT_FALSE(OM::NeedsSeparation("menu.js", far + "<HTML"));
}

TEST(FinalFixups, BlankLinesGoOnlyFromThePageText) {
  testing::Site site;
  const std::string keep =
      "<pre>a\r\n\r\nb</pre>\r\n\r\n<textarea>c\r\n\r\nd</textarea>"
      "<script>e\r\n\r\nf</script><?php g\r\n\r\nh ?>\r\n \r\nz";
  EXPECT_EQ(site.optimize("k.html", keep),
            "<pre>a\r\n\r\nb</pre>\r\n<textarea>c\r\n\r\nd</textarea>"
            "<script>e\r\n\r\nf</script><?php g\r\n\r\nh ?>\r\n \r\nz");
  // So do the other elements that show their white space by name.
  const std::string asWritten = "<XMP>a\n\n\nb</XMP>\n\n<listing>c\n \nd</listing>\n\n"
                                "<xmpx>\n\n</xmpx><plaintext>e\n\n</plaintext>\n\nf";
  EXPECT_EQ(site.optimize("x.html", asWritten),
            "<XMP>a\n\n\nb</XMP>\n<listing>c\n \nd</listing>\n<xmpx>\n</xmpx><plaintext>e\n\n"
            "</plaintext>\n\nf");
  // Quoted values of tags keep theirs; a quote of text is no value.
  EXPECT_EQ(site.optimize("v.html", "<a title=\"a\n\nb\" href = 'c\n\nd'>it's\n\nx</a>\n\ny\n"),
            "<a title=\"a\n\nb\" href='c\n\nd'>it's\nx</a>\ny\n");
  // A script file and a PHP file keep the blank lines of their code.
  EXPECT_EQ(site.optimize("k.js", "a();\n\nb();\n"), "a();\n\nb();\n");
  EXPECT_EQ(site.optimize("k.php", "<?php\n\n$a = <<<E\n\nE;\n"), "<?php\n\n$a = <<<E\n\nE;\n");
}

TEST(FinalFixups, TheFixedRepairs) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  } cases[] = {
      {"a.html", "x<NOOP>y</noop>", "xy"},
      {"a.html", "\r\rx", "x"},
      {"a.html", "\r\r\rx", "\rx"},
      {"a.html", "<b><object><PARAM><Object>", "<b>\n<object>\n<PARAM><Object>"},
      {"a.php", "<b><object>", "<b><object>"},
      {"a.html", "class=\"bumper\">\xC2\xA0</div><div", "class=\"bumper\">\xC2\xA0</div> <div"},
      {"a.html", "id=\"nav_layer\"><div style", "id=\"nav_layer\"> <div style"},
  };
  for (const Case& c : cases) {
    testing::Site site;
    EXPECT_EQ(site.optimize(c.name, c.in), c.out) << c.in;
  }
  testing::Site site;
  site.settings.set("RemoveCommentsJS", true);
  EXPECT_EQ(site.optimize("a.php", "<?php\r#\r#\r?>"), "<?php\r?>");
  // Two empty hash comments go; the same bytes in a string or in markup stay.
  const OM::FinalFixupOptions comments{.removeCommentsJS = true};
  for (const auto& [in, out] : std::initializer_list<std::pair<std::string, std::string>>{
           {"<?php\r$a = 1; #\r#\r?>", "<?php\r$a = 1; ?>"},
           {"<?php $s = \"#\r#\r\"; ?>", ""},
           {"<?php echo 1; ?>\r<pre>\r#\r#\r</pre>", ""},
           {"<pre>\r#\r#\r", ""}})
    EXPECT_EQ(OM::FinalFixups(in, "a.php", comments), out.empty() ? in : out) << in;
  // Server code opened and never closed leaves a page as read; the repair
  // of its mangled starts is the fix-ups' own.
  EXPECT_EQ(OM::FinalFixups("8?PHP tt<?list", "a.html", {}), "<?php TT8?list");
}

TEST(Exclusion, FoldersNestedFoldersAndNames) {
  struct Case {
    const char* list;
    bool nested;
    bool caseSensitive;
    const char* rel;
    bool excluded;
  } cases[] = {
      {"archive", false, false, "archive/a.html", true},
      {"archive", false, false, "archive/old/a.html", false},
      {"archive", true, false, "archive/old/a.html", true},
      {"Archive", false, false, "archive/a.html", true},
      {"Archive", false, true, "archive/a.html", false},
      {"a.html", false, false, "x/y/a.html", true},
  };
  for (const Case& c : cases) {
    testing::Site site;
    site.settings.set("ExcludedFolders", std::string(c.list));
    site.settings.set("NestedFolders", c.nested);
    site.settings.set("CaseSensitive", c.caseSensitive);
    site.optimize(c.rel, "<p>x</p>\r\r");
    ASSERT_EQ(site.observer.rows.size(), 1u);
    EXPECT_EQ(site.lastCells()[1] == "(excluded)", c.excluded) << c.list << " " << c.rel;
  }
}

}  // namespace
}  // namespace trimora
