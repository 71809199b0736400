// Sites as today's bundling generators write them, run through the real
// processing run with one and with eight workers: bundles and pages of one
// line that end without a line end, and pages a component framework
// rendered on the server for its script to take over in the browser.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "checkers/WholeRun.h"

namespace trimora {
namespace {

// The defaults, and every option that takes something away on as well.
std::vector<Settings> defaultAndRemovingAll() {
  Settings all = testing::runSettings();
  all.set("RemoveMacromediaComments", true);
  all.set("RemoveCSScomments", true);
  return {testing::runSettings(), all};
}

bool endsWithLineEnd(const std::string& s) {
  return !s.empty() && (s.back() == '\n' || s.back() == '\r');
}

std::size_t loneReturns(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n')) ++n;
  return n;
}

TEST(BundledSites, CopiesGainNoLineEndAtTheirEndAndNoLoneReturn) {
  const std::map<std::string, std::string> files = {
      {"assets/js/main.js",
       "\"use strict\";(self.webpackChunk=self.webpackChunk||[]).push([[1],{5:(e,t,n)=>{n.d(t,"
       "{A:()=>r})}}]);"},
      {"assets/js/runtime.js", "(()=>{var e={},r={};function t(o){var n=r[o];return n}})()}"},
      {"assets/js/chunk.js",
       "/*! For license information please see chunk.js.LICENSE.txt */\n"
       "(self.c=self.c||[]).push([[2],{7:e=>{e.exports={}}}]);\nfunction g(){return 1}"},
      {"assets/js/mapped.js", "f();\n//# sourceMappingURL=mapped.js.map"},
      {"assets/js/windows.js", "a();\r\nfunction f(){}"},
      {"assets/js/ends.js", "a();\nb()}\n"},
      {"assets/css/styles.css", ":root{--a:1}.b{c:d} /* last */"},
      // A page of one line: the line breaks the steps put in between two
      // meta tags and before an object are those of this system.
      {"index.html",
       "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"x\" content=\"y\"></head>"
       "<body><p>a</p><object data=\"m.swf\"><param name=\"q\" value=\"r\"></object></body></html>"},
  };
  testing::Site site;
  for (const auto& [rel, text] : files) site.file("Sites/Shop/" + rel, text);
  for (const Settings& s : defaultAndRemovingAll()) {
    // Eight workers write what one writes.
    const auto duplicate = testing::runOnOneAndEight(site, s, RunFunction::Optimize).duplicate;
    for (const auto& [rel, text] : files) {
      const std::string& copy = duplicate.at("Shop/" + rel);
      if (rel != "index.html") EXPECT_LE(copy.size(), text.size()) << rel << "\n" << copy;
      EXPECT_EQ(endsWithLineEnd(copy), endsWithLineEnd(text)) << rel << "\n" << copy;
      EXPECT_EQ(loneReturns(copy), 0u) << rel << "\n" << copy;
    }
    // What the steps did still happened, with line feeds.
    EXPECT_NE(duplicate.at("Shop/index.html").find("\n<meta name=\"x\""), std::string::npos)
        << duplicate.at("Shop/index.html");
    EXPECT_EQ(duplicate.at("Shop/assets/js/mapped.js"), "f();");
  }
}

// Pages as the frameworks render them on the server (cut down from their
// real output). Their scripts walk every comment and every text node the
// server wrote, white space between two elements too: the copy keeps the
// markup byte for byte.
const std::map<std::string, std::string>& frameworkPages() {
  static const std::map<std::string, std::string> pages = {
      {"vue.html",
       "<!DOCTYPE html>\n<html lang=\"en-US\">\n  <head>\n    <title>Trial</title>\n  </head>\n"
       "  <body>\n    <div id=\"app\"><!--[--><!--[--><div class=\"Layout\" data-v-5d98c3a5>"
       "<!--[--><!--]--><!--[--><span tabindex=\"-1\" data-v-0b0ada53></span> "
       "<a href=\"#VPContent\" class=\"VPSkipLink\" data-v-0b0ada53> Skip to content </a>"
       "<!--]--><!----><header class=\"VPNav\"><!--v-if--></header><!--teleport start-->"
       "<!--teleport end--><p>\n  a  b\n</p></div><!--]--><!--]--></div>\n  </body>\n</html>\n"},
      {"react.html",
       "<!doctype html>\n<html lang=\"en\"><head><title>Docs</title></head><body>\n"
       "<div id=\"__docusaurus\"><div role=\"region\" aria-label=\"Skip\"><a href=\"#main\">"
       "Skip</a></div><article><header><h1>Page</h1></header>\n<p>Count: <!-- -->5<!-- --> "
       "times</p>\n<ul>\n<li>one</li>\n<li>two</li>\n</ul><!--$--><div>later</div><!--/$-->"
       "<!--$?--><template id=\"B:0\"></template><!--/$--><p></p><b></b></article></div>\n"
       "</body>\n</html>"},
      {"svelte.html",
       "<!doctype html>\n<html lang=\"en\">\n\t<head>\n\t\t<meta charset=\"utf-8\" />\n"
       "\t\t<!--1uha8ag--><!----><title>Home</title>\n\t</head>\n"
       "\t<body data-sveltekit-preload-data=\"hover\">\n\t\t<div style=\"display: contents\">"
       "<!--[--><!--[0--><!--[--><nav><a href=\"/\">Home</a> <a href=\"/about\">About</a></nav> "
       "<main><!--[--><h1>Welcome</h1> <p>Visit</p> <!--[-1--><p>not yet</p><!--]--><!--]-->"
       "<!----></main><!--]--><!--]--> <!--[-1--><!--]--><!--]-->\n\t\t\t\n\t\t</div>\n"
       "\t</body>\n</html>\n"},
      {"astro.html",
       "<!DOCTYPE html><html lang=\"en\"> <head><title>Astro</title></head> <body> "
       "<!-- site navigation --> <nav><a href=\"/\">Home</a></nav> <main> "
       "<astro-island uid=\"1iqgqK\" component-url=\"/_astro/Counter.js\" ssr=\"\" "
       "client=\"load\"><div class=\"react-counter\"><button>React count: <!-- -->1</button>"
       "<span>a<!-- -->b</span></div><!--astro:end--></astro-island> </main> </body></html>"},
      {"solid.html",
       "<html><head><title>Solid</title></head><body><div data-hk=\"s00000\" class=\"box\">"
       "<button>Solid: <!--$-->0<!--/--></button><!--$--><p data-hk=\"s000010\">zero</p>"
       "<!--/--><!--$--><i data-hk=\"s000020\"><!--$-->p<!--/--> </i><!--/--></div><!--xs-->"
       "</body></html>"},
      {"lit.html",
       "<!doctype html>\n<html>\n<head>\n  <title>Lit</title>\n</head>\n<body>\n"
       "  <!--lit-part Yxaz/8/Mu9I=--><my-greeting  name=\"Reader\"><template "
       "shadowrootmode=\"open\"><!--lit-part u/oKfztrhNc=--><p>Hello, <!--lit-part-->Reader"
       "<!--/lit-part-->!</p>\n      <!--lit-node 2--><button >Count: <!--lit-part-->0"
       "<!--/lit-part--></button>\n      <!--lit-part--><!--/lit-part--></template>"
       "</my-greeting>\n  <!--/lit-part-->\n</body>\n</html>\n"},
      {"qwik.html",
       "<!DOCTYPE html><html lang=\"en-us\" q:render=\"static-ssr\" q:container=\"paused\">"
       "<!--qv q:id=0 q:key=tntn:Qb_0--><head q:head><title q:head>Qwik</title><!--/qv--></head>"
       "<body lang=\"en\"><!--qv q:key=ni_2--><h1>Hi</h1><button q:id=\"9\">Qwik count: "
       "<!--t=a-->0<!----></button><!--/qv--></body><!--/qv--></html>"},
  };
  return pages;
}

const std::string kKitPage =
    "<html><body data-sveltekit-preload-data=\"hover\">\n\t\t<div style=\"display: contents\">"
    "<!--[--><p>a</p> <p>b</p><!--]-->\n\t\t\t\n\t\t\t<script>\n\t\t\t\t{\n"
    "\t\t\t\t\tconst element = document.currentScript.parentElement;   // the root\n"
    "\t\t\t\t}\n\t\t\t</script>\n\t\t</div>\n\t</body>\n</html>\n";

TEST(BundledSites, PagesAFrameworkTakesOverKeepTheirMarkup) {
  testing::Site site;
  for (const auto& [name, page] : frameworkPages()) site.file("Sites/Shop/" + name, page);
  // A page no framework takes over is optimized as ever; only its comments
  // that hold no word, and those a script may read by name, stay.
  site.file("Sites/Shop/kit.html", kKitPage);
  site.file("Sites/Shop/plain.html",
            "<p>a</p>\n<!---->\n<!-- ======== -->\n<!-- a note -->\n<ul>\n  <li>x</li>\n</ul>\n"
            "<!--1uha8ag--> <!-- / -->\n");
  for (const Settings& s : defaultAndRemovingAll()) {
    const auto duplicate = testing::runOnOneAndEight(site, s, RunFunction::Optimize).duplicate;
    for (const auto& [name, page] : frameworkPages())
      EXPECT_EQ(duplicate.at("Shop/" + name), page) << name;
    EXPECT_EQ(duplicate.at("Shop/plain.html"),
              "<p>a</p><!---->\n<!-- ======== --><ul><li>x</li></ul><!--1uha8ag--> <!-- / -->\n");
    // The scripts of such a page are still shrunk, the markup around them not.
    const std::string& kit = duplicate.at("Shop/kit.html");
    EXPECT_LT(kit.size(), kKitPage.size()) << kit;
    EXPECT_TRUE(kit.starts_with(kKitPage.substr(0, kKitPage.find("<script>") + 8))) << kit;
    EXPECT_TRUE(kit.ends_with(kKitPage.substr(kKitPage.find("</script>")))) << kit;
  }
}

}  // namespace
}  // namespace trimora
