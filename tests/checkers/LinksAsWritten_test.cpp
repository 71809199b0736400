// Links that name their place plainly, run through the real link check with
// one and with eight workers: places named by two numbers ("2019-2020"),
// an API reference's links into a module that is not there (the same file
// name lying elsewhere, the anchor written with %XX escapes), a site
// generator's page in a folder whose path holds "inc", and links inside the
// comments that a page keeps. Every broken link has its row, no working one
// does, and the rows are the same whatever the number of workers.

#include <gtest/gtest.h>

#include <string>

#include "checkers/WholeRun.h"

namespace trimora {
namespace {

using Found = testing::PageReports;

std::string a(const std::string& link) { return testing::linkTo(link); }
using testing::brokenLink;

struct Docs {
  testing::Site site{"Docs"};
  void page(const std::string& rel, const std::string& text) { site.file("Docs/" + rel, text); }

  testing::WholeRunResult check() {
    Settings s = testing::runSettings();
    s.set("DecodeHexPairs", true);
    return testing::runOnOneAndEight(site, s, RunFunction::CheckLinks);
  }
};

TEST(LinksAsWritten, PlacesNamedByTwoNumbersAreThosePlaces) {
  Docs d;
  d.page("years.html", "<h2 id=\"2019-2020\">2019/20</h2><p id=\"7\">\n" + a("#2019-2020") +
                           a("other.html#1-2") + a("other.html#3-4") + a("#2020-2021") + a("#7-7"));
  d.page("other.html", "<a name=\"1-2\"></a><span id=\"3\">");
  EXPECT_EQ(testing::pageReports(d.check(), "Docs"),
            (Found{{"years.html", brokenLink("other.html#3-4")}, {"years.html", brokenLink("#2020-2021")}}));
}

// A module of the reference is not installed; a class of another module
// bears the same file name. Each link into the missing module is reported
// where it stands, its anchor's escapes decoded, and an anchor of a page
// that is there is looked up in it.
TEST(LinksAsWritten, LinksIntoAMissingModuleAreReportedWhateverTheirAnchor) {
  Docs d;
  const std::string missing = "../../java.xml/org/xml/sax/ContentHandler.html";
  const std::string anchor = "#ignorableWhitespace(char%5B%5D,int,int)";
  d.page("java.base/java/net/ContentHandler.html",
         "<section id=\"getContent(java.net.URLConnection,java.lang.Class[])\">");
  d.page("java.base/org/a/Both.html", a(missing) + a(missing + anchor));
  d.page("java.base/org/b/Alone.html", a(missing + anchor));
  d.page("java.base/java/io/Uses.html",
         a("../net/ContentHandler.html#getContent(java.net.URLConnection,java.lang.Class%5B%5D)") +
             a("../net/ContentHandler.html#getContent(java.lang.Object%5B%5D)"));
  const std::string decoded = missing + "#ignorableWhitespace(char[],int,int)";
  EXPECT_EQ(testing::pageReports(d.check(), "Docs"),
            (Found{{"java.base/org/a/Both.html", brokenLink(missing)},
                   {"java.base/org/a/Both.html", brokenLink(decoded)},
                   {"java.base/org/b/Alone.html", brokenLink(decoded)},
                   {"java.base/java/io/Uses.html",
                    brokenLink("../net/ContentHandler.html#getContent(java.lang.Object[])")}}));
}

// A generator's page whose folder path holds "inc" ("...-includes-...",
// "Princeton") links as every other page does; only a page in a folder of
// included parts ("includes", "_inc") has its relative links that lead
// nowhere from its own folder looked for by name, and even there a link
// from the site's root, or to a folder with its index page, resolves as
// written.
TEST(LinksAsWritten, APageInAnIncFolderLinksAsWritten) {
  Docs d;
  const std::string links = a("/blog") + a("/blog/") + a("/docs/intro") + a("../other/") +
                            a("/docs/intro/#install") + a("/missing-page") +
                            a("../other/index.html") + a("menu.html") + a("nowhere.html");
  d.page("blog/index.html", "<p>blog</p>");
  d.page("docs/intro/index.html", "<h2 id=\"install\">Install</h2>");
  d.page("docs/rclone/other/index.html", "<p>other</p>");
  d.page("docs/rclone/parts/menu.html", "<p>menu</p>");
  d.page("docs/rclone/filtering-includes-and-excludes/index.html", links);
  d.page("docs/rclone/_includes/footer.html", links);
  d.page("Princeton/index.html", a("menu.html") + a("nowhere.html"));
  const std::string plain = "docs/rclone/filtering-includes-and-excludes/index.html";
  EXPECT_EQ(testing::pageReports(d.check(), "Docs"),
            (Found{{plain, brokenLink("/missing-page")},
                   {plain, brokenLink("menu.html")},
                   {plain, brokenLink("nowhere.html")},
                   {"docs/rclone/_includes/footer.html", brokenLink("/missing-page")},
                   {"docs/rclone/_includes/footer.html", brokenLink("nowhere.html")},
                   {"Princeton/index.html", brokenLink("menu.html")},
                   {"Princeton/index.html", brokenLink("nowhere.html")}}));
}

// The comments that a page keeps (a copyright note, a conditional comment,
// one right after text) are read like its markup; those that go before the
// links are read hide theirs.
TEST(LinksAsWritten, LinksInCommentsThatStayAreChecked) {
  Docs d;
  d.page("index.html",
         "<html><body>\n<!-- Copyright <a href=\"copy-missing.html\">Shop</a> -->\n"
         "<!--[if lt IE 9]><script src=\"html5shiv.js\"></script><![endif]-->\n"
         "<p>Sale<!-- <img src=\"sale.png\"> --></p>\n"
         "<!-- <a href=\"old-menu.html\">gone with the comment</a> -->\n"
         "<!-- Copyright <a href=\"index.html\">here</a> -->\n</body></html>\n");
  EXPECT_EQ(testing::pageReports(d.check(), "Docs"),
            (Found{{"index.html", brokenLink("copy-missing.html")},
                   {"index.html", brokenLink("html5shiv.js", "src")},
                   {"index.html", brokenLink("sale.png", "src")}}));
}

}  // namespace
}  // namespace trimora
