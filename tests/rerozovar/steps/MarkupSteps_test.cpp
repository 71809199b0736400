// The markup steps on texts, with the documented examples as tables.
#include "rerozovar/steps/PageStyles.h"
#include "rerozovar/steps/MarkupSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <map>
#include <string>
#include <vector>

namespace trimora::markup {
namespace {

struct Case {
  std::string in;
  std::string out;
};

// Separated page: no code in the text.
const ScanOptions kMarkup{};

TEST(EncodeEmail, EncodesAddressesInLinksAndText) {
  const std::vector<Case> cases = {
      {"<a href=\"mailto:Ab_1@x.de\">Ab_1@x.de</a>",
       "<a href=\"mailto:&#65;&#98;&#95;1&#64;&#120;.&#100;&#101;\">"
       "&#65;&#98;&#95;1&#64;&#120;.&#100;&#101;</a>"},
      // 48 bytes: left as written, both times.
      {std::string(38, 'a') + "@host.info " + std::string(38, 'a') + "@host.info",
       std::string(38, 'a') + "@host.info " + std::string(38, 'a') + "@host.info"},
      // 47 bytes: encoded.
      {std::string(37, 'a') + "@host.info", encodeAddress(std::string(37, 'a') + "@host.info")},
      // A long top-level domain is matched up to its fourth letter.
      {"a@b.museum", "&#97;&#64;&#98;.&#109;&#117;&#115;&#101;um"},
      // Digits, dots, percent signs and hyphens stay.
      {"x-1.2%@d-9.org", "&#120;-1.2%&#64;&#100;-9.&#111;&#114;&#103;"},
      // No domain dot, no local part: no address.
      {"a@b x@y.z @c.de", "a@b x@y.z @c.de"},
      // Shown as written inside xmp.
      {"<xmp>a@b.de</xmp>", "<xmp>a@b.de</xmp>"},
      // A block marker is no address.
      {"<^7@q3cderst3/script\x07>", "<^7@q3cderst3/script\x07>"},
  };
  for (const Case& c : cases) EXPECT_EQ(encodeEmailAddresses(c.in), c.out) << c.in;
}

TEST(FixedEntities, DashesBecomeTheirReferences) {
  EXPECT_EQ(replaceFixedEntities("a&endash;b&EMDASH;c&Yacute;", kMarkup),
            "a&#8211;b&#8212;c&Yacute;");
  EXPECT_EQ(replaceFixedEntities("<x-claris>&yacute;", kMarkup), "<x-claris>&#134;");
  // Not inside a quoted value nor on a script page.
  EXPECT_EQ(replaceFixedEntities("<a title=\"&endash;\">", kMarkup), "<a title=\"&endash;\">");
  EXPECT_EQ(replaceFixedEntities("s='&endash;';", scanOptionsFor(false, "a.js")),
            "s='&endash;';");
}

TEST(EditorTags, RemovesDebrisInsideTagsOnly) {
  const std::vector<Case> cases = {
      {"<td gridx=16>", "<td >"},
      {"<td gridx=16 width=5>", "<td  width=5>"},
      {"<td gridx=\"123456789\">", "<td gridx=\"123456789\">"},  // 15 bytes: stays
      {"<img src=a.gif NOSAVE>", "<img src=a.gif>"},
      {"<TABLE cool width=5>", "<table width=5>"},
      {"<table showgridx showgridy usegridx usegridy>", "<table    >"},
      {"<tr height=\"16\" cntrlrow>", "<tr height=\"16\" >"},
      {"<img X-CLARIS-USEIMAGEWIDTH X-CLARIS-USEIMAGEHEIGHT src=a>", "<img  src=a>"},
      {"<img naturalsizeflag=\"3\">", "<img >"},
      // Page text keeps words that look like debris.
      {"text NOSAVE showgridx gridx=1> x", "text NOSAVE showgridx gridx=1> x"},
      {"<p title=\"a gridx=1\">", "<p title=\"a gridx=1\">"},
      // Elements of the editor.
      {"<csactions><csaction name=\"a\" class=\"b\"></csaction></csactions>x", "x"},
      {"<csactionitem a=1>z/csactionitem>y", "y"},
      {"<csactionitem a=1>no end", "<csactionitem a=1>no end"},
      {"<csaction a>call script x</csaction>", "<csaction a>call script x</csaction>"},
      // A script dictionary loses its tags; its content stays.
      {"<csscriptdict import><^7@q3cderst3/script\x07></csscriptdict>",
       "<^7@q3cderst3/script\x07>"},
      {"<csscriptdict script x>y</csscriptdict>", "<csscriptdict script x>y</csscriptdict>"},
      {"<cssequencer a>1</cssequencer><cssequencer b>2</cssequencer>", ""},
      {"<X-CLARIS-WINDOW top=1>a", "a"},
      {"<!-- Instance begin -->a<!-- Instance <^7@q3cderst3/script\x07> -->",
       "a<!-- Instance <^7@q3cderst3/script\x07> -->"},
      // Runs of returns are halved.
      {"a\r\r\rb\r\r\r\rc", "a\r\rb\r\rc"},
      {"<textarea>a\r\r\rb</textarea>", "<textarea>a\r\r\rb</textarea>"},
  };
  for (const Case& c : cases) EXPECT_EQ(removeEditorTags(c.in, kMarkup), c.out) << c.in;
}

TEST(EditorTags, LeavesScriptsAndServerCodeAlone) {
  EXPECT_EQ(removeEditorTags("var s = '<td gridx=1>';", scanOptionsFor(false, "a.js")),
            "var s = '<td gridx=1>';");
  const std::string php = "<?php echo '<td gridx=1>'; ?><td gridx=1>";
  EXPECT_EQ(removeEditorTags(php, scanOptionsFor(false, "a.php")),
            "<?php echo '<td gridx=1>'; ?><td >");
}

TEST(HtmlComments, RemovesPlainCommentsKeepsTheOthers) {
  const std::vector<Case> cases = {
      {"a\r<!-- note -->\rb x<!-- k --> <!--[if IE]>c<![endif]--> <!-- Copyright 2004 -->",
       "a\rb x<!-- k --> <!--[if IE]>c<![endif]--> <!-- Copyright 2004 -->"},
      {"<p><!-- a --></p>", "<p></p>"},
      {" <!--#include x--> <!-- {x} --> <!-- a;\r-->", " <!--#include x--> <!-- {x} --> <!-- a;\r-->"},
      {" <!--> <!-- open", " <!--> <!-- open"},
      {" <!-- instance --> <!-- Instance -->", "  <!-- Instance -->"},
      {" <!-- <^7@q3cderst3/script\x07> -->", " <!-- <^7@q3cderst3/script\x07> -->"},
      {"<a title=\"<!-- x -->\">", "<a title=\"<!-- x -->\">"},
      {"<title>a <!-- b --></title>", "<title>a <!-- b --></title>"},
      {" <!-- a --> b -->", "  b -->"},
      // Containerless view bindings and their ends; only the exact words count.
      {"\r<!-- ko if: shown -->\r<li>a</li>\r<!-- /ko -->\r<!--ko--><!-- /ko\r-->",
       "\r<!-- ko if: shown -->\r<li>a</li>\r<!-- /ko -->\r<!--ko--><!-- /ko\r-->"},
      {"\r<!-- kodak --> <!-- /kolor --> <!-- /ko x -->", "\r  "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(removeHTMLComments(c.in, "a.html", false, kMarkup), c.out) << c.in;
  EXPECT_EQ(removeHTMLComments("\r<!--#x-->", "a.html", true, kMarkup), "\r");
  EXPECT_EQ(removeHTMLComments("\r<!--#x-->", "a.spml", true, kMarkup), "\r<!--#x-->");
  // With the "#" comments asked for as well, an editor's marks go but the
  // directives of server-side includes stay: the server reads them.
  const std::string directives =
      "\r<!--#include virtual=\"/head.html\" -->\r<!--#if expr=\"$X\" -->a\r<!--#else -->b"
      "\r<!--#endif -->\r<!--#ECHO var=\"DATE_LOCAL\"-->\r<!--#config timefmt=\"%Y\" -->"
      "\r<!--#set var=\"v\" value=\"1\" -->\r<!--#exec cgi=\"/c\" -->\r<!--#fsize file=\"a\" -->"
      "\r<!--#flastmod file=\"a\" -->\r<!--#printenv -->\r<!--#elif expr=\"$Y\" -->"
      "\r<!--# include virtual=\"/foot.html\" -->\r<!--# block name=\"one\" -->x<!--# endblock -->"
      "\r<!--esi <esi:include src=\"/cart\"/> -->\r<!--esi\r<p>b</p>\r-->"
      // The form of the other server: blanks before and after "#" and "=".
      "\r<!-- #include file=\"header.inc\" -->\r<!-- #include virtual=\"/footer.inc\" -->"
      "\r<!--\t#  INCLUDE file = \"a.inc\" -->\r<!-- #echo var=\"DATE_LOCAL\" -->"
      "\r<!-- #if expr=\"$X\" -->a\r<!-- #endif -->";
  EXPECT_EQ(removeHTMLComments(directives, "a.shtml", true, kMarkup), directives);
  EXPECT_EQ(removeHTMLComments("\r<!-- #BeginEditable \"t\" -->x\r<!-- #EndEditable -->"
                               "\r<!--#BeginLibraryItem \"/n.lbi\" -->\r<!--#included-->"
                               "\r<!-- #EndLibraryItem -->\r<!-- include -->",
                               "a.html", true, kMarkup),
            "\rx\r\r\r");
  EXPECT_EQ(removeHTMLComments("x<!--[if IE]>a<![endif]-->", "a.tpl", false, kMarkup), "x");
  // Server code of a page that was not separated is not markup.
  EXPECT_EQ(removeHTMLComments("<?php $a = ' <!-- '; $b = ' --> '; ?>", "a.php", false,
                               scanOptionsFor(false, "a.php")),
            "<?php $a = ' <!-- '; $b = ' --> '; ?>");
  // Server code in a comment still runs: the comment stays, and its code is
  // raw for every markup step.
  const ScanOptions php = scanOptionsFor(false, "a.php");
  for (const std::string c : {"\r<!-- <li><?php _e('Author'); ?></li> -->",
                              "\r<!-- <?php echo '-->'; ?> -->", "\r<!-- <% x %> -->"}) {
    EXPECT_EQ(removeHTMLComments(c, "a.php", false, php), c);
    EXPECT_EQ(removeHTMLComments(c, "a.html", false, kMarkup), c);
  }
  EXPECT_EQ(removeTabs("<!--\t<?php $a = \"\t\"; ?>\t-->", true, "a.php", php),
            "<!-- <?php $a = \"\t\"; ?> -->");
  EXPECT_EQ(removeHTMLComments("\r<!-- <?php echo '-->'; ?> --> <!-- b -->", "a.php", false, php),
            "\r<!-- <?php echo '-->'; ?> --> ");
}

TEST(StyleAndQuotes, CompactsStylesAndDropsQuotesThatAreNotNeeded) {
  EXPECT_EQ(compactStyleAttributes("<DIV style=\"color: red; margin: 0\">"),
            "<div style=\"color:red;margin:0\">");
  EXPECT_EQ(compactStyleAttributes("<span style=\"a: b\" title=\"x: y\">"),
            "<span style=\"a:b\" title=\"x: y\">");
  EXPECT_EQ(compactStyleAttributes("<div class=a style=\"a: b\">"), "<div class=a style=\"a: b\">");
  // Strings keep their blanks, quoted with ' or with a reference for a quote.
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"<div style=\"content: 'a: b'; c: d\">", "<div style=\"content:'a: b';c:d\">"},
           {"<div style=\"content: 'it\\'s: x'; c: d\">", "<div style=\"content:'it\\'s: x';c:d\">"},
           {"<span style=\"content: &quot;Note: read&quot;; c: d\">",
            "<span style=\"content:&quot;Note: read&quot;;c:d\">"},
           {"<span style=\"quotes: &quot;\xC2\xAB &quot; &quot; \xC2\xBB&quot;\">",
            "<span style=\"quotes:&quot;\xC2\xAB &quot; &quot; \xC2\xBB&quot;\">"},
           {"<div style=\"font-family: &#39;A; B&#39;, &#34;C: D&#34;; c: d\">",
            "<div style=\"font-family:&#39;A; B&#39;, &#34;C: D&#34;;c:d\">"},
           {"<div style=\"content: &quot;a ' b: c&quot;; d: e\">",
            "<div style=\"content:&quot;a ' b: c&quot;;d:e\">"},
       })
    EXPECT_EQ(compactStyleAttributes(in), out) << in;

