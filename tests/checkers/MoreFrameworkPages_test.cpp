// Pages that other component frameworks rendered on the server, cut down
// from their real output, run through the real processing run: their
// scripts find their parts by the comments the server wrote, so the copy
// keeps the markup byte for byte. And markup whose white space or comments
// the browser reads otherwise than a plain page's.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "checkers/WholeRun.h"

namespace trimora {
namespace {

const std::map<std::string, std::string>& morePages() {
  static const std::map<std::string, std::string> pages = {
      // A lazily loaded part inside a suspense boundary: the script takes
      // the nodes between the two comments for the part.
      {"preact.html",
       "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Preact</title>\n"
       "</head>\n<body>\n<div id=\"app\"><main><h1>Preact page</h1><button>Clicked 0</button>"
       "<!--$s--><h2>Lazy part</h2><p class=\"cnt\">count 0</p>tail text<!--/$s-->"
       "<p id=\"after\">after the part</p></main></div>\n"
       "<script type=\"module\" src=\"client.js\"></script>\n</body>\n</html>\n"},
      // Web components prerendered: each text node is found by the comment
      // before it.
      {"stencil.html",
       "<!doctype html><html dir=ltr lang=en class=hydrated data-stencil-build=amd4cf35><head>"
       "<meta charset=\"utf-8\">\n<title>Stencil</title>\n</head>\n<body> <h1>Stencil page</h1> "
       "<my-counter label=Clicks class=hydrated s-id=1><!--r.1--><button c-id=1.0.0.0>"
       "<!--t.1.1.1.0-->Clicks: 0</button><span\nclass=a c-id=1.2.0.1><!--t.1.3.1.0-->first"
       "</span><!--t.1.4.0.2--> <span class=b c-id=1.5.0.3><!--t.1.6.1.0-->second</span>"
       "</my-counter>\n</body>\n</html>\n"},
      // The walker of the page's inline script collects the comments that
      // begin with its prefix.
      {"marko.html",
       "<!doctype html><html><head><title>Marko run</title></head><body><h1>Marko run</h1>"
       "<button>Clicked <!>0<!--M_*5 b--></button><!--M_*5 a--><!--M_|5 c--><span>a</span> "
       "<span>b</span><script>M._.r=[_=>(_.a=[4,{d:0}]),\"b0 5\"];M._.w()</script>"
       "</body></html>"},
      // Rendered to a string and hydrated, with no sign of a framework
      // but the root it renders into: the script compares every text.
      {"react.html",
       "<!DOCTYPE html>\n<html>\n<head>\n<title>React SSR</title>\n<style>.note { white-space: "
       "pre-line }</style>\n</head>\n<body>\n<div id=\"root\"><main><h1>Order  summary</h1>"
       "<button>Add  one: 0</button><p class=\"note\">Line one\nline two</p></main></div>\n"
       "<script id=\"data\" type=\"application/json\">[{\"name\":\"Tea  (green)\"}]</script>\n"
       "<script src=\"client.js\"></script>\n</body>\n</html>\n"},
      // Islands between a start and an end comment. (The script is as
      // short as it gets: scripts are shrunk on such pages too.)
      {"fresh.html",
       "<!DOCTYPE html>\n<html>\n<head>\n<title>Fresh</title>\n</head>\n<body>\n"
       "<!--frsh:island:Counter:0:--><div class=\"counter\"><button>Count: 3</button></div>"
       "<!--/frsh:island-->\n<script type=\"module\">import{boot}from\"/_fresh/js/client.js\";"
       "boot()</script>\n</body>\n</html>\n"},
  };
  return pages;
}

TEST(MoreFrameworkPages, KeepTheirMarkup) {
  testing::Site site;
  for (const auto& [name, page] : morePages()) site.file("Sites/Shop/" + name, page);
  const auto duplicate =
      testing::runOnOneAndEight(site, testing::runSettings(), RunFunction::Optimize).duplicate;
  for (const auto& [name, page] : morePages()) EXPECT_EQ(duplicate.at("Shop/" + name), page) << name;
}

TEST(MoreFrameworkPages, PlainPagesAreOptimizedAsBefore) {
  // A framework's sign in the page's text, a blank comment that stands
  // beside markup, not between two texts, as React writes it, and a root
  // rendered into whose only script tag stands in a comment: plain
  // pages, whose notes go and whose lines are joined.
  const std::map<std::string, std::string> pages = {
      {"releases.html",
       "<html><head><title>Releases</title></head><body>\n<ul>\n<li>Stabilize mangling "
       "(-Csymbol-mangling-version=v0)</li>\n</ul>\n<!-- a note -->\n</body></html>\n"},
      {"zlib_how.html",
       "<html><head><title>How</title></head><body>\n<pre><b>int x;\n</b></pre><!-- -->\n"
       "We now include\n<!-- a note -->\n</body></html>\n"},
      {"root.html",
       "<html><head><title>Root</title></head><body>\n<div id=\"root\"><ul>\n<li>a</li>\n</ul>"
       "</div>\n<!-- a note -->\n<!-- <script src=\"old.js\"></script> -->\n</body></html>\n"},
  };
  testing::Site site;
  for (const auto& [name, page] : pages) site.file("Sites/Shop/" + name, page);
  const auto duplicate =
      testing::runOnOneAndEight(site, testing::runSettings(), RunFunction::Optimize).duplicate;
  for (const auto& [name, page] : pages) {
    const std::string& copy = duplicate.at("Shop/" + name);
    EXPECT_EQ(copy.find("a note"), std::string::npos) << copy;
    EXPECT_EQ(copy.find("<ul>\n"), std::string::npos) << copy;
  }
}

TEST(MoreFrameworkPages, CommentsAServerOrALibraryReadsStay) {
  // Includes of either server's form, a cache server's comment and a
  // directive of a component library, with "#" comments asked for too.
  const std::string page =
      "<html><head><title>a</title></head><body>\n<!--#include virtual=\"/head.html\" -->\n"
      "<!--# include virtual=\"/foot.html\" -->\n<!--esi <esi:include src=\"/cart\"/> -->\n"
      "<!-- #include file=\"header.inc\" -->\n<!-- #include virtual=\"/footer.inc\" -->\n"
      "<!-- #BeginEditable \"body\" --><p>b</p><!-- #EndEditable -->\n<div ng-app=\"m\">\n<!-- directive: my-dir exp -->\n</div>\n<!--#BeginLibraryItem -->\n"
      "</body></html>\n";
  testing::Site site;
  site.file("Sites/Shop/a.html", page);
  Settings settings = testing::runSettings();
  settings.set("RemoveMacromediaComments", true);
  const std::string copy =
      testing::runOnOneAndEight(site, settings, RunFunction::Optimize).duplicate.at("Shop/a.html");
  for (const char* kept : {"<!--#include virtual=\"/head.html\" -->",
                           "<!--# include virtual=\"/foot.html\" -->",
                           "<!--esi <esi:include src=\"/cart\"/> -->", "<!-- directive: my-dir exp -->",
                           "<!-- #include file=\"header.inc\" -->",
                           "<!-- #include virtual=\"/footer.inc\" -->", "<p>b</p>"})
    EXPECT_NE(copy.find(kept), std::string::npos) << kept << "\n" << copy;
  for (const char* gone : {"BeginLibraryItem", "Editable"})
    EXPECT_EQ(copy.find(gone), std::string::npos) << gone << "\n" << copy;
}

TEST(MoreFrameworkPages, ACommentEndsWhereTheBrowserEndsIt) {
  // "--!>" closes a comment as "-->" does: the text after it shows.
  testing::Site site;
  site.file("Sites/Shop/a.html", "<p>one <!-- a --!> visible two <!-- b --> three</p>\n");
  const auto duplicate =
      testing::runOnOneAndEight(site, testing::runSettings(), RunFunction::Optimize).duplicate;
  EXPECT_NE(duplicate.at("Shop/a.html").find("visible two"), std::string::npos)
      << duplicate.at("Shop/a.html");
}

TEST(MoreFrameworkPages, WhiteSpaceKeptByStyleRulesWithoutAClass) {
  // The page's own style sheet keeps the white space of an element by its
  // id, by its element name after a class, and by a sheet linked from the
  // site's root.
  testing::Site site;
  site.file("Sites/Shop/site.css", ".rootpre { white-space: pre; }\n");
  site.file("Sites/Shop/a.html",
            "<html><head><title>a</title><link rel=\"stylesheet\" href=\"/site.css\">\n<style>\n"
            "#log { white-space: pre }\n.markdown-body code { white-space: break-spaces }\n"
            "</style></head><body class=\"markdown-body\">\n<div id=\"log\">line one\n   indented"
            "    line</div>\n<p>Align <code>name    value</code></p>\n<div class=\"rootpre\">"
            "root   relative</div>\n</body></html>\n");
  const auto duplicate =
      testing::runOnOneAndEight(site, testing::runSettings(), RunFunction::Optimize).duplicate;
  const std::string& copy = duplicate.at("Shop/a.html");
  for (const char* kept : {"line one\n   indented    line", "name    value", "root   relative"})
    EXPECT_NE(copy.find(kept), std::string::npos) << kept << "\n" << copy;
}

TEST(MoreFrameworkPages, LineBreaksBesideBoxesTheStylesMakeInlineShow) {
  // A breadcrumb of list items, a row of cards, a list shown in a line:
  // the line breaks between them show as blanks. The same elements
  // without such rules lose theirs.
  testing::Site site;
  // The rule comes in through a chain of imports, one of them a circle.
  site.file("Sites/Shop/_static/theme.css", "@import url(\"default.css\");\nbody { margin: 0 }\n");
  site.file("Sites/Shop/_static/default.css", "@import 'basic.css';\n@import url( theme.css );\n");
  site.file("Sites/Shop/_static/basic.css", "div.related li { display: inline }\n");
  site.file("Sites/Shop/a.html",
            "<html><head><title>a</title><link rel=\"stylesheet\" href=\"_static/theme.css?2022.1\">\n"
            "<style>\n.card { display: inline-block; width: 200px }\nul.inl li{display:inline}\n"
            "</style></head><body>\n<div class=\"related\">\n<ul>\n<li><a href=\"i.html\">Library"
            "</a> &#187;</li>\n<li>Built-in Functions</li>\n</ul>\n</div>\n<div class=\"grid\">\n"
            "<div class=\"card\">One</div>\n<div class=\"card\">Two</div>\n</div>\n"
            "<p>x</p>\n<p>y</p>\n</body></html>\n");
  site.file("Sites/Shop/b.html",
            "<html><head><title>b</title></head><body>\n<ul class=\"inl\">\n<li>A</li>\n"
            "<li>B</li>\n</ul>\n<div style=\"display: inline-block\">C</div>\n<div style=\"display:"
            "inline-block\">D</div>\n<div>E</div>\n"
            "</body></html>\n");
  const auto duplicate =
      testing::runOnOneAndEight(site, testing::runSettings(), RunFunction::Optimize).duplicate;
  const std::string& a = duplicate.at("Shop/a.html");
  for (const char* shown : {"&#187;</li>\n<li>Built-in", "One</div>\n<div class=\"card\">Two"})
    EXPECT_NE(a.find(shown), std::string::npos) << shown << "\n" << a;
  EXPECT_NE(a.find("<p>x</p><p>y</p>"), std::string::npos) << a;
  const std::string& b = duplicate.at("Shop/b.html");
  EXPECT_NE(b.find("<li>A</li><li>B</li>"), std::string::npos) << b;
  EXPECT_NE(b.find("C</div>\n<div style"), std::string::npos) << b;
  // Beside a block a line break shows nothing, and goes.
  EXPECT_NE(b.find("D</div><div>E"), std::string::npos) << b;
}

TEST(MoreFrameworkPages, WhiteSpaceThatBringsBackALinkLeftOpenStays) {
  // A class hierarchy whose link its list item's end closes, a term whose
  // link a "<" of text keeps open: the browser opens the link again at the
  // next white space, inside the list and the definition after it, so that
  // white space stays (with the line ends the page was written with) until
  // a new link ends the old one. All returns and all the other options on.
  testing::Site site;
  site.file("Sites/Shop/hierarchy.html",
            "<html><head><title>h</title></head><body>\r\n<ul class=\"type root\">\r\n"
            "<li class=\"type\"><a data-link=\"t.html\" href=\"javascript:void(0)\"><code>Type"
            "</code></li><ul class=\"type\">\r\n<li class=\"type\"><a href=\"n.html\"><code>Node"
            "</code></a>\r\n</li>\r\n</ul></li></ul>\r\n<p>after</p>\r\n</body></html>\r\n");
  site.file("Sites/Shop/base.html",
            "<html><head><title>b</title></head><body>\n<dl class=\"rdoc-list\"><dt><a href="
            "\"Object.html\">args<Array</a>&gt;\n<dd>\n<p>An array.</p>\n</dd></dl>\n"
            "<p><a href=\"n.html\">next</a></p>\n<p>end</p>\n</body></html>\n");
  Settings settings = testing::runSettings();
  for (const char* on : {"RemoveReturns", "AllReturns", "RemoveSpace", "RemoveOptionalEndTags",
                         "AllTabs", "RemoveQuotes", "RemoveCommentsHTML"})
    settings.set(on, true);
  const auto duplicate = testing::runOnOneAndEight(site, settings, RunFunction::Optimize).duplicate;
  const std::string& h = duplicate.at("Shop/hierarchy.html");
  EXPECT_NE(h.find("<ul class=\"type\">\r\n<li"), std::string::npos) << h;
  EXPECT_NE(h.find("</code></a></li></ul>"), std::string::npos) << h;
  const std::string& b = duplicate.at("Shop/base.html");
  for (const char* kept : {"&gt;\n<dd>\n<p>", "</p>\n</dd></dl>\n<p>"})
    EXPECT_NE(b.find(kept), std::string::npos) << kept << "\n" << b;
  EXPECT_NE(b.find("next</a></p><p>end"), std::string::npos) << b;
}

TEST(MoreFrameworkPages, SheetsAreFoundAsTheBrowserFindsThem) {
  // A name with a blank written as "%20", a page below a base element that
  // leads to the top, and ten sheets that each import the other nine (a
  // run that read them once for each path through them never ended).
  testing::Site site;
  site.file("Sites/Shop/my sheet.css", ".row div { display: inline-block }\n");
  site.file("Sites/Shop/css/site.css", "@import 'r0.css';\n");
  for (int i = 0; i < 10; ++i) {
    std::string css = i == 9 ? ".crumb { display: inline }\n" : "";
    for (int j = 0; j < 10; ++j)
      if (j != i) css += "@import 'r" + std::to_string(j) + ".css';\n";
    site.file("Sites/Shop/css/r" + std::to_string(i) + ".css", css);
  }
  site.file("Sites/Shop/a.html",
            "<html><head><title>a</title><link rel=\"stylesheet\" href=\"my%20sheet.css\">"
            "</head><body>\n<div class=\"row\"><div>A</div>\n<div>B</div></div>\n</body></html>\n");
  site.file("Sites/Shop/docs/b.html",
            "<html><head><title>b</title><base href=\"/\"><link rel=\"stylesheet\" "
            "href=\"css/site.css\"></head><body>\n<div class=\"crumb\">C</div>\n<div class=\"crumb\">"
            "D</div>\n</body></html>\n");
  const auto duplicate =
      testing::runOnOneAndEight(site, testing::runSettings(), RunFunction::Optimize).duplicate;
  const std::string& a = duplicate.at("Shop/a.html");
  EXPECT_NE(a.find("A</div>\n<div>B"), std::string::npos) << a;
  const std::string& b = duplicate.at("Shop/docs/b.html");
  EXPECT_NE(b.find("C</div>\n<div class=\"crumb\">D"), std::string::npos) << b;
}

TEST(MoreFrameworkPages, ElementsThatShowTheirWhiteSpaceByNameKeepIt) {
  // Blank lines and runs of blanks, as in <pre>, however the page's own
  // lines are joined.
  const std::string page =
      "<html><head><title>a</title></head><body>\n<p>a</p>\n\n<xmp>one\n\n\n  two</xmp>\n"
      "<listing>three\n\n\tfour</listing>\n<p>b</p>\n\n<plaintext>five\n\n\n  six\n";
  testing::Site site;
  site.file("Sites/Shop/a.html", page);
  const std::string copy = testing::runOnOneAndEight(site, testing::runSettings(),
                                                     RunFunction::Optimize)
                               .duplicate.at("Shop/a.html");
  for (const char* kept : {"<xmp>one\n\n\n  two</xmp>", "<listing>three\n\n\tfour</listing>",
                           "<plaintext>five\n\n\n  six\n"})
    EXPECT_NE(copy.find(kept), std::string::npos) << kept << "\n" << copy;
  EXPECT_LT(copy.size(), page.size());
}

}  // namespace
}  // namespace trimora
