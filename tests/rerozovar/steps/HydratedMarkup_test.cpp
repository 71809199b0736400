// Markup a page's scripts read: the comments that stay, the pages whose
// markup a framework takes over, and the steps that leave such a page as
// it is.
#include "rerozovar/steps/HydratedMarkup.h"

#include <gtest/gtest.h>

#include <string>

#include "rerozovar/OptimizeModule.h"
#include "rerozovar/steps/MarkupSteps.h"

namespace trimora::markup {
namespace {

TEST(HtmlComments, CommentsThePagesScriptsReadStay) {
  // Each as the framework writes it, after a line end, where a plain
  // comment goes; and any one token without a blank, which is what a
  // program writes for itself to find.
  const char* const stay[] = {
      "<!---->", "<!-- -->", "<!--[-->", "<!--]-->", "<!--[0-->", "<!--[-1-->", "<!--$-->",
      "<!--/$-->", "<!--$?-->", "<!--$!-->", "<!--/-->", "<!--&-->", "<!--F!-->", "<!--xs-->",
      "<!--v-if-->", "<!--teleport start-->", "<!--teleport end-->", "<!--astro:end-->",
      "<!--lit-part-->", "<!--lit-part Yxaz/8/Mu9I=-->", "<!--/lit-part-->", "<!--lit-node 2-->",
      "<!--?lit$1234$-->", "<!--qv q:id=0 q:key=tntn:Qb_0-->", "<!--/qv-->", "<!--t=a-->",
      "<!--frsh-counter:0:-->", "<!--1uha8ag-->", "<!-- ========= -->", "<!-- / -->",
      "<!-- ko if: shown -->", "<!-- /ko -->", "<!--$s-->", "<!--/$s-->", "<!--r.1-->",
      "<!--t.1.1.1.0-->", "<!--frsh:island:Counter:0:-->", "<!--/frsh:island-->",
      "<!--M_*5 a-->", "<!--M_|5 c-->", "<!-- directive: my-dir exp -->", "<!--header-->",
      "<!--$s--!>"};
  for (const char* c : stay) {
    const std::string page = std::string("<p>a</p>\r") + c + "\r<p>b</p>";
    EXPECT_EQ(removeHTMLComments(page, "a.html", false, ScanOptions{}), page) << c;
    EXPECT_TRUE(scriptReadsComment(c)) << c;
  }
  // Notes in words are notes like any other; so are an editor's marks.
  const char* const go[] = {"<!-- a note -->", "<!-- v-if -->", "<!-- é -->", "<!-- 2019 -->",
                            "<!--M_header part-->", "<!--#EndLibraryItem-->", "<!--$s"};
  for (const char* c : go)
    EXPECT_FALSE(scriptReadsComment(c)) << c;
  EXPECT_EQ(removeHTMLComments("<p>a</p>\r<!-- a note -->\r<!-- the header -->\r<p>b</p>",
                               "a.html", false, ScanOptions{}),
            "<p>a</p>\r\r<p>b</p>");
}

TEST(HydratedMarkup, PagesAFrameworkTakesOver) {
  struct Case {
    const char* page;
    bool hydrated;
  } cases[] = {
      {"<div id=\"app\"><!--[--><p>a</p><!--]--></div>", true},
      {"<p>Count: <!-- -->5</p>", true},
      {"<div><!--$--><p>a</p><!--/$--></div>", true},
      {"<!--lit-part AEmR7W+R0Ak=--><x-a></x-a><!--/lit-part-->", true},
      {"<html q:container=\"paused\"><body></body></html>", true},
      {"<div data-hk=\"s00000\">a</div>", true},
      {"<div data-server-rendered=\"true\">a</div>", true},
      {"<div data-reactroot=\"\">a</div>", true},
      {"<body data-sveltekit-preload-data=\"hover\">", true},
      {"<p data-svelte-h=\"svelte-8wy276\">a</p>", true},
      {"<div class=\"Layout\" data-v-5d98c3a5>a</div>", true},
      {"<div id=\"__docusaurus\">a</div>", true},
      {"<div id='__next'>a</div>", true},
      {"<div id=___gatsby>a</div>", true},
      {"<astro-island uid=\"x\"><p>a</p></astro-island>", true},
      {"<app-root ng-version=\"17.0.0\"></app-root>", true},
      {"<div id=\"app\"><!--$s--><h2>Lazy</h2><!--/$s--></div>", true},
      {"<html data-stencil-build=amd4cf35><body></body></html>", true},
      {"<my-counter class=hydrated s-id=1><button c-id=1.0.0.0>a</button></my-counter>", true},
      {"<button>Clicked <!>0<!--M_*5 b--></button>", true},
      {"<!--frsh:island:Counter:0:--><div>a</div><!--/frsh:island-->", true},
      {"<div id=\"app\"><p>Count: <!-- -->5</p></div>", true},
      // A root rendered into at once, and a script loaded into the page.
      {"<div id=\"root\"><main><h1>Order  summary</h1></main></div><script src=\"c.js\"></script>",
       true},
      {"<div class=x id='app'><p>a</p></div><script type=\"module\">import \"/x.js\"</script>", true},
      {"<div id=\"root\"><p>a</p></div><SCRIPT SRC=\"c.js\"></SCRIPT>", true},
      {"<div id=\"root\"><p>a</p></div><script onload=\"a>b\" type=\"module\">go()</script>", true},
      {"<script id=\"__NEXT_DATA__\" type=\"application/json\">{}</script>", true},
      {"<script>self.__next_f.push([1,\"\"])</script>", true},
      {"<script>window.__NUXT__={}</script>", true},
      {"<script>_$HY={}</script>", true},
      // Hand-written pages: an empty comment, a note, ids and data of their own.
      {"<p>a</p><!----><!-- a note --><p>b</p>", false},
      {"<div id=\"__nextpage\">a</div><div id=\"my__next\">b</div>", false},
      {"<div data-value=\"1\" metadata-v-1=\"x\">a</div>", false},
      {"<p>a <!-->b</p>", false},
      // Signs in the page's text, tokens of people's own, a blank comment
      // beside markup, as hand-written pages have them.
      {"<p>opt-in (-Csymbol-mangling-version=v0) and my-s-id=1</p>", false},
      {"<p>a</p>\r<!--header-->\r<!--r.1-->\r<p>b</p>", false},
      {"</b></pre><!-- -->\nWe now include", false},
      {"<!--[if IE]><!--><!-- --><![endif]-->", false},
      {"<div id=\"root\">\n  <main>a</main>\n</div><script src=\"c.js\"></script>", false},
      {"<div id=\"root\"><main>a</main></div><script>start()</script>", false},
      {"<p>write id=\"app\"><b>x</b> so</p><script src=\"c.js\"></script>", false},
      // No script is loaded by what only looks like a script tag.
      {"<div id=\"root\"><p>a</p></div><!-- <script src=\"old.js\"></script> -->", false},
      {"<div id=\"root\"><p>a</p></div><scripts src=\"c.js\"></scripts>", false},
      {"<div id=\"root\"><p>a</p></div><script<script src=\"c.js\">", false},
      {"<div id=\"root\"><p>a</p></div><script>document.write('<script src=\"c.js\">')</script>",
       false},
      {"<p>an open <!--[ comment", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(markupIsHydrated(c.page), c.hydrated) << c.page;
}

TEST(HydratedMarkup, NoMarkupStepChangesAPageAFrameworkTakesOver) {
  // White space between elements and in texts, comments, empty elements,
  // quotes, end tags, line breaks before objects: all of it is what the
  // script walks.
  const std::string page =
      "<div id=\"app\"><!--[--><p class=\"a\">  two  blanks\r\r\r</p>\r<ul>\r\t<li>x</li>\r"
      "<li>y</li>\r</ul>\r<!-- a note --><P></P><B></B><br />\r<a href=\"x.html\" >x</a>\r"
      "<div style=\"color: red; margin: 0\">\r</div> <div></div>&endash;<img src=\"a.png\">\r"
      "<object data=\"m\"><param name=\"a\" value=\"b\"></object><!--]--></div>\r";
  std::string t = page;
  TextWork work;
  work.hydrated = true;
  work.checkKeptScans = true;
  const ScanOptions o{};
  replaceFixedEntities(t, o, work);
  removeEditorTags(t, o, work);
  removeHTMLComments(t, "a.html", true, o, work);
  compactStyleAttributes(t, work);
  removeQuotationMarks(t, work);
  collapseSpaceRuns(t, "a.html", work);
  removeTabs(t, true, "a.html", o, work);
  tidyTagSpacing(t, work);
  removeEndTags(t, true, work);
  removeLineBreaks(t, "a.html", true, true, work);
  removeMarkupSpace(t, work);
  removeEmptyElements(t, work);
  EXPECT_EQ(t, page);
  // Nor do the repairs at the end; the page takes its own line ends back.
  OptimizeModule::FinalFixupOptions fix;
  fix.separated = true;
  fix.unixLineEnds = true;
  fix.hydrated = true;
  std::string lf = page;
  for (char& c : lf)
    if (c == '\r') c = '\n';
  EXPECT_EQ(OptimizeModule::FinalFixups(page, "a.html", fix), lf);
  // The same page with no framework behind it is optimized.
  TextWork plain;
  std::string p = page;
  removeLineBreaks(p, "a.html", true, true, plain);
  EXPECT_NE(p, page);
}

}  // namespace
}  // namespace trimora::markup