  const std::vector<Case> cases = {
      {"<A HREF=\"index.html\">", "<a href=index.html>"},
      {"<A HREF=\"#top\">", "<a href=\"#top\">"},
      {"<a href=\"a b\">", "<a href=\"a b\">"},
      {"<a href=\"\">", "<a href=\"\">"},
      {"<a href=\"a=b\">", "<a href=\"a=b\">"},
      {"<a href=\"it's\">", "<a href=\"it's\">"},
      {"<a href=\"a`b\">", "<a href=\"a`b\">"},
      {"<a href=\"a\tb\">", "<a href=\"a\tb\">"},
      {"<a href=\"x.html\"title=t>", "<a href=\"x.html\"title=t>"},
      {"<a href=\"void.html\">", "<a href=\"void.html\">"},
      {"<a href=\"JavaScript:history.back()\">", "<a href=JavaScript:history.back()>"},
      {"<a href=\"x\" target=\"_top\">", "<a href=x target=\"_top\">"},
      {"<a id=1 href=\"x\">", "<a id=1 href=\"x\">"},
      {"<img src=\"logo.gif\" width=\"100\" height=\"50%\" border=\"0\">",
       "<img src=logo.gif width=100 height=\"50%\" border=0>"},
      {"<IMG SRC=\"a/b.gif\" width=\"1\" width=\"2\">", "<img src=\"a/b.gif\" width=1 width=\"2\">"},
      // A value holding a protected block keeps its quotes: the block may
      // write anything there.
      {"<img src=\"<^7@q3pqrefg3\x06>\" width=\"<^7@q3pqrefg5\x06>\">",
       "<img src=\"<^7@q3pqrefg3\x06>\" width=\"<^7@q3pqrefg5\x06>\">"},
      {"<img src=\"a.gif\"/>", "<img src=\"a.gif\"/>"},
      {"<img src=\"a.gif\" alt=\"a > b\" width=\"5\">", "<img src=a.gif alt=\"a > b\" width=5>"},
      {std::string("<a href=\"") + std::string(289, 'x') + "\">",
       "<a href=" + std::string(289, 'x') + ">"},
      {std::string("<a href=\"") + std::string(290, 'x') + "\">",
       "<a href=\"" + std::string(290, 'x') + "\">"},
  };
  for (const Case& c : cases) EXPECT_EQ(removeQuotationMarks(c.in), c.out) << c.in;
}

TEST(StyleAndQuotes, XhtmlTest) {
  EXPECT_TRUE(pageIsXHTML("<html xmlns=\"x\">", "a.html", false));
  EXPECT_TRUE(pageIsXHTML("<html XMLNS=x>", "a.html", false));
  EXPECT_TRUE(pageIsXHTML("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0\">", "a.html", false));
  EXPECT_TRUE(pageIsXHTML("<p>", "a.XML", false));
  EXPECT_TRUE(pageIsXHTML("<p>", "a.html", true));
  EXPECT_FALSE(pageIsXHTML("<!DOCTYPE " + std::string(150, ' ') + "XHTML", "a.html", false));
  EXPECT_FALSE(pageIsXHTML("<!DOCTYPE html><p>", "a.html", false));
}

TEST(TemplatesAndTabs, TemplateComments) {
  EXPECT_EQ(removeTemplateComments("a{* x *}b{*}c{**}d\r\r\re", true), "abcd\r\re");
  EXPECT_EQ(removeTemplateComments("{* a {* b *} c *}", true), " c *}");
  EXPECT_EQ(removeTemplateComments("{* open { x }", true), "{* open {x}");
  EXPECT_EQ(removeTemplateComments("{*x*}{  a  }", false), "{*x*}{ a }");
}

TEST(TemplatesAndTabs, SpaceRunsAndTabs) {
  EXPECT_EQ(collapseSpaceRuns("a" + std::string(10000, ' ') + "b  c d", "a.html"), "a b c d");
  EXPECT_EQ(collapseSpaceRuns("<input value=\"a  b\">  x", "a.html"), "<input value=\"a  b\"> x");
  EXPECT_EQ(collapseSpaceRuns("<textarea>a  b</textarea>", "a.html"), "<textarea>a  b</textarea>");
  EXPECT_EQ(collapseSpaceRuns("<a b = \"c\" d= \"e\">", "a.cfm"), "<a b=\"c\" d=\"e\">");
  EXPECT_EQ(collapseSpaceRuns("<a b = \"c\">", "a.html"), "<a b = \"c\">");

  const std::vector<Case> all = {
      {"1px\tsolid", "1px solid"},
      {"\t\ta\t\tb\t \tc\t\r\td\t", "a b c\rd"},
      {"<td\twidth=5>", "<td width=5>"},
      {"<input value=\"a\tb\">", "<input value=\"a\tb\">"},
      {"<textarea>a\tb</textarea>", "<textarea>a\tb</textarea>"},
  };
  for (const Case& c : all) EXPECT_EQ(removeTabs(c.in, true, "a.html", kMarkup), c.out) << c.in;
  EXPECT_EQ(removeTabs("a" + std::string(1024, '\t') + "b" + std::string(1025, '\t'), false,
                       "a.html", kMarkup),
            "a\tb\t\t");
  EXPECT_EQ(removeTabsInCode("a {\tborder:1px\tsolid;\tcontent:'\t'}", true, "a.css"),
            "a { border:1px solid; content:'\t'}");
  // A script page's literals keep their tabs, as its lexer reads them: a
  // backtick inside a regular expression opens no template.
  EXPECT_EQ(removeTabs("r = /^```$/;\rt = `a\t\tb`;\t// c\td\r", true, "a.js",
                       scanOptionsFor(false, "a.js")),
            "r = /^```$/;\rt = `a\t\tb`; // c d\r");
}

TEST(EndTags, TagSpacingAndEndTags) {
  const std::string in = "< i >x</i><br></BR></dd><dt><a href = \"x\"></COLGROUP><tbody></col>";
  // </br> is a line break of its own and stays.
  EXPECT_EQ(removeEndTags(tidyTagSpacing(in), true), "<i>x</i><br></BR><dt><a href=\"x\"><tbody>");
  EXPECT_EQ(removeEndTags(tidyTagSpacing(in), false),
            "<i>x</i><br></BR></dd><dt><a href=\"x\"></COLGROUP><tbody>");
  const std::vector<Case> spacing = {
      {"a < b and c > d", "a < b and c > d"},
      {"< td width=5 >", "<td width=5>"},
      {"<p >x</p >", "<p>x</p>"},
      {"<a HREF =x SRC= y data =z>", "<a HREF=x SRC=y data=z>"},
      {"<a Href =x>", "<a Href =x>"},
      {"<a title=\"a >\">", "<a title=\"a >\">"},
      {"href = x", "href = x"},
  };
  for (const Case& c : spacing) EXPECT_EQ(tidyTagSpacing(c.in), c.out) << c.in;
  EXPECT_EQ(removeEndTags("</BASEFONT></base></Meta></IMG ></p></li></tbody>", false),
            "</IMG ></p></li></tbody>");
  EXPECT_EQ(removeEndTags("<textarea></br></textarea>", false), "<textarea></br></textarea>");
}

// An optional end tag goes only where the next tag ends its element too;
// elsewhere a browser would read what follows into it.
TEST(EndTags, OptionalEndTagsGoOnlyWhereTheNextTagClosesThem) {
  const std::vector<Case> cases = {
      {"<thead><tr><th>h</tr></thead>\r<tbody><tr><td>1</tr></tbody></table>",
       "<thead><tr><th>h</tr>\r<tbody><tr><td>1</tr></table>"},
      {"<thead><tr><th>h</tr></thead>\r<tr><td>1</tr></table>",
       "<thead><tr><th>h</tr></thead>\r<tr><td>1</tr></table>"},
      {"<tbody><tr><td>1</tr></tbody><tr><td>2</tr>", "<tbody><tr><td>1</tr></tbody><tr><td>2</tr>"},
      {"<tfoot><tr><td>f</tr></tfoot><tbody></TBODY></TABLE>", "<tfoot><tr><td>f</tr><tbody></TABLE>"},
      {"<dl><dt>a</dt>\r<dd>b</dd> <dt>c</DT><dd>d</dd></dl>", "<dl><dt>a\r<dd>b <dt>c<dd>d</dl>"},
      {"<dl><dd>b</dd>\rtext<dt>c</dt><p>x", "<dl><dd>b</dd>\rtext<dt>c</dt><p>x"},
      {"<dd>b</dd><p>para</p>", "<dd>b</dd><p>para</p>"},
      {"<dd>b</dd><!-- x --><dt>", "<dd>b</dd><!-- x --><dt>"},
      {"<div><dt>a</dt><dd>b</dd></div>", "<div><dt>a<dd>b</div>"},
      {"<dd>b</dd>\r", "<dd>b\r"},
      {"<colgroup span=2></colgroup><col>", "<colgroup span=2></colgroup><col>"},
      {"<colgroup span=2></colgroup>\r<tr>", "<colgroup span=2>\r<tr>"},
  };
  for (const Case& c : cases) EXPECT_EQ(removeEndTags(c.in, true), c.out) << c.in;
}

TEST(LineBreaks, AllReturnsKeepsBreaksThatRender) {
  EXPECT_EQ(removeLineBreaks("<div>\r<p>x</p>\r<a href=y>z</a>\r<span>w</span>\r\r\rq",
                             "a.html", true, true),
            "<div><p>x</p><a href=y>z</a>\r<span>w</span>\rq");
  const std::vector<Case> cases = {
      {"</P>\r<P>", "</P><P>"},
      {"<td>\r\t<td>", "<td><td>"},
      {"<td>\r\t\t<td>", "<td>\r\t\t<td>"},
      {"<b>x</b>\r<i>y</i>", "<b>x</b>\r<i>y</i>"},
      {"<b>x\r</b>y", "<b>x\r</b>y"},
      {"x\r</td>", "x</td>"},
      {"a\rb", "a\rb"},
      {"<br>\r<img src=a>", "<br><img src=a>"},
      {"<div>\r<img src=a>", "<div>\r<img src=a>"},
      {"<head>\r<title>t</title>\r<^7@q3cderst3/script\x07>\r<^7@q3cderst5/script\x07>\r</head>",
       "<head><title>t</title><^7@q3cderst3/script\x07><^7@q3cderst5/script\x07></head>"},
      {"<p>a </p>\r \r<p>", "<p>a </p> <p>"},
      {"<meta a><meta b>", "<meta a>\r<meta b>"},
      {"\r<!doctype html>", "<!DOCTYPE html>"},
      {"<textarea>a\r\r\rb</textarea>", "<textarea>a\r\r\rb</textarea>"},
  };
  for (const Case& c : cases) EXPECT_EQ(removeLineBreaks(c.in, "a.html", true, true), c.out) << c.in;
  // Waste mode only shortens runs.
  EXPECT_EQ(removeLineBreaks("<p>\r<p>a\r\r\rb", "a.html", false, true), "<p>\r<p>a\rb");
  EXPECT_EQ(removeLineBreaks("<p>\r<p>", "a.xml", true, true), "<p>\r<p>");
  EXPECT_EQ(removeLineBreaks(std::string(512, '\r') + "x" + std::string(513, '\r'), "a.html",
                             false, true),
            "\rx\r\r");
}

// A formatting element that another element's end closed comes back at
// the next white space ("<li><a>T</li><ul>\r<li>" holds one element more
// than "<li><a>T</li><ul><li>"): that white space stays, in every step
// that takes white space between tags out, until the element is ended.
TEST(LineBreaks, WhiteSpaceThatBringsBackAnOpenLinkStays) {
  const std::vector<Case> kept = {
      {"<li><a href=x>T</li><ul>\r<li><a href=y>Y</a>\r</li></ul>",
       "<li><a href=x>T</li><ul>\r<li><a href=y>Y</a></li></ul>"},
      {"<dl><dt><a href=o>args<Array</a>&gt;\r<dd>\r<p>x</p>\r</dd></dl>\r<div>",
       "<dl><dt><a href=o>args<Array</a>&gt;\r<dd>\r<p>x</p>\r</dd></dl>\r<div>"},
      {"<p><font size=2>x</p>\r<p>y</p>\r<div>", "<p><font size=2>x</p>\r<p>y</p>\r<div>"},
      {"<li><b>x</li>\r <br>", "<li><b>x</li>\r <br>"},
      // Ended, or closed inside a cell, or nested as it should be: nothing comes back.
      {"<p><b>x</p></b>\r<div>", "<p><b>x</p></b><div>"},
      {"<table><tr><td><b>x</td></tr></table>\r<div>", "<table><tr><td><b>x</td></tr></table><div>"},
      {"<b><p>x</p>\r<p>y</p></b>", "<b><p>x</p><p>y</p></b>"},
      {"<li><a href=x>T</li><li><a href=y>Y</a></li>\r<li>", "<li><a href=x>T</li><li><a href=y>Y</a></li><li>"},
  };
  for (const Case& c : kept) EXPECT_EQ(removeLineBreaks(c.in, "a.html", true, true), c.out) << c.in;
  EXPECT_EQ(removeMarkupSpace("<li><i>x</li>\r <li>y</li>\r <li>"), "<li><i>x</li>\r <li>y</li>\r <li>");
  EXPECT_EQ(removeMarkupSpace("<li><i>x</i></li>\r <li>"), "<li><i>x</i></li><li>");
  // An end tag that leaves one to be brought back is no optional one.
  EXPECT_EQ(removeEndTags("<dl><dt>a<dd><a href=x>b</dd>\r<dt>", true), "<dl><dt>a<dd><a href=x>b</dd>\r<dt>");
  EXPECT_EQ(removeEndTags("<dl><dt>a<dd><a href=x>b</a></dd>\r<dt>", true), "<dl><dt>a<dd><a href=x>b</a>\r<dt>");
}

TEST(LineBreaks, AReturnThatEndsATexCommentInMathStays) {
  const std::string page = "<script src=\"mathjax/tex-chtml.js\"></script>";
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"<p>\\(a % first\r  + b\\)</p>", "<p>\\(a % first\r  + b\\)</p>"},
      {"$$\r\\begin{aligned}\r  x &= 1 % one\\\\\r  y\r\\end{aligned}\r$$",
       "$$\r\\begin{aligned}  x &= 1 % one\\\\\r  y\r\\end{aligned}\r$$"},
      {"\\[a\\]% not math\r b", "\\[a\\]% not math b"},
      {"\\(a \\% b\r c\\)", "\\(a \\% b c\\)"},
      {"\\(a \\\\% b\r c\\)", "\\(a \\\\% b\r c\\)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(removeLineBreaks(c.in, "a.html", true, false, page), c.out) << c.in;
  // Without a renderer of TeX the text is no math.
  EXPECT_EQ(removeLineBreaks("<p>\\(a % first\r  + b\\)</p>", "a.html", true, false, "<p>"),
            "<p>\\(a % first  + b\\)</p>");
}

TEST(LineBreaks, FinalSpacesAndEmptyElements) {
  EXPECT_EQ(removeMarkupSpace("a" + std::string(700, ' ') + "b  c </div> <div>"),
            "a b c </div><div>");
  EXPECT_EQ(removeMarkupSpace("<pre>a  b</pre><textarea>a  b</textarea>"),
            "<pre>a b</pre><textarea>a  b</textarea>");
  EXPECT_EQ(removeMarkupSpace("<csp:x>a  b</td>   <td>" + std::string(51, ' ') + "<b> <i>"),
            "<csp:x>a  b</td><td>" + std::string(51, ' ') + "<b> <i>");
  // Nested pairs go once; an empty paragraph between inline content stays.
  EXPECT_EQ(removeEmptyElements("<p><b></b></p><div><P></P></div>x<p></p>y<b><b></b></b>"),
            "<div></div>x<p></p>y<b></b>");
  // Empty paragraphs side by side between inline content leave one to break
  // the line; next to a block they all go.
  EXPECT_EQ(removeEmptyElements("<tt>a</tt><p></p><P></P><p></p><tt>b</tt>"),
            "<tt>a</tt><p></p><tt>b</tt>");
  EXPECT_EQ(removeEmptyElements("a<p></p><p></p><div>b</div><p></p><p></p>c"), "a<div>b</div>c");
}

// Each text of `kept`, standing in the page `around` makes of it, comes
// through every markup step as written.
void expectEveryStepKeeps(std::span<const std::string> kept,
                          const std::function<std::string(const std::string&)>& around) {
  const std::vector<std::function<std::string(const std::string&)>> steps = {
      [](const std::string& t) { return collapseSpaceRuns(t, "a.html"); },
      [](const std::string& t) { return removeTabs(t, true, "a.html", kMarkup); },
      [](const std::string& t) { return removeLineBreaks(t, "a.html", true, true); },
      [](const std::string& t) { return removeMarkupSpace(t); },
      [](const std::string& t) { return tidyTagSpacing(t); },
      [](const std::string& t) { return removeEndTags(t, true); },
      [](const std::string& t) { return removeHTMLComments(t, "a.html", false, kMarkup); },
      [](const std::string& t) { return removeHTMLComments(t, "a.php", false, scanOptionsFor(false, "a.php")); },
  };
  for (const std::string& el : kept) {
    const std::string page = around(el);
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const std::string out = steps[k](page);
      EXPECT_NE(out.find(el), std::string::npos) << "step " << k << ": " << out;
    }
  }
}

