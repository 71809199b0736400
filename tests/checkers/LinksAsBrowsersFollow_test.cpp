// Links as a browser follows them, run through the real link check with one
// and with eight workers: a page's base element decides where its links
// lead (a single-page application's "/" among them), a fragment of a PDF, a
// video or a text and the top of a page name no element, a folder's
// anchor is that of its index page, an escape in an anchor hides no
// missing file, a path from the root stays in the web folder, and a link
// whose check fails has a row. A Stop ends the check of a huge page at
// once, and this computer's links never go through the environment's
// proxy.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "checkers/WholeRun.h"
#include "platform/FolderListing.h"
#include "processing/JobGuard.h"
#include "support/ScopedEnv.h"
#include "support/Slowdown.h"
#include "support/TestHttpServer.h"

namespace trimora {
namespace {

using namespace std::chrono_literals;
using Found = testing::PageReports;
using testing::brokenLink;

std::string a(const std::string& link) { return testing::linkTo(link); }
std::string script(const std::string& src) { return "<script src=\"" + src + "\"></script>\n"; }

struct Shop {
  testing::Site site;
  Settings settings = testing::runSettings();
  void page(const std::string& rel, const std::string& text) { site.file("Sites/Shop/" + rel, text); }
  Found check() {
    return testing::pageReports(testing::runOnOneAndEight(site, settings, RunFunction::CheckLinks), "Shop");
  }
};

TEST(LinksAsBrowsersFollow, ThePagesBaseDecidesWhereItsLinksLead) {
  Shop shop;
  // A single-page application's pages, made for each route: every one
  // says its files lie at the root.
  shop.page("main.js", "boot()");
  shop.page("styles.css", "p{}");
  shop.page("docs/intro/index.html", "<h2 id=\"start\">");
  shop.page("docs/guide/setup/index.html",
            "<html><head><base href=\"/\"><link rel=\"stylesheet\" href=\"styles.css\">" +
                script("main.js") + "</head><body>" + a("docs/intro/#start") + a("docs/intro/#end") +
                "<img src=\"assets/logo.svg\">" + a("#top") + "</body></html>");
  // A page whose base is a folder of the site, and one whose base is a
  // page: "#x" is a place of that page.
  shop.page("lib/index.html", "<h1 id=\"intro\">");
  shop.page("lib/x.html", "<h2 id=\"sec\">");
  shop.page("lib/pic.png", "png");
  shop.page("a/b/page.html", "<base href=\"/lib/\">" + a("x.html#sec") + "<img src=\"pic.png\">" +
                                 a("page.html") + a("#sec"));
  shop.page("a/c/page.html", "<base href=\"../../lib/x.html\">" + a("#sec") + a("#nowhere") + a("?v=2"));
  // A base that template code writes names no place before the server
  // has run: the links lead from the page.
  shop.page("tpl/here.html", "here");
  shop.page("tpl/page.html", "<base href=\"{{ site.base }}/\">" + a("here.html"));
  EXPECT_EQ(shop.check(),
            (Found{{"docs/guide/setup/index.html", brokenLink("docs/intro/#end")},
                   {"docs/guide/setup/index.html", brokenLink("assets/logo.svg", "src")},
                   {"a/b/page.html", brokenLink("page.html")},
                   {"a/b/page.html", brokenLink("#sec")},
                   {"a/c/page.html", brokenLink("#nowhere")}}));
}

// A page whose base is another site: its links are that site's, checked
// as external links; this computer's server is asked directly, whatever
// proxy the environment names.
TEST(LinksAsBrowsersFollow, ABaseOfAnotherSiteAsksThatSite) {
  testing::TestHttpServer server("/ok");
  testing::ScopedEnv proxy("http_proxy", testing::TestHttpServer::closedHost());
  testing::ScopedEnv noProxy("no_proxy", ""), noProxyCaps("NO_PROXY", "");
  Shop shop;
  shop.settings.set("ExternalLinkChecking", true);
  shop.page("index.html", "<base href=\"" + server.url("/") + "\">" + a("ok") + a("missing") + a("#top") +
                              a(server.url("/gone")) +
                              a("http://localhost:" + std::to_string(server.port()) + "/ok"));
  shop.page("here.html", a("index.html"));
  EXPECT_EQ(shop.check(), (Found{{"index.html", brokenLink(server.url("/missing"))},
                                 {"index.html", brokenLink(server.url("/gone"))}}));
}

TEST(LinksAsBrowsersFollow, FragmentsThatNameNoElementGiveNoRow) {
  Shop shop;
  shop.page("doc.pdf", "%PDF-1.4");
  shop.page("clip.mp4", "....");
  shop.page("notes.txt", "line1");
  shop.page("other.html", "<p>no names</p>");
  shop.page("index.html", a("doc.pdf#page=3") + a("clip.mp4#t=10,20") + a("notes.txt#:~:text=line1") +
                              a("#:~:text=hello") + a("other.html#top") + a("other.html#") +
                              a("other.html#Top") + a("other.html#gone") + a("#gone"));
  EXPECT_EQ(shop.check(), (Found{{"index.html", brokenLink("other.html#gone")},
                                 {"index.html", brokenLink("#gone")}}));
}

TEST(LinksAsBrowsersFollow, AFoldersAnchorIsThatOfItsIndexPage) {
  Shop shop;
  shop.page("docs/index.html", "<a id=\"intro\">i</a>");
  shop.page("index.html", a("docs/#intro") + a("docs/#missing") + a("/docs#missing"));
  EXPECT_EQ(shop.check(), (Found{{"index.html", brokenLink("docs/#missing")},
                                 {"index.html", brokenLink("/docs#missing")}}));
}

// A "%" that is not read hides no missing file; only an anchor holding one
// is passed by, and the last row counts it.
TEST(LinksAsBrowsersFollow, AnEscapeInTheAnchorHidesNoMissingFile) {
  Shop shop;
  shop.page("there.html", "<h2 id=\"a b\">");
  shop.page("index.html", a("gone3.html#a%20b") + a("gone2.html#50%off") + a("there.html#a%20b"));
  EXPECT_EQ(shop.check(),
            (Found{{"index.html", brokenLink("gone3.html#a%20b")},
                   {"index.html", brokenLink("gone2.html#50%off")},
                   {"- Not looked up: 1 link holding a %XX escape; \"Decode hexadecimal pairs prefixed with "
                    "%\" on looks up such links -",
                    ""}}));
  shop.settings.set("DecodeHexPairs", true);
  EXPECT_EQ(shop.check(),
            (Found{{"index.html", brokenLink("gone3.html#a b")},
                   {"index.html", brokenLink("gone2.html#50%off")}}));
}

TEST(LinksAsBrowsersFollow, APathFromTheRootStaysInTheWebFolder) {
  Shop shop;
  shop.page("x.html", "x");
  shop.page("a/p.html", a("/../x.html") + a("/a/../../x.html") + a("/../gone.html"));
  EXPECT_EQ(shop.check(), (Found{{"a/p.html", brokenLink("/../gone.html")}}));
}

// A link whose check fails (a folder listing that throws, as one out of
// memory does) has a row, and the run's end counts it.
TEST(LinksAsBrowsersFollow, ALinkThatCannotBeCheckedHasARow) {
  Shop shop;
  shop.page("real/a.html", "a");
  // A folder that the walk of the site never enters: a link to one.
  platform::makeDirectories(shop.site.web);
  ASSERT_EQ(::symlink("real", (shop.site.web + "linked").c_str()), 0);
  const std::string linked = shop.site.web + "linked/";
  platform::setListingFault([linked](const std::string& folder) -> int {
    if (folder == linked) throw std::runtime_error("out of memory");
    return 0;
  });
  struct Reset {
    ~Reset() { platform::setListingFault({}); }
  } reset;
  shop.settings.set("LinkCheckingCase", false);
  shop.page("index.html", a("linked/A.html") + a("gone.html") + a("real/A.html"));
  const auto run = testing::runOnOneAndEight(shop.site, shop.settings, RunFunction::CheckLinks);
  EXPECT_EQ(testing::pageReports(run, "Shop"),
            (Found{{"index.html", brokenLink("gone.html")},
                   {"index.html", "Not handled: href=\"linked/A.html\" could not be checked (out of memory)"},
                   {"- 1 item could not be handled: its row says why -", ""}}));
  EXPECT_EQ(run.failedItems, 1);
}

// Stop ends the check of a page of a hundred thousand links at once, with
// the rows found so far.
TEST(LinksAsBrowsersFollow, StopEndsTheCheckOfAHugePageAtOnce) {
  Shop shop;
  std::string page = "<html><body>";
  for (int i = 0; i < 300000; ++i) page += a("d" + std::to_string(i % 100) + "/gone" + std::to_string(i) + ".html");
  shop.page("index.html", page);
  testing::Recorder observer;
  ScriptedDialogs dialogs;
  testing::AnsweredConnection connection;
  links::LinkCheckCall linkCheck(&connection);
  JobGuard guard;
  trimora::Run run(shop.settings, testing::webFolderRun(shop.site, RunFunction::CheckLinks), observer,
                   dialogs, {nullptr, nullptr, &linkCheck});
  ASSERT_TRUE(run.start(guard));
  // Once the page's links are being checked.
  const auto checking = [&] {
    std::lock_guard lock(observer.m);
    return std::find(observer.statuses.begin(), observer.statuses.end(), "Checking for broken href links") !=
           observer.statuses.end();
  };
  for (int i = 0; i < 3000 && !checking(); ++i) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(100ms);
  const auto stopped = std::chrono::steady_clock::now();
  run.requestStop();
  run.join();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 1s * testing::kSlowdown);
  EXPECT_LT(linkCheck.counters().linksChecked, 300000u);
  ASSERT_FALSE(observer.column(0).empty());
  EXPECT_EQ(observer.column(0).back().rfind("- Aborted by user", 0), 0u) << observer.column(0).back();
}

}  // namespace
}  // namespace trimora
