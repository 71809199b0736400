// Manuals as documentation generators write them: anchors that hold ":"
// ("#NULL:CAPS", "#url:kbabel"), ids written with character references
// (id="c.&#64;alias"), template code ("{sitemap:loc}") and a link into a
// sibling manual that is not installed, directive anchors written with
// their brackets ("#<directory>"), and a manual's PHP page whose code
// holds "?>" in its strings and comments; a source listing's links to
// ranges of its lines, and a page that sends the browser on to where a
// name moved; a manual whose anchors and names hold "+" ("C++.html",
// "#label-A+Simple+Example") and whose pages are about "CGI". Run through the real
// link check with one and with eight workers: every broken link and anchor
// has its row, no working one does, and the rows are the same whatever the
// number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checkers/WholeRun.h"

namespace trimora {
namespace {

using Found = testing::PageReports;

std::string a(const std::string& link) { return testing::linkTo(link); }
std::string broken(const std::string& link, const std::string& attribute = "href") {
  return testing::brokenLink(link, attribute);
}

struct Manuals {
  testing::Site site{"Docs"};
  void page(const std::string& rel, const std::string& text) { site.file("Docs/" + rel, text); }

  Manuals() {
    page("gtk/GtkWindow.html", "<a name=\"GTK-WINDOW-TOPLEVEL:CAPS\"></a><h2 id=\"gtk-window-new\">");
    page("gtk/GtkWidget.html",
         "<h2 id=\"GtkWidget--name:CAPS\">name</h2>\n" + a("GtkWindow.html#GTK-WINDOW-TOPLEVEL:CAPS") +
             a("GtkWindow.html#GTK-WINDOW-POPUP:CAPS") + a("#GtkWidget--name:CAPS") +
             a("#GtkWidget--width:CAPS") + a("../glib/glib-Standard-Macros.html#NULL:CAPS") +
             a("mailto:gtk@example.org") + a("javascript:void(0)"));
    page("sphinx/domains.html", "<dt id=\"c.&#64;alias\">alias</dt>");
    page("sphinx/genindex.html", a("domains.html#c.@alias") + a("domains.html#c.@gone"));
    page("gettext/memo.html", "<a name=\"url:kbabel\"></a>");
    page("gettext/tutorial.html", a("memo.html#url:kbabel") + a("memo.html#url:lokalize") +
                                      a("{sitemap:loc}"));
    page("httpd/mod/core.html", "<h2><a name=\"directory\" id=\"directory\">&lt;Directory&gt;</a></h2>");
    page("httpd/howto/auth.html", "<img title=\"<-\" alt=\"<-\" src=\"../images/left.gif\">" +
                                      a("../mod/core.html#<directory>") +
                                      a("../mod/core.html#directory"));
    // A source listing whose links name ranges of lines, and a page left
    // behind where a name moved, which sends the browser on.
    page("rust/src/lib.rs.html", "<pre><span id=\"1\">1</span>\n<span id=\"2\">2</span>\n"
                                 "<span id=\"3\">3</span></pre>");
    page("rust/trait.Read.html", "<h4 id=\"method.read\">read</h4>");
    page("rust/io/trait.Read.html",
         "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
         "    <meta http-equiv=\"refresh\" content=\"0;URL=../trait.Read.html\">\n</head>\n<body>\n"
         "<script>location.replace(\"../trait.Read.html\" + location.search + location.hash);</script>\n"
         "</body>\n</html>\n");
    page("rust/fn.open.html", a("src/lib.rs.html#1-3") + a("src/lib.rs.html#2-9") +
                                  a("io/trait.Read.html#method.read") +
                                  a("io/trait.Read.html#method.gone"));
    page("httpd/search.php",
         "<?php\n$re = '~(?>\"[^\"]*\")~';\necho '<a href=\"in-code.html\">';\n"
         "/* ?> */ echo \"<a href='in-comment.html'>\";\n// the page follows ?>\n" +
             a("gone.html"));
    page("rdoc/C++.html", "<h1>C++</h1>");
    page("rdoc/CGI.html", "<h2 id=\"class-CGI-label-Overview\">Overview</h2>");
    page("rdoc/CGI/Session.html", "<h2 id=\"class-CGI::Session-label-Lifecycle\">Lifecycle</h2>");
    page("rdoc/CSV.html",
         "<h3 id=\"class-CSV-label-Option+headers\">headers</h3>\n" + a("#class-CSV-label-Option+headers") +
             a("#class-CSV-label-Option+converters") + a("C++.html") + a("gone+page.html") +
             a("CGI.html#class-CGI-label-Overview") + a("CGI.html#label-Overview") +
             a("/cgi-bin/search") + a("find.cgi?q=a+b") + a("cgi-bin/form.php") +
             a("CGI/Session.html#label-Lifecycle") +
             "<script>document.write('<a href=\"page' + n + '.html\">');</script>\n");
    // Links that run through a program of the server, which is handed the
    // rest of the path.
    page("rdoc/programs.html", a("/cgi-bin/dwww/usr/share/doc/index.html") + a("search.cgi/results.html") +
                                   a("../cgi-bin/view.pl/CSV.html") + a("cgi-bin/logo.png") +
                                   a("CGI/gone.html"));
  }
};

Found found(const testing::WholeRunResult& r) { return testing::pageReports(r, "Docs"); }

TEST(LinksOfGeneratedManuals, EveryBrokenLinkHasItsRowAndNoWorkingOneDoes) {
  Manuals m;
  const RunInput input = testing::webFolderRun(m.site, RunFunction::CheckLinks);
  Settings one = testing::runSettings();
  one.set("WorkerThreads", 1LL);
  one.set("FileExtensions", std::vector<std::string>{".html", ".php"});
  Settings many = one;
  many.set("WorkerThreads", 8LL);
  const auto r1 = testing::runWhole(m.site, one, input);
  const auto r8 = testing::runWhole(m.site, many, input);
  EXPECT_EQ(r1.ending, RunEndReport::Ending::Finished);
  EXPECT_EQ(found(r1), (Found{
                           {"gtk/GtkWidget.html", broken("GtkWindow.html#GTK-WINDOW-POPUP:CAPS")},
                           {"gtk/GtkWidget.html", broken("#GtkWidget--width:CAPS")},
                           {"gtk/GtkWidget.html", broken("../glib/glib-Standard-Macros.html#NULL:CAPS")},
                           {"sphinx/genindex.html", broken("domains.html#c.@gone")},
                           {"gettext/tutorial.html", broken("memo.html#url:lokalize")},
                           {"httpd/howto/auth.html", broken("../mod/core.html#<directory>")},
                           {"httpd/howto/auth.html", broken("../images/left.gif", "src")},
                           {"rust/fn.open.html", broken("src/lib.rs.html#2-9")},
                           {"rust/fn.open.html", broken("io/trait.Read.html#method.gone")},
                           {"httpd/search.php", broken("gone.html")},
                           {"rdoc/CSV.html", broken("#class-CSV-label-Option+converters")},
                           {"rdoc/CSV.html", broken("gone+page.html")},
                           {"rdoc/CSV.html", broken("CGI.html#label-Overview")},
                           {"rdoc/CSV.html", broken("CGI/Session.html#label-Lifecycle")},
                           {"rdoc/programs.html", broken("cgi-bin/logo.png")},
                           {"rdoc/programs.html", broken("CGI/gone.html")},
                       }));
  testing::expectSameRuns(r1, r8);
}

}  // namespace
}  // namespace trimora