// An element with xml:space="preserve" (SVG text, or any other) or a style
// that keeps white space keeps every byte of its content, as <pre> does,
// whatever the steps.
TEST(PreservedSpace, AnElementThatAsksKeepsItsBlanksThroughEveryStep) {
  const std::string kept[] = {
      "<text xml:space=\"preserve\">  a\t\t<tspan>  b  </tspan>\r\r\r  c  </text>",
      "<G XML:SPACE = 'preserve'><g>  x  </g>\r\r  y  </G>",
      "<span style=\"white-space:pre-wrap\">  a\t\t<b>  b  </b>\r\r\r  c  </span>",
      "<DIV STYLE='color: red; White-Space : pre'><div>  x  </div>\r\r  y  </DIV>",
      "<p style=\"white-space: pre-line\">a\r\r  b</p>",
  };
  expectEveryStepKeeps(kept, [](const std::string& el) {
    return "<svg>\r\r  <p>  x  </p>  " + el + "  \r\r</svg>";
  });
  // Any other value is no such request, and a self-closed element holds nothing.
  EXPECT_EQ(collapseSpaceRuns("<text xml:space=\"default\">  a  </text>", "a.html"),
            "<text xml:space=\"default\"> a </text>");
  EXPECT_EQ(collapseSpaceRuns("<span style=\"white-space: nowrap\">  a  </span>", "a.html"),
            "<span style=\"white-space: nowrap\"> a </span>");
  EXPECT_EQ(collapseSpaceRuns("<text xml:space=\"preserve\"/>  a  <b>", "a.html"),
            "<text xml:space=\"preserve\"/> a <b>");
}

