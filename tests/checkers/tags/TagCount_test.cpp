#include "checkers/tags/TagCount.h"

#include <gtest/gtest.h>

#include "app/RunObserver.h"
#include "checkers/tags/CheckTagsModule.h"
#include "rerozovar/BlockProtection.h"
#include "text/Text.h"

using namespace trimora;
using namespace trimora::tags;

namespace {

std::vector<std::string> rows(std::string_view page, std::string_view name = "page.htm",
                              bool allX = false, std::string_view separated = {}) {
  TagCountInput in{page, separated.empty() ? page : separated, name, allX};
  return countUnbalancedTags(in).messages;
}
using Rows = std::vector<std::string>;

TEST(TagLists, HoldTheirNamesInBindingOrder) {
  EXPECT_EQ(text::countFieldsBytes(allTags(), ","), 70u);
  EXPECT_EQ(text::countFieldsBytes(allTagsX(), ","), 84u);
  EXPECT_EQ(sepTags(), "noop,style,pre,server,script,cfscript,applet");
  EXPECT_EQ(text::nthFieldBytes(allTags(), ",", 62), "noframes");
  EXPECT_EQ(text::nthFieldBytes(allTagsX(), ",", 77), "noscript");
  // Every name stands after the longer names it begins.
  for (const std::string& list : {allTags(), allTagsX()}) {
    const std::size_t n = text::countFieldsBytes(list, ",");
    for (std::size_t i = 1; i <= n; ++i)
      for (std::size_t j = i + 1; j <= n; ++j) {
        const std::string_view a = text::nthFieldBytes(list, ",", i);
        const std::string_view b = text::nthFieldBytes(list, ",", j);
        EXPECT_FALSE(a.size() > b.size() ? false : b.substr(0, a.size()) == a && a != b)
            << b << " must stand before " << a;
      }
  }
}

TEST(PrepareCheckStor, HidesVoidElementsButNotTheirLongerRelatives) {
  EXPECT_EQ(prepareCheckStor("<br><BR><Br><colgroup><col><embed><em><FRAMESET><frame></body>"),
            "\fbr>\fBR><Br><colgroup>\fcol><embed>\fem><FRAMESET>\fframe>\f/body>");
  // A page's own elements whose names begin with a void element's.
  EXPECT_EQ(prepareCheckStor("<brand-logo></brand-logo><BRANDNAME><metadata><basefont size=2>"
                             "<colGROUP><br/><img\rsrc=a>"),
            "<brand-logo></brand-logo><BRANDNAME><metadata>\fbasefont size=2><colGROUP>\fbr/>"
            "\fimg\rsrc=a>");
}

TEST(UnbalancedTags, RowsForTheDocumentedCases) {
  const std::string b = " Found    1 incomplete <b>  </b> tag pair";
  struct Case {
    std::string page;
    std::string name;
    Rows expected;
  } cases[] = {
      {"<b>bold", "page.htm", {b}},
      {"<B>x</b>", "page.htm", {}},
      // A self-closing tag elsewhere no longer hides every row (it did once).
      {"<b>bold<br />", "page.htm", {b}},
      {"<b>bold<p/>", "page.htm", {b}},
      {"<b>x<\\/b>", "page.htm", {}},  // an escaped end tag is an end tag
      {"<div/><span />x", "page.htm", {}},
      // A tag ends with "/>" only outside its quoted values, and a "/" that
      // ends an unquoted value is the value's.
      {"<a title=\"<x:label name='y' />\">r</a>", "page.htm", {}},
      {"<a href=http://example.com/>home</a><b href=x/>", "page.htm", {b}},
      {"<a title='a/>b' href=\"x\"/>", "page.htm", {}},
      {"<b title=\"never closed/>", "page.htm", {}},  // a quote without end: the first ">"
      {"<Br>", "page.htm", {b}},  // mixed case is not hidden: counted under B
      {"<button>x", "page.htm", {b}},
      {"<b>x<b>y<b>z<b>a<b>b<b>c<b>d<b>e<b>f<b>g", "page.htm",
       {" Found 10 incomplete <b>  </b> tag pairs"}},
      // P is never counted on HTML pages; B and six more not off .htm pages.
      {"<p>x", "page.htm", {}},
      {"<b><noscript>", "page.shtml", {}},
      {"<table><tr>", "page.html", {" Found    1 incomplete <table>  </table> tag pair"}},
      {"<support><b>", "page.htm", {}},
      // Server delimiters.
      {"<?php a(); <?php b();", "page.php", {" Found    2 incomplete <?php  ?> tag pairs"}},
      {"<?xml version=\"1.0\"?>", "page.htm", {}},
      {"<td width=100%>", "page.htm", {}},
      {"<td width=33%>", "page.htm", {}},  // a percentage, not ASP
      {"<% a %><% b", "page.asp", {" Found    1 incomplete <%  %> tag pair"}},
      {"<% x=5%>", "page.asp", {}},
      {"<?php a(); <td width=25%>", "page.htm", {" Found    1 incomplete <?php  ?> tag pair"}},
      {"<% a %><?php x", "page.htm", {" Found    1 incomplete <?php  ?> tag pair"}},
      // A closer with no opener of its own is text: a server's listing
      // shown in a page, an XML declaration shown after the page's own.
      {"<pre>&lt;%@ page session=\"false\" %>\r&lt;%= x %></pre>", "index.html", {}},
      {"<?xml version=\"1.0\"?>\r<pre>&lt;?xml version=\"1.0\"?></pre>", "page.xml", {}},
      {"x ?> y %>", "page.htm", {}},
      {"<?php echo '<?xml ?>'; ?>", "page.php", {}},
      {"<% s = \"50%>\" %>", "page.asp", {}},
      {"%><% a", "page.asp", {" Found    1 incomplete <%  %> tag pair"}},
      // Block tags: lower case only, and only on pages that hold "/>" or "<\/".
      {"<SCRIPT>x</script><br />", "page.htm",
       {" Found    1 incomplete <script  </script tag pair"}},
      {"<SCRIPT>x</script>", "page.htm", {}},
      {"<script src=\"a.js\" /><br />", "page.htm", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(rows(c.page, c.name), c.expected) << c.page;
}

TEST(UnbalancedTags, VoidEndTagsAndTagsInsideValuesCountNeitherWay) {
  const std::string b = " Found    1 incomplete <b>  </b> tag pair";
  const std::string a = " Found    1 incomplete <a>  </a> tag pair";
  const std::pair<std::string, Rows> cases[] = {
      // XHTML written as pairs of void elements, as document generators do.
      {"<html xmlns=\"x\"><p>a<br></br>b</p><object><param name=\"x\"></param></object></html>", {}},
      {"<p>a<BR></BR>b<img src=\"x\"></img><input></input></p>", {}},
      {"<b>x</br>", {b}},  // still the bold that stays open
      // A template's tag inside a value, with the value's own quotes.
      {"<a href=\"#\" title=\"<rc:label name=\"edit\" />\" tabindex=\"1\">e</a>", {}},
      {"<a title=\"<b>bold</b> text\" href=\"x\">e</a>", {}},
      {"<div class=\"frame <rc:var name=\"env:c\" />\" id=\"x\">e</div>", {}},
      // Nor is a tag's name written into a value: a browser reads no tag there.
      {"<a href=\"core.html#<satisfyall>\">x</a><span title=\"</b><i>\">y</span>", {}},
      // Also in the values of a tag whose name is not counted, or that the
      // check store marked: a script binding's comparison.
      {"<p v-if=\"n<b\">x</p><td :class=\"a<i\">y</td><img alt=\"<b>\" src=x><br title='<u>'>",
       {}},
      {"<p v-if=\"n\"><b>x</p>", {b}},
      // A textarea's, title's, xmp's, iframe's or noframes' text holds no
      // tags; one that never ends hides none.
      {"<textarea name=t><b>bold</TEXTAREA><title>a <i> b</title><xmp><u></xmp><p>x</p>", {}},
      {"<IFRAME SRC=\"f.html\">Your browser shows no <B>frames</IFRAME>"
       "<noframes><body><i>No frames</noframes>", {}},
      {"<textarea><b>", {" Found    1 incomplete <textarea>  </textarea> tag pair", b}},
      {"<textareas><b></textareas>", {b}},
      // Nothing ends a plaintext element: the rest of the page is its text.
      {"<p>x</p><PLAINTEXT>\r<b>not bold\r</BODY></HTML>", {}},
      {"<plaintext><i>a</plaintext><u>", {}},
      {"<b><plaintext>", {b}},
      {"<plaintexts><b></plaintexts>", {b}},
      // Void elements of media markup have no end tag to balance.
      {"<video><source src=a.mp4><SOURCE src=b.webm></video><bgsound src=c.mid>", {}},
      // Nor in a comment, one of the empty forms "<!-->" and "<!--->" included;
      // one that never ends hides nothing.
      {"<div><!-- a <section> of <body>, <td> --></div><!--><b>x</b><!--->", {}},
      {"<!--[if IE]><b class=ie><![endif]--><!--[if !IE]><!--><b><!--<![endif]-->x</b>", {}},
      {"<!-- <b>", {b}},
      // "--!>" ends a comment as "-->" does: the tag after it counts.
      {"<!-- a --!><b><!-- c -->", {b}},
      {"<a title=\"<rc:label name=\"edit\" />\" />", {}},
      {"<a title=\"<rc:label name=\"edit\" />\">", {a}},
  };
  for (const auto& [page, expected] : cases) EXPECT_EQ(rows(page, "page.htm"), expected) << page;
  // Script text is not read as markup: a comparison starts no tag there.
  EXPECT_EQ(rows("x = a<b ? \"<div>\" : \"\"; y = \"</div>\";", "menu.js"), Rows{});
  // Code that separation could not cut out is counted as text: a title in
  // a comment does not hide the form of a later string.
  const std::string code = "// a <title> comes later\r$f = '<form id=f>';\r$t = '</title>';";
  TagCountInput corrupt{code, code, "page.htm", false, true};
  EXPECT_EQ(countUnbalancedTags(corrupt).messages,
            Rows{" Found    1 incomplete <form>  </form> tag pair"});
  EXPECT_EQ(rows(code, "page.htm", false), Rows{});
  // Nor does the name of a tag that is not counted hide one: server code
  // left in the text opens a heredoc before the tag it prints.
  EXPECT_EQ(rows("return <<<HTML\n<div $attrs class=\"a\">$text</div>\nHTML;", "page.htm"), Rows{});
}

TEST(UnbalancedTags, AnEscapedEndTagClosesWhatItsScriptTextOpened) {
  // The block-tag pass over the whole page (it runs where "/>" or "<\\/"
  // stands); the scripts are cut out of the text the tag-name pass reads.
  const std::string one = " Found    1 incomplete <script  </script tag pair";
  const std::pair<std::string, Rows> cases[] = {
      {"<script>var end = \"<\\/script>\";</script>", {}},
      {"<script>document.write('<script src=a.js><\\/script>');</script>", {}},
      {"<script>a();<script>b();<\\/script></script>", {}},
      {"var page = '<script>x()<\\/script>';", {}},  // a file that is script text
      {"<br /><script>a();<script>b();</script>", {one}},
      {"<br /><script>a();", {one}},
      {"<\\/script>", {}},
  };
  for (const auto& [page, expected] : cases)
    EXPECT_EQ(rows(page, "page.htm", false, "-"), expected) << page;
}

TEST(UnbalancedTags, XhtmlPagesUseTheLongerList) {
  const std::string p = " Found    1 incomplete <p>  </p> tag pair";
  EXPECT_EQ(rows("<p>x", "page.htm", true), Rows{p});
  EXPECT_EQ(rows("<p>x", "page.xml"), Rows{});  // .xml: XHTML, but P is among the seven
  EXPECT_EQ(rows("<html xmlns=\"x\"><body><p>x</html>", "page.htm"), Rows{p});
  EXPECT_EQ(rows("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\"><li>", "a.htm"),
            Rows{" Found    1 incomplete <li>  </li> tag pair"});
  const std::string far = "<!DOCTYPE html" + std::string(200, ' ') + "XHTML<li>";
  EXPECT_EQ(rows(far, "a.htm"), Rows{});
  EXPECT_EQ(rows("<link rel=x><li>x</li>", "a.htm", true), Rows{});
  EXPECT_TRUE(isXhtmlPage("x", "a.xml", false));
  EXPECT_FALSE(isXhtmlPage("x", "a.htm", false));
  // An HTML page's inline drawing declares its namespace and leaves the page HTML.
  const std::pair<std::string, bool> xmlns[] = {
      {"<!DOCTYPE html><ul><li>a<li><svg viewBox=\"0 0 1 1\" xmlns=\"http://www.w3.org/2000/svg\" "
       "xmlns:xlink=\"x\"></svg><MATH xmlns=m></MATH></ul>", false},
      {"<svg xmlns=s></svg><html xmlns=\"http://www.w3.org/1999/xhtml\">", true},
      {"<svg><g xmlns=s></g></svg>", true},
      {"<p>xmlns</p><svg xmlns=s>", true},
      {"<svg title=\"a>b\" xmlns=s>", true},  // as before: a ">" ends what it can
  };
  for (const auto& [page, x] : xmlns) EXPECT_EQ(isXhtmlPage(page, "a.html", false), x) << page;
}

TEST(UnbalancedTags, TagsInsideProtectedBlocksAreNotSeen) {
  const std::string page = "<script>document.write('<b>')</script>";
  EXPECT_EQ(rows(page, "a.htm", false, "<^7@q3cderst3/script\x07>"), Rows{});
}

// A preformatted block is markup: an element it leaves open and the
// markup after it closes is one pair, as a browser reads it. Tags inside
// it still give no row of their own.
TEST(UnbalancedTags, APairAcrossTheEdgeOfAPreformattedBlockBalances) {
  auto separatedRows = [](std::string_view page) {
    PrepareHandling blocks;
    const std::string separated = blocks.Separation(page, "", "page.htm", nullObserver());
    return countUnbalancedTags({page, separated, "page.htm", false, blocks.isCorrupt,
                                blocks.markupStores()})
        .messages;
  };
  const std::string code = " Found    1 incomplete <code>  </code> tag pair";
  const std::pair<std::string, Rows> cases[] = {
      {"<pre><code>class A {\r}</pre></code><p><code>a</code></p>", {}},
      {"<code><pre>x</code></pre>", {}},
      {"<noop><b>x</noop></b>", {}},
      {"<pre><b>x</pre>", {}},
      {"<pre><code>x</pre></code></code>", {code}},
      {"<pre><code>x</pre></code><pre></code>y</pre>", {code}},
  };
  for (const auto& [page, expected] : cases) EXPECT_EQ(separatedRows(page), expected) << page;
}

TEST(UnbalancedTags, ReportsProgressThroughTheList) {
  long last = 0, max = 0;
  struct P {
    long* last;
    long* max;
  } p{&last, &max};
  TagCountInput in{"<b>", "<b>", "a.htm", false};
  const auto r = countUnbalancedTags(
      in,
      [](void* c, long v, long m) {
        *static_cast<P*>(c)->last = v;
        *static_cast<P*>(c)->max = m;
      },
      &p);
  EXPECT_EQ(last, 69);
  EXPECT_EQ(max, 79);
  EXPECT_EQ(r.namesChecked, 69);
}

TEST(AddSpaceToNumber, PadsNumbersBelowTen) {
  EXPECT_EQ(CheckTagsModule::addSpaceToNumber(9), "   9");
  EXPECT_EQ(CheckTagsModule::addSpaceToNumber(10), "10");
  EXPECT_EQ(CheckTagsModule::addSpaceToNumber(-1), "   -1");
}

}  // namespace

namespace {
// The one-pass forms must give what the documented replace-all steps give.
std::string prePassBySteps(std::string t, std::string_view name) {
  using text::replaceAllBytes;
  t = replaceAllBytes(t, "\t<script", "\r<script");
  t = replaceAllBytes(t, "\t<SCRIPT", "\r<SCRIPT");
  if (!text::contains(name, ".js")) {
    t = replaceAllBytes(t, " <script", "\r<script");
    t = replaceAllBytes(t, " <SCRIPT", "\r<SCRIPT");
  }
  t = replaceAllBytes(t, "><script", ">\r<script");
  t = replaceAllBytes(t, "><SCRIPT", ">\r<SCRIPT");
  if (text::startsWithCI(t, "<script")) t = text::replaceFirstBytes(t, "<script", "\r<script");
  if (text::startsWithCI(t, "<SCRIPT")) t = text::replaceFirstBytes(t, "<SCRIPT", "\r<SCRIPT");
  return t;
}

TEST(ScriptPrePass, MatchesTheStepByStepForm) {
  const char* pages[] = {"<script>a</script>",  "<SCRIPT>a<script>b",   "<Script>x<SCRIPT>y<script>",
                         "x <script>\t<SCRIPT>", "a><script>b><SCRIPT>", "<script><script>",
                         "\t<script>",           "a=1;<script> <Script>", "<SCRIPT>",
                         "x<scrip",              ""};
  for (const char* p : pages)
    for (const char* name : {"a.html", "menu.js"})
      EXPECT_EQ(CheckTagsModule::scriptPrePass(p, name), prePassBySteps(p, name)) << p << name;
}

TEST(PrepareCheckStor, MatchesTheStepByStepForm) {
  static const std::pair<const char*, const char*> steps[] = {
      {"<area", "\farea"},         {"<base", "\fbase"},   {"<body", "\fbody"},
      {"</body", "\f/body"},       {"<br", "\fbr"},       {"<col", "\fcol"},
      {"\fcolgroup", "<colgroup"}, {"<em", "\fem"},       {"\fembed", "<embed"},
      {"<frame", "\fframe"},       {"\fframeset", "<frameset"},
      {"<hr", "\fhr"},             {"<img", "\fimg"},     {"<input", "\finput"},
      {"<isindex", "\fisindex"},   {"<link", "\flink"},   {"</link", "\f/link"},
      {"<meta", "\fmeta"},         {"<param", "\fparam"}, {"<spacer", "\fspacer"}};
  const std::string page =
      "<html><body><br/><BR><Br><colgroup><COLGROUP><COL><embed><EMBED><Em><em>"
      "<frameset><frame><FRAMESET><hr><IMG><input><isindex><link></link></LINK><meta>"
      "<param><spacer><area ></BODY><b><i>";
  std::string bySteps = page;
  for (const bool upper : {false, true})
    for (const auto& [from, to] : steps)
      bySteps = upper ? text::replaceAllBytes(bySteps, text::toUpperAscii(from), text::toUpperAscii(to))
                      : text::replaceAllBytes(bySteps, from, to);
  EXPECT_EQ(prepareCheckStor(page), bySteps);
}
}  // namespace
