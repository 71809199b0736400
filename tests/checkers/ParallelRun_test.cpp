// A run whose files are handled by several workers writes what a run that
// handles them one after another writes: the same duplicate, the same rows
// in the same order (bold cells included) and the same history log, for
// each of the three functions; images too, a large one among them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "checkers/WholeRun.h"
#include "rerozovar/images/ImageTestSupport.h"
#include "support/TestHttpServer.h"

namespace trimora {
namespace {

namespace fs = std::filesystem;

void copyFixture(const std::string& name, const std::string& to) {
  fs::copy(std::string(TRIMORA_FIXTURES) + "/" + name, to,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Pages that differ from each other in what every function looks at:
// local links that resolve or not, anchors, images without alt or size,
// external links answered 200, 404 and 410, scripts, styles, comments,
// preformatted text; and one long page.
void generatePages(testing::Site& site, const testing::TestHttpServer& server, int pages) {
  for (int i = 0; i < pages; ++i) {
    const std::string n = std::to_string(i);
    std::string page =
        "<html><head><title>Page " + n + "</title>\r\n<script type=\"text/javascript\">\r\n"
        "  // note " + n + "\r\n  var a" + n + " = " + n + " < 2; /* c */\r\n</script>\r\n"
        "<style type=\"text/css\">\r\n  p { margin : " + n + "px ; color: #ffffff }\r\n</style>\r\n"
        "</head><body>\r\n<a name=\"top" + std::to_string(i % 2) + "\"></a>\r\n"
        "<div class=\"c\">  <p>Text   " + n + ",\t<b>bold</b></p>\r\n\r\n"
        "<a href=\"page" + std::to_string((i + 1) % pages) + ".html\">next</a>\r\n"
        "<a href=\"missing" + std::to_string(i % 7) + ".html\">gone</a>\r\n"
        "<a href=\"#top" + std::to_string(i % 3) + "\">anchor</a>\r\n"
        "<img src=\"../img/logo.png\">\r\n<IMG SRC=\"../img/none" + std::to_string(i % 4) +
        ".gif\" width=\"3\">\r\n"
        "<a href=\"" + server.url("/ok/" + std::to_string(i % 5)) + "\">ok</a>\r\n"
        "<a href=\"" + server.url("/missing/" + std::to_string(i % 6)) + "\">missing</a>\r\n"
        "<a href=\"" + server.url("/gone") + "\">gone</a>\r\n"
        "<pre>  keep\r\n\r\n  this " + n + "</pre>\r\n<!-- a comment " + n + " -->\r\n"
        "<table><tr><td>" + n + "<td>cell</table>\r\n</div>\r\n</body></html>\r\n";
    site.file("Sites/Shop/gen/g" + std::to_string(i % 3) + "/page" + n + ".html", page);
  }
  // A long page among them, which a worker takes ahead of its turn.
  std::string longPage = "<html><head><title>Index</title></head><body>\r\n";
  for (int i = 0; longPage.size() < (std::size_t{1} << 20) + 1000; ++i) {
    const std::string n = std::to_string(i % pages);
    longPage += "<p><a href=\"page" + n + ".html#top" + std::to_string(i % 3) + "\">page " + n +
                "</a>   <a href=\"none" + std::to_string(i % 11) + ".html\">none</a>\t<img src=\"../img/none" +
                std::to_string(i % 5) + ".gif\"></p>\r\n";
  }
  site.file("Sites/Shop/gen/g1/index.html", longPage + "</body></html>\r\n");
  copyFixture("pipeline/site/img", site.web + "gen/img");
  // One large picture, whose trials the idle workers share.
  site.file("Sites/Shop/gen/img/wallpaper.png", images::testing::translucentPhotoPng(320, 240));
}

struct RunResult : testing::WholeRunResult {
  int requests = 0;
};

RunResult runWith(testing::Site& site, testing::TestHttpServer& server, RunFunction function,
                  int workers) {
  Settings settings = testing::runSettings();
  settings.set("FileExtensions", std::vector<std::string>{".html", ".htm", ".php", ".css",
                                                          ".js", ".jpg", ".png", ".tpl", ".cfm"});
  settings.set("WorkerThreads", static_cast<long long>(workers));
  settings.set("AddMissingWHAttributes", true);
  settings.set("AddMissingAltAttributes", true);
  settings.set("CheckAltAttributes", true);
  settings.set("ExternalLinkChecking", function == RunFunction::CheckLinks);
  const int hitsBefore = server.totalHits();
  RunResult r;
  static_cast<testing::WholeRunResult&>(r) =
      testing::runWhole(site, settings, testing::webFolderRun(site, function));
  r.requests = server.totalHits() - hitsBefore;
  return r;
}

TEST(ParallelRun, EightWorkersWriteWhatOneWrites) {
  testing::TestHttpServer server;
  testing::Site site;
  copyFixture("pipeline/site", site.web + "pipeline");
  copyFixture("links/site", site.web + "links");
  copyFixture("pages", site.web + "pages");
  generatePages(site, server, 80);

  for (const testing::NamedFunction& c : testing::kAllFunctions) {
    SCOPED_TRACE(c.name);
    const RunResult one = runWith(site, server, c.function, 1);
    const RunResult many = runWith(site, server, c.function, 8);
    EXPECT_EQ(one.ending, RunEndReport::Ending::Finished);
    EXPECT_GT(one.rows.size(), 60u) << "the site should give every function work";
    EXPECT_FALSE(one.historyLog.empty());
    testing::expectSameRuns(one, many);
    if (c.function == RunFunction::CheckLinks) {
      // Each distinct external URL is asked once per run, however many
      // pages ask for it at the same time.
      EXPECT_EQ(one.requests, 5 + 6 + 1);
      EXPECT_EQ(many.requests, one.requests);
    } else {
      EXPECT_GT(one.duplicate.size(), 80u);
    }
  }
}

}  // namespace
}  // namespace trimora