// The elements that a page's style rules name by the last compound of
// their selectors: those they give a white-space of the pre family, which
// keep their blanks as written, as <pre> does, and those they give an
// inline display.
TEST(StyleRules, NameTheElementsOfTheirLastCompound) {
  struct SheetCase {
    std::string css;
    StyleKeys keepSpace;
    StyleKeys inlineBoxes;
  };
  const std::vector<SheetCase> sheets = {
      {"div.line { font: 1em x; white-space: pre-wrap; }", {{}, {"line"}, {}}, {}},
      {".a .b, pre.c > span.d:hover { White-Space : pre }", {{}, {"b", "d"}, {}}, {}},
      {"@media screen { .m { white-space: -moz-pre-wrap } } .n { color: red }", {{}, {"m"}, {}}, {}},
      {"/* .x { white-space: pre } */ .y { content: '}'; white-space: break-spaces }",
       {{}, {"y"}, {}}, {}},
      {"a[title='.q'] .r { white-space: pre-line }", {{}, {"r"}, {}}, {}},
      {".n { white-space: nowrap } .p { white-space: normal } .q { white-space-collapse: preserve }",
       {{}, {"q"}, {}}, {}},
      // An id, an element after a class or alone, a child combinator.
      {"#Log{white-space:pre}.markdown-body code{white-space:break-spaces}code{white-space:pre-wrap}"
       ".listing > span { white-space: pre }",
       {{"code", "span"}, {}, {"log"}}, {}},
      // Inline boxes; a pseudo-element is a box of its own; a class in
      // :not() names no element; an escaped name as the markup writes it.
      {"div.related li{display:inline}.card { display: inline-block } ul.inl > li { display : "
       "INLINE-FLEX !important } .m\\:x { display: inline } .w { display: -webkit-inline-box }",
       {}, {{"li"}, {"card", "m:x", "w"}, {}}},
      {"li::before, .q:after { display: inline-block } td:not(.x) { display: contents }", {},
       {{"td"}, {}, {}}},
      {".b { display: block } .f { float: left; display: flex } .g { display: table-cell }", {}, {}},
      // A compound that names no element of its own names every one.
      {"[hidden] { display: inline }", {}, {{}, {}, {}, true}},
      {":is(h1, h2) { white-space: pre }", {{}, {}, {}, true}, {}},
  };
  for (const SheetCase& c : sheets) {
    PageStyles found;
    addStyleRules(c.css, found);
    EXPECT_EQ(found.keepSpace, c.keepSpace) << c.css;
    EXPECT_EQ(found.inlineBoxes, c.inlineBoxes) << c.css;
  }

  const StyleKeys keys{{"code"}, {"line"}, {"log"}};
  for (const char* tag : {"<div class=\"fragment line\">", "<div class=line>", "<div CLASS='Line'>",
                          "<p id=\"log\">", "<code>"})
    EXPECT_TRUE(keys.names(tag[1] == 'c' ? "code" : tag[1] == 'p' ? "p" : "div", tag)) << tag;
  for (const char* tag : {"<div class=\"lines\">", "<div title=\"line\">", "<div data-class=line>",
                          "<div id=\"logs\">"})
    EXPECT_FALSE(keys.names("div", tag)) << tag;
}

