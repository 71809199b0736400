// A run whose files are handled by several workers writes what a run that
// handles them one after another writes: the same duplicate, the same rows
// in the same order (bold cells included) and the same history log, for
// each of the three functions; images too, a large one among them.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalThings.h"
#include "app/ScriptedDialogs.h"
#include "checkers/links/ConnectionTest.h"
#include "checkers/links/LinkCheckCall.h"
#include "checkers/tags/TagCheckCall.h"
#include "processing/OptimizeCall.h"
#include "processing/Run.h"
#include "processing/RunTestSupport.h"
#include "rerozovar/images/ImageTestSupport.h"
#include "support/TestHttpServer.h"

namespace trimora {
namespace {

namespace fs = std::filesystem;

struct Answered : ConnectionTest {
  ProbeResult probe(const std::string&, std::chrono::milliseconds,
                           std::stop_token) override {
    return ProbeResult::Answered;
  }
};

// Every file below folder by its path there, with its bytes.
std::map<std::string, std::string> tree(const std::string& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file())
      files[fs::relative(e.path(), folder).string()] = testing::Site::read(e.path().string());
  return files;
}

void copyFixture(const std::string& name, const std::string& to) {
  fs::copy(std::string(TRIMORA_FIXTURES) + "/" + name, to,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Pages that differ from each other in what every function looks at:
// local links that resolve or not, anchors, images without alt or size,
// external links answered 200, 404 and 410, scripts, styles, comments,
// preformatted text.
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
  copyFixture("pipeline/site/img", site.web + "gen/img");
  // One large picture, whose trials the idle workers share.
  site.file("Sites/Shop/gen/img/wallpaper.png", images::testing::translucentPhotoPng(320, 240));
}

struct RunResult {
  std::vector<LogListRow> rows;
  std::vector<std::pair<std::size_t, int>> bold;
  std::map<std::string, std::string> duplicate;
  std::string historyLog;
  RunEndReport::Ending ending{};
  int requests = 0;
};

RunResult runWith(testing::Site& site, testing::TestHttpServer& server, RunFunction function,
                  int workers) {
  fs::remove_all(site.output);
  fs::remove_all(site.logs);
  platform::makeDirectories(site.output);
  platform::makeDirectories(site.logs);
  Settings settings = testing::runSettings();
  settings.set("FileExtensions", std::vector<std::string>{".html", ".htm", ".php", ".css",
                                                          ".js", ".jpg", ".png", ".tpl", ".cfm"});
  settings.set("WorkerThreads", static_cast<long long>(workers));
  settings.set("AddMissingWHAttributes", true);
  settings.set("AddMissingAltAttributes", true);
  settings.set("CheckAltAttributes", true);
  settings.set("ExternalLinkChecking", function == RunFunction::CheckLinks);
  const int hitsBefore = server.totalHits();

  testing::Recorder observer;
  ScriptedDialogs dialogs;
  Answered connection;
  OptimizeCall optimize;
  tags::TagCheckCall tagCheck;
  links::LinkCheckCall linkCheck(&connection);
  trimora::Run run(settings, testing::webFolderRun(site, function), observer, dialogs,
                   {&optimize, &tagCheck, &linkCheck});
  run.run({});

  RunResult r;
  r.rows = observer.rows;
  r.bold = observer.bold;
  r.duplicate = tree(site.output);
  r.historyLog = testing::Site::read(site.logs + GlobalThings::DefineLogType(static_cast<int>(function)));
  r.ending = observer.report.ending;
  r.requests = server.totalHits() - hitsBefore;
  return r;
}

void expectSame(const RunResult& one, const RunResult& many) {
  ASSERT_EQ(one.rows.size(), many.rows.size());
  for (std::size_t i = 0; i < one.rows.size(); ++i) {
    EXPECT_EQ(one.rows[i].cells, many.rows[i].cells) << "row " << i;
    EXPECT_EQ(one.rows[i].itemPath, many.rows[i].itemPath) << "row " << i;
  }
  EXPECT_EQ(one.bold, many.bold);
  EXPECT_EQ(one.historyLog, many.historyLog);
  EXPECT_EQ(one.ending, many.ending);
  ASSERT_EQ(one.duplicate.size(), many.duplicate.size());
  for (const auto& [path, bytes] : one.duplicate) {
    const auto it = many.duplicate.find(path);
    ASSERT_NE(it, many.duplicate.end()) << path;
    EXPECT_TRUE(it->second == bytes) << path;
  }
}

TEST(ParallelRun, EightWorkersWriteWhatOneWrites) {
  testing::TestHttpServer server;
  testing::Site site;
  copyFixture("pipeline/site", site.web + "pipeline");
  copyFixture("links/site", site.web + "links");
  copyFixture("pages", site.web + "pages");
  generatePages(site, server, 80);

  struct Case {
    RunFunction function;
    const char* name;
  };
  for (const Case c : {Case{RunFunction::Optimize, "optimize"},
                       Case{RunFunction::CheckTags, "check tags"},
                       Case{RunFunction::CheckLinks, "check links"}}) {
    SCOPED_TRACE(c.name);
    const RunResult one = runWith(site, server, c.function, 1);
    const RunResult many = runWith(site, server, c.function, 8);
    EXPECT_EQ(one.ending, RunEndReport::Ending::Finished);
    EXPECT_GT(one.rows.size(), 60u) << "the site should give every function work";
    EXPECT_FALSE(one.historyLog.empty());
    expectSame(one, many);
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
