// Where a page's links lead as a browser follows them: from the place its
// base element names, into a folder's index page, to the top of a page or
// to no element at all; and what the check of one page does when a link
// cannot be checked, when a page is hostile, or when Stop comes.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "checkers/links/CheckLinksModule.h"
#include "checkers/links/LinkTestSupport.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "support/CpuTime.h"
#include "support/ScopedEnv.h"
#include "support/Slowdown.h"
#include "support/TestHttpServer.h"

namespace trimora::links {
namespace {

using testing::linkSettings;
using testing::ScratchSite;
using Rows = std::vector<std::string>;

std::string a(const std::string& link) { return "<a href=\"" + link + "\">x</a>\n"; }
std::string img(const std::string& link) { return "<img src=\"" + link + "\">\n"; }
std::string row(const std::string& link, const std::string& attribute = "href") {
  return " Found 1 broken link:   " + attribute + "=\"" + link + "\"";
}

struct BaseSite : ScratchSite {
  BaseSite() {
    file("index.html", "<h1 id=\"home\">");
    file("lib/index.html", "<h1 id=\"intro\">");
    file("lib/x.html", "<h2 id=\"sec\">");
    file("lib/pic.png", "png");
    file("a/b/q.html", "q");
  }
};

Rows sorted(Rows rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The first base element of the markup decides where the page's relative
// links lead; its own link, and links from the root, lead as written.
TEST(WhereLinksLead, TheBaseElementDecidesWhereRelativeLinksLead) {
  // The page bears the places #intro and #sec itself: with a base
  // elsewhere, they are those of the place the base names.
  const std::string body = "<p id=\"intro\"><p id=\"sec\">" + a("x.html") + img("pic.png") +
                           a("q.html") + a("#intro") + a("#sec") + a("?page=2") +
                           a("/index.html#home") + a("x.html#sec");
  const Rows fromThePage = {row("x.html"), row("x.html#sec"), row("pic.png", "src")};
  const struct {
    const char* head;
    Rows rows;
  } cases[] = {
      // From the folder a base names, however it names it.
      {"<base href=\"/lib/\">", {row("#sec"), row("q.html")}},
      {"<base href=\"../../lib/\">", {row("#sec"), row("q.html")}},
      {"<base href=\"/lib/./\">", {row("#sec"), row("q.html")}},
      // A base that names a page: "#x" is a place of that page.
      {"<base href=\"/lib/x.html\">", {row("#intro"), row("q.html")}},
      // A single-page application's: everything from the root.
      {"<base href=\"/\">",
       {row("#intro"), row("#sec"), row("q.html"), row("x.html"), row("x.html#sec"), row("pic.png", "src")}},
      // Only the first base with an href counts.
      {"<base target=\"_blank\"><base href=\"/lib/\"><base href=\"/\">", {row("#sec"), row("q.html")}},
      // A base in a comment or a script is none; nor is one that names no
      // place that can be looked up (empty, another scheme).
      {"<!-- Copyright <base href=\"/lib/\"> --><script>document.write('<base href=\"/lib/\">')</script>",
       fromThePage},
      {"<base href=\"\">", fromThePage},
      {"<base href=\"file:///srv/lib/\">", fromThePage},
      // The base's own link leads from the page; here it leads nowhere,
      // and so do the links it resolves, "#x" and "?q" too.
      {"<base href=\"nowhere/\">",
       {row("nowhere/"), row("q.html"), row("x.html"), row("x.html#sec"), row("#intro"), row("#sec"),
        row("?page=2"), row("pic.png", "src")}},
  };
  for (const auto& c : cases) {
    BaseSite site;
    EXPECT_EQ(sorted(site.check("a/b/page.html", "<html><head>" + std::string(c.head) + "</head><body>" + body)),
              sorted(c.rows))
        << c.head;
  }
}

// A base of another site makes the page's relative links external links
// of it: asked as external links are, and only while they are checked;
// this computer's own server is asked directly, whatever proxy the
// environment names.
TEST(WhereLinksLead, ABaseOfAnotherSiteMakesTheLinksExternal) {
  trimora::testing::TestHttpServer server("/ok");
  trimora::testing::ScopedEnv proxy("http_proxy", trimora::testing::TestHttpServer::closedHost());
  trimora::testing::ScopedEnv noProxy("no_proxy", "");
  trimora::testing::ScopedEnv noProxyCaps("NO_PROXY", "");
  BaseSite site;
  const std::string page = "<base href=\"" + server.url("/") + "\">" + a("ok") + a("missing") +
                           a("/index.html") + a("#home") + img("lib/pic.png");
  EXPECT_EQ(site.check("index.html", page), Rows{});
  EXPECT_EQ(site.counters.externalLinks, 0u);
  Settings external = linkSettings();
  external.set("ExternalLinkChecking", true);
  EXPECT_EQ(sorted(site.check("index.html", page, external)),
            sorted({row(server.url("/missing")), row(server.url("/index.html")),
                    row(server.url("/lib/pic.png"), "src")}));
}

TEST(WhereLinksLead, BaseElementsAndTheLinksTheyResolve) {
  const struct {
    const char* href;
    const char* folder;
    const char* document;
    const char* url;  // for a base of another site
  } bases[] = {
      {"/lib/", "lib/", "lib", nullptr},
      {"lib/", "a/b/lib/", "a/b/lib", nullptr},
      {"../x.html?v=2#top", "a/", "a/x.html", nullptr},
      {"/", "", "", nullptr},
      {"..", "a/", "a", nullptr},
      {"/../../lib/", "lib/", "lib", nullptr},  // from the root a ".." stays there
      {"/caf%C3%A9/", "caf\xC3\xA9/", "caf\xC3\xA9", nullptr},
      {"https://example.com/docs/", "", "", "https://example.com/docs/"},
      {"//cdn.example.com/", "", "", "http://cdn.example.com/"},
  };
  for (const auto& b : bases) {
    const auto base = linkBase(b.href, "a/b/", "a/b/page.html");
    ASSERT_TRUE(base) << b.href;
    EXPECT_EQ(base->url.value_or(""), b.url ? b.url : "") << b.href;
    if (b.url) continue;
    EXPECT_EQ(base->folder, b.folder) << b.href;
    EXPECT_EQ(base->document, b.document) << b.href;
  }
  for (const char* none : {"", "?x", "#top", "mailto:a@b.c", "file:///x/", "../../../up/",
                           "<?php echo $base ?>/", "{{ site.baseurl }}/", "http://<%= host %>/", "$BASE/"})
    EXPECT_FALSE(linkBase(none, "a/b/", "a/b/page.html")) << none;

  const struct {
    const char* link;
    const char* url;
  } links[] = {
      {"x.html", "https://ex.com/docs/x.html"},
      {"../x.html", "https://ex.com/x.html"},
      {"../../../x.html", "https://ex.com/x.html"},
      {"/x.html?q=1#a", "https://ex.com/x.html?q=1#a"},
      {"#top", "https://ex.com/docs/page.html?v=1#top"},
      {"?v=2", "https://ex.com/docs/page.html?v=2"},
      {"./", "https://ex.com/docs/"},
      {"sub/./a/../b.html", "https://ex.com/docs/sub/b.html"},
      {"..", "https://ex.com/"},
  };
  for (const auto& l : links)
    EXPECT_EQ(resolveAgainst("https://ex.com/docs/page.html?v=1#frag", l.link), l.url) << l.link;
  EXPECT_EQ(resolveAgainst("https://ex.com", "x.html"), "https://ex.com/x.html");
}

// A fragment names an element only in a page; one that names a page of a
// PDF, a time of a video or a text to be shown, "top" and the empty one
// are never missing.
TEST(WhereLinksLead, FragmentsThatNameNoElementAreNeverMissing) {
  ScratchSite site;
  site.file("doc.pdf", "%PDF-1.4");
  site.file("clip.mp4", "....");
  site.file("notes.txt", "line1");
  site.file("s.svg", "<svg><symbol id=\"icon\"/></svg>");
  site.file("other.html", "<p>no names</p>");
  site.file("README", "\xEF\xBB\xBF\n<h1 id=\"use\">Use</h1>");  // a page without an extension
  site.file("LICENSE", "1. Terms");
  const std::string page =
      a("doc.pdf#page=3") + a("clip.mp4#t=10,20") + a("notes.txt#:~:text=line1") +
      a("#:~:text=hello") + a("other.html#top") + a("other.html#TOP") + a("other.html#") +
      a("other.html#:~:text=no%20names") + a("s.svg#icon") + a("README#use") + a("LICENSE#L10") +
      // Missing: the name before a text directive, and names no element bears.
      a("other.html#gone:~:text=a") + a("s.svg#gone") + a("README#install") + a("#gone:~:text=a");
  EXPECT_EQ(sorted(site.check("index.html", page)),
            sorted({row("#gone:~:text=a"), row("README#install"), row("other.html#gone:~:text=a"),
                    row("s.svg#gone")}));
}

// A link to a folder leads to its index page, where its anchor is looked
// for; a folder without one gives no verdict on it.
TEST(WhereLinksLead, AFolderLinksAnchorIsLookedForInItsIndexPage) {
  ScratchSite site;
  site.file("docs/index.html", "<a id=\"intro\">i</a>");
  site.file("asp/default.aspx", "<h2 id=\"menu\">");
  site.file("bare/notes.html", "<h2 id=\"x\">");
  site.file("index.html", "<h1 id=\"home\">");
  const std::string page = a("docs/#intro") + a("docs/#missing") + a("docs#missing") + a("/#home") +
                           a("/#away") + a("asp/#menu") + a("asp/#none") + a("bare/#x") + a("Docs/#intro");
  EXPECT_EQ(sorted(site.check("p.html", page)),
            sorted({row("/#away"), row("Docs/#intro"), row("asp/#none"), row("docs#missing"),
                    row("docs/#missing")}));
  Settings anyCase = linkSettings();
  anyCase.set("LinkCheckingCase", false);
  EXPECT_EQ(site.check("p.html", a("Docs/#intro") + a("DOCS/#gone"), anyCase), Rows{row("DOCS/#gone")});
}

// A "%" that is not read hides only what holds it: a path without one is
// looked up, and only an anchor with one is passed by (and counted).
TEST(WhereLinksLead, AnEscapedAnchorHidesNoMissingFile) {
  const std::string page = a("gone3.html#a%20b") + a("gone2.html#50%off") + a("there.html#a%20b") +
                           a("there.html#50%off") + a("query.php?q=a%20b") + a("page.php?q=a%20b") +
                           a("sub%2Fgone.html");
  const struct {
    bool decoding;
    Rows rows;
    std::size_t escaped, undecoded;
  } cases[] = {
      {false, {row("gone2.html#50%off"), row("gone3.html#a%20b"), row("query.php?q=a%20b")}, 2, 1},
      // Read, "%20" is a blank and "%2F" a "/"; "%of" is no escape.
      {true, {row("gone2.html#50%off"), row("gone3.html#a b"), row("query.php?q=a b"), row("sub/gone.html")}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decoding ? "decoding" : "not decoding");
    ScratchSite site;
    site.file("there.html", "<h2 id=\"a b\">");
    site.file("page.php", "<?php ?>");
    Settings s = linkSettings();
    s.set("DecodeHexPairs", c.decoding);
    EXPECT_EQ(sorted(site.check("index.html", page, s)), sorted(c.rows));
    EXPECT_EQ(site.counters.escapedLinks, c.escaped);
    EXPECT_EQ(site.counters.undecodedLinks, c.undecoded);
  }
}

// From the root a ".." stays at the root, as a browser takes it.
TEST(WhereLinksLead, LinksFromTheRootNeverClimbAboveIt) {
  ScratchSite site;
  site.file("x.html", "x");
  EXPECT_EQ(site.check("a/p.html", a("/../x.html") + a("/a/../../x.html") + a("/../../y.html") + a("../../x.html")),
            (Rows{row("../../x.html"), row("/../../y.html")}));
}

// With letter case ignored, a folder's names are read once for all the
// lookups of the run, which then ask them side by side: an exact name
// first, else one in another case.
TEST(WhereLinksLead, AFoldersNamesAreReadOnceForEveryLookupInAnyCase) {
  ScratchSite site;
  for (int i = 0; i < 500; ++i) site.file("big/f" + std::to_string(i) + ".html", "");
  site.file("big/Same.html", "upper");
  site.file("big/same.html", "lower");
  const std::string big = site.root + "/big/";
  auto reads = std::make_shared<std::atomic<int>>(0);
  platform::setListingFault([big, reads](const std::string& folder) {
    if (folder == big) ++*reads;
    return 0;
  });
  struct Reset {
    ~Reset() { platform::setListingFault({}); }
  } reset;
  auto names = std::make_shared<const FolderNames>();
  std::vector<std::thread> threads;
  std::atomic<int> wrong = 0;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      DiskLookup lookup(site.root, names);
      for (int i = 0; i < 500; ++i) {
        const bool there = i % 2 == 0;
        const std::string name = there ? "big/F" + std::to_string(i) + ".HTML" : "big/gone" + std::to_string(t * 500 + i);
        if ((lookup.find(name, true).kind == DiskLookup::Kind::File) != there) ++wrong;
      }
      if (platform::baseName(lookup.find("big/SAME.html", true).path) != "Same.html") ++wrong;
      if (platform::baseName(lookup.find("big/same.html", true).path) != "same.html") ++wrong;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(*reads, 1);
}

// A link whose check fails (here a folder listing that throws, as one out
// of memory does) has a row that says so, and the page's other links are
// checked as ever.
TEST(WhereLinksLead, ALinkWhoseCheckFailsHasARow) {
  ScratchSite site;
  site.file("sub/there.html", "t");
  // The walk of the site reads the folder first; the lookup then fails.
  const std::string sub = site.root + "/sub/";
  auto reads = std::make_shared<std::atomic<int>>(0);
  platform::setListingFault([sub, reads](const std::string& folder) -> int {
    if (folder == sub && ++*reads > 1) throw std::runtime_error("out of memory");
    return 0;
  });
  struct Reset {
    ~Reset() { platform::setListingFault({}); }
  } reset;
  Settings anyCase = linkSettings();
  anyCase.set("LinkCheckingCase", false);
  EXPECT_EQ(site.check("index.html", a("sub/Gone.html") + a("gone.html") + a("sub/there.html"), anyCase),
            (Rows{row("gone.html"), "Not handled: href=\"sub/Gone.html\" could not be checked (out of memory)"}));
  EXPECT_EQ(site.result.linksNotHandled, 1u);
  EXPECT_FALSE(site.result.unexpectedError);
}

// Every text pass over a page takes time in proportion to its length,
// whatever shape the page has: kept comments opened again and again,
// attributes without an end, links to names with blanks on a large page.
TEST(WhereLinksLead, HostilePagesTakeLinearTime) {
  auto repeat = [](const std::string& unit, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += unit;
    return s;
  };
  std::string names;
  for (int i = 0; i < 4000; ++i) names += "<a href=\"#a " + std::to_string(i) + "\">x</a>";
  const struct {
    const char* shape;
    std::string page;
  } pages[] = {
      {"kept comments opened again and again", "<html><body>" + repeat("<!--[", 1 << 20) + "-->"},
      {"comments with marks at their end", repeat("<!--[<!-- a ", 1 << 20) + "Copyright # { -->"},
      {"name= without an end", a("#q") + repeat("name=", 1 << 20)},
      {"name= ended once", a("#q") + repeat("name=&", 1 << 20) + ">"},
      {"quoted names opened again and again", a("#q") + repeat("id='", 1 << 20) + "'"},
      {"links to names with blanks", names + repeat("x", 1 << 20) + "<p id=\"a 7\">"},
  };
  for (const auto& p : pages) {
    ScratchSite site;
    const double seconds = trimora::testing::cpuSecondsOf([&] { site.check("p.html", p.page); });
    EXPECT_LT(seconds, 1.0 * trimora::testing::kSlowdown) << p.shape;
    EXPECT_FALSE(site.result.unexpectedError) << p.shape;
  }
}

// Stop ends the check of a page between two links: a page of many links
// stops at once, with the rows found so far.
TEST(WhereLinksLead, StopEndsAPageBetweenTwoLinks) {
  ScratchSite site;
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(site.check("p.html", a("gone.html") + a("gone2.html"), linkSettings(), stop.get_token()), Rows{});
  EXPECT_EQ(site.counters.linksChecked, 0u);
  EXPECT_TRUE(site.result.checked);
}

}  // namespace
}  // namespace trimora::links