// Reads the sheets of files, counting the reads of each path.
SheetStyles::Read readingFrom(const std::map<std::string, std::string>& files,
                              std::map<std::string, int>& reads) {
  return [&files, &reads](const std::string& path, std::string& css) {
    ++reads[path];
    const auto it = files.find(path);
    if (it == files.end()) return false;
    css = it->second;
    return true;
  };
}

// A linked sheet counts with the sheets it imports, each read once for the
// run; a circle of imports ends.
TEST(StyleRules, SheetsCountWithTheirImports) {
  EXPECT_EQ(styleImports("@import url(\"a.css\"); @import 'b.css' screen; @IMPORT url( c.css?v=1 );"
                         "@import url(http://x/d.css); @import \"//x/e.css\"; p{}"),
            (std::vector<std::string>{"a.css", "b.css", "c.css"}));
  EXPECT_EQ(sheetPath("/s.css", "/w/sub/", "/w/"), "/w/s.css");
  EXPECT_EQ(sheetPath("../s.css", "/w/sub/", "/w/"), "/w/s.css");
  EXPECT_EQ(sheetPath("my%20sheet.css", "/w/sub/", "/w/"), "/w/sub/my sheet.css");
  EXPECT_EQ(sheetPath("../../s.css", "/w/sub/", "/w/"), "");
  EXPECT_EQ(sheetPath("a%2Fb.css", "/w/", "/w/"), "");
  EXPECT_EQ(sheetPath("/s.css", "/w/sub/", ""), "");
  const std::map<std::string, std::string> files = {
      {"/w/css/main.css", "@import url(\"base.css\"); .m { display: inline }"},
      {"/w/css/base.css", "@import '/top.css'; @import 'main.css'; .b { white-space: pre }"},
      {"/w/top.css", ".t { display: inline-block }"},
  };
  std::map<std::string, int> reads;
  const SheetStyles::Read read = readingFrom(files, reads);
  SheetStyles sheets;
  for (const char* first : {"/w/css/main.css", "/w/css/base.css"}) {
    const PageStyles& s = sheets.of(first, "/w/", read);
    EXPECT_EQ(s.inlineBoxes.classes, (std::vector<std::string>{"m", "t"})) << first;
    EXPECT_EQ(s.keepSpace.classes, std::vector<std::string>{"b"}) << first;
  }
  EXPECT_EQ(sheets.of("/w/top.css", "/w/", read).inlineBoxes.classes, std::vector<std::string>{"t"});
  EXPECT_EQ(reads["/w/top.css"], 1);
  EXPECT_EQ(reads["/w/css/main.css"], 1);
}

