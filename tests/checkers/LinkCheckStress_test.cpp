// Several workers check the pages of a large flat folder whose links all
// take the site file list's whole-word lookup: the lookups every worker
// shares are read side by side, and the verdicts are those of one worker.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/ScriptedDialogs.h"
#include "checkers/links/LinkCheckCall.h"
#include "processing/Run.h"
#include "processing/RunTestSupport.h"

namespace trimora {
namespace {

constexpr int kFiles = 6000;
constexpr int kPages = 24;
constexpr int kLinksPerPage = 40;

// "files/" holds kFiles small files that are not pages; each page of "includes/" (a folder
// whose links are looked up by name) links to existing names and to
// missing "_nN.html" names, alternately.
std::map<std::string, int> makeSite(testing::Site& site) {
  const std::string files = site.folder("Sites/Shop/files");
  for (int i = 0; i < kFiles; ++i) std::ofstream(files + "f" + std::to_string(i) + ".txt") << "x";
  std::map<std::string, int> expected;  // the report of each broken link, by page
  for (int p = 0; p < kPages; ++p) {
    std::string page = "<html><body>\r\n";
    for (int k = 0; k < kLinksPerPage; ++k) {
      const int n = (p * 131 + k * 17) % kFiles;
      const bool missing = k % 2 == 1;
      const std::string link = missing ? "_n" + std::to_string(n) + ".html"
                                       : "f" + std::to_string(n) + ".txt";
      page += "<a href=\"" + link + "\">" + std::to_string(k) + "</a>\r\n";
      if (missing) ++expected["Shop/includes/p" + std::to_string(p) + ".html" +
                              " Found 1 broken link:   href=\"" + link + "\""];
    }
    site.file("Sites/Shop/includes/p" + std::to_string(p) + ".html", page + "</body></html>\r\n");
  }
  return expected;
}

TEST(LinkCheckStress, WorkersShareTheSiteFileListsLookups) {
  testing::Site site;
  const std::map<std::string, int> expected = makeSite(site);
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kPages * kLinksPerPage / 2));

  for (const int workers : {4, 8, 4, 8}) {
    SCOPED_TRACE("workers: " + std::to_string(workers));
    Settings settings = testing::runSettings();
    settings.set("WorkerThreads", static_cast<long long>(workers));
    settings.set("ShowFilePaths", false);
    testing::Recorder observer;
    ScriptedDialogs dialogs;
    links::LinkCheckCall call;
    trimora::Run run(settings, testing::webFolderRun(site, RunFunction::CheckLinks), observer,
                     dialogs, {nullptr, nullptr, &call});
    run.run({});

    EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
    std::map<std::string, int> reported;
    for (const LogListRow& row : observer.rows)
      if (row.cells.size() == 2 && row.cells[1].find("broken link") != std::string::npos)
        ++reported[row.cells[0] + row.cells[1]];
    EXPECT_EQ(reported, expected);
    const auto counted = call.counters();
    EXPECT_EQ(counted.pagesChecked, static_cast<std::size_t>(kPages));
    EXPECT_EQ(counted.linksChecked, static_cast<std::size_t>(kPages * kLinksPerPage));
    EXPECT_EQ(call.siteFileCount(), static_cast<std::size_t>(kFiles + kPages));
  }
}

}  // namespace
}  // namespace trimora