// However the sheets import each other, each is read once and every sheet
// the imports reach counts, down to a depth of 16.
TEST(StyleRules, ImportsThatMeetAgainReadEachSheetOnce) {
  std::map<std::string, std::string> files;
  // Ten sheets, each importing the other nine.
  for (int i = 0; i < 10; ++i) {
    std::string css = ".r" + std::to_string(i) + " { display: inline }";
    for (int j = 0; j < 10; ++j)
      if (j != i) css += " @import 'r" + std::to_string(j) + ".css';";
    files["/w/r" + std::to_string(i) + ".css"] = css;
  }
  // Levels of three sheets, each importing all three of the next level.
  for (int level = 0; level < 20; ++level)
    for (int k = 0; k < 3; ++k) {
      std::string css = ".l" + std::to_string(level) + " { white-space: pre }";
      for (int n = 0; n < 3; ++n)
        css += " @import 'l" + std::to_string(level + 1) + "_" + std::to_string(n) + ".css';";
      files["/w/l" + std::to_string(level) + "_" + std::to_string(k) + ".css"] = css;
    }
  std::map<std::string, int> reads;
  const SheetStyles::Read read = readingFrom(files, reads);
  SheetStyles sheets;
  EXPECT_EQ(sheets.of("/w/r3.css", "/w/", read).inlineBoxes.classes.size(), 10u);
  EXPECT_EQ(sheets.of("/w/r7.css", "/w/", read).inlineBoxes.classes.size(), 10u);
  const PageStyles& deep = sheets.of("/w/l0_0.css", "/w/", read);
  EXPECT_EQ(deep.keepSpace.classes.size(), 16u);  // levels 0 to 15
  EXPECT_TRUE(std::ranges::binary_search(deep.keepSpace.classes, std::string("l15")));
  EXPECT_FALSE(std::ranges::binary_search(deep.keepSpace.classes, std::string("l16")));
  sheets.of("/w/l0_1.css", "/w/", read);
  for (const auto& [path, times] : reads) EXPECT_EQ(times, 1) << path;
}

// A page's base element and the escapes of a link lead to the sheet a
// browser reads.
TEST(StyleRules, PageBaseIsTheFirstOfTheMarkup) {
  EXPECT_EQ(pageBase("<p>no base</p>"), "");
  EXPECT_EQ(pageBase("<!-- <base href=\"x/\"> --><BASE HREF=\" /css/ \"><base href=\"y/\">"),
            "/css/");
  EXPECT_EQ(linkedStyleSheets("<link rel=\"stylesheet\" href=\" my%20sheet.css?v=1 \">"),
            std::vector<std::string>{"my%20sheet.css"});
}

// The steps keep the elements that a page's styles keep whole, and the
// line breaks beside the block-level elements they make inline boxes.
TEST(StyleRules, TheStepsKeepWhatTheStylesShow) {
  PageStyles styles;
  addStyleRules(".line { white-space: pre } .crumbs li { display: inline } .card { display: "
                "inline-block } p.title, .title + p { display: inline }",
                styles);
  const std::string line = "<div class=\"line\">  if (a)\r\r    b();</div>";
  std::string page = "<div>  x  </div>\r\r" + line + "  y\r<ul class=crumbs>\r<li>A</li>\r"
                     "<li>B</li>\r</ul>\r<div class=row>\r<div class=card>C</div>\r"
                     "<div class=card>D</div> <div class=card>D2</div>\r</div>\r<ul>\r<li>E</li>\r"
                     "</ul>\r<p class=title>Note</p>\r<p>Text</p>";
  addInlineEnds(page, styles);
  EXPECT_EQ(styles.inlineEnds, std::vector<std::string>{"div"});
  EXPECT_EQ(styles.inlineBoxes.elements, (std::vector<std::string>{"li", "p"}));
  TextWork work;
  work.styles = styles;
  work.checkKeptScans = true;
  collapseSpaceRuns(page, "a.html", work);
  removeLineBreaks(page, "a.html", true, true, work);
  removeMarkupSpace(page, work);
  EXPECT_NE(page.find(line), std::string::npos) << page;
  EXPECT_EQ(page.find("  x"), std::string::npos) << page;
  // Between two inline boxes a line break shows; at a block's edge and
  // between block-level items it shows nothing and goes.
  EXPECT_NE(page.find("<li>A</li>\r<li>B</li>"), std::string::npos) << page;
  EXPECT_NE(page.find("<div class=card>C</div>\r<div class=card>D</div>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<div class=row><div class=card>"), std::string::npos) << page;
  EXPECT_NE(page.find("D</div> <div class=card>D2"), std::string::npos) << page;
  EXPECT_NE(page.find("Note</p>\r<p>Text"), std::string::npos) << page;
  // The rules name every <li>, whatever its ancestors; an element they do
  // not name loses its line breaks as before.
  EXPECT_NE(page.find("<li>E</li>"), std::string::npos) << page;
  PageStyles cards;
  addStyleRules(".card { display: inline-block }", cards);
  std::string plain = "<ul>\r<li>E</li>\r<li>F</li>\r</ul>\r<p>a</p>\r<p>b</p>";
  addInlineEnds(plain, cards);
  TextWork plainWork;
  plainWork.styles = cards;
  removeLineBreaks(plain, "a.html", true, true, plainWork);
  EXPECT_EQ(plain, "<ul><li>E</li><li>F</li></ul><p>a</p><p>b</p>");
}

// A server-side template statement is the engine's code, not text: the
// string it looks a translation up by, the blanks that set its operators
// apart and the line ends that part its statements come through every step
// as written.
TEST(TemplateStatements, KeepTheirBytesThroughEveryStep) {
  const std::string kept[] = {
      "{% translate \"Set.  Log in\tnow.\" %}",
      "{% if a  ==  b %}",
      "{%  endif\r\r  %}",
      "{% blocktrans count n=x %}",
      "<%\r  x = 1\r  y = 2\r%>",
      "<%= t(\"a  b\") %>",
  };
  expectEveryStepKeeps(kept, [](const std::string& st) {
    return "<div>\r\r  <p>  x  </p>  " + st + "  \r\r</div>";
  });
  // Text around a statement, a "{%" that never closes and one that another
  // "{%" follows before any "%}" are text as before.
  EXPECT_EQ(collapseSpaceRuns("a  {%  b  %}  c", "a.html"), "a {%  b  %} c");
  EXPECT_EQ(collapseSpaceRuns("5  {%  of  x", "a.html"), "5 {% of x");
  EXPECT_EQ(collapseSpaceRuns("{%  a  {%  b  %}", "a.html"), "{% a {%  b  %}");
  EXPECT_EQ(collapseSpaceRuns("a  <%  b  %>  c  <%  d", "a.html"), "a <%  b  %> c <% d");
  // One inside a tag is the tag's, whose quoted values stay anyway.
  EXPECT_EQ(collapseSpaceRuns("<a  title=\"{%  t  %}\">  x", "a.html"),
            "<a title=\"{%  t  %}\"> x");
}

}  // namespace
}  // namespace trimora::markup
