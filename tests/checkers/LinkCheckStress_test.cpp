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

// A link check of the site's web folder on the given workers; the rows of
// two cells (a page and what was found in it) as one text each.
struct Checked {
  std::vector<std::string> rows;
  links::CheckLinksModule::Counters counted;
  std::size_t siteFiles = 0;
};
Checked checkLinks(testing::Site& site, int workers, Settings settings) {
  settings.set("WorkerThreads", static_cast<long long>(workers));
  testing::Recorder observer;
  ScriptedDialogs dialogs;
  links::LinkCheckCall call;
  trimora::Run run(settings, testing::webFolderRun(site, RunFunction::CheckLinks), observer, dialogs,
                   {nullptr, nullptr, &call});
  run.run({});
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
  Checked checked{{}, call.counters(), call.siteFileCount()};
  for (const LogListRow& row : observer.rows)
    if (row.cells.size() == 2) checked.rows.push_back(row.cells[0] + row.cells[1]);
  return checked;
}

TEST(LinkCheckStress, WorkersShareTheSiteFileListsLookups) {
  testing::Site site;
  const std::map<std::string, int> expected = makeSite(site);
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kPages * kLinksPerPage / 2));

  for (const int workers : {4, 8, 4, 8}) {
    SCOPED_TRACE("workers: " + std::to_string(workers));
    Settings settings = testing::runSettings();
    settings.set("ShowFilePaths", false);
    const Checked checked = checkLinks(site, workers, settings);
    std::map<std::string, int> reported;
    for (const std::string& row : checked.rows)
      if (row.find("broken link") != std::string::npos) ++reported[row];
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(checked.counted.pagesChecked, static_cast<std::size_t>(kPages));
    EXPECT_EQ(checked.counted.linksChecked, static_cast<std::size_t>(kPages * kLinksPerPage));
    EXPECT_EQ(checked.siteFiles, static_cast<std::size_t>(kFiles + kPages));
  }
}

// Pages in several folders link to each other's anchors, to names written
// in another letter case and to missing pages and anchors: eight workers
// share the answers of the disk and the anchor targets, and give the rows
// one worker gives, whether letter case counts or not.
TEST(LinkCheckStress, WorkersShareDiskAnswersAndAnchorTargets) {
  testing::Site site;
  constexpr int kFolders = 4, kFolderPages = 12, kAnchorLinks = 30;
  for (int f = 0; f < kFolders; ++f)
    for (int p = 0; p < kFolderPages; ++p) {
      std::string page = "<html><body>\r\n";
      for (int a = 0; a < 8; ++a) page += "<h2 id=\"s" + std::to_string(a) + "\">x</h2>\r\n";
      for (int k = 0; k < kAnchorLinks; ++k) {
        const int n = (f * 37 + p * 11 + k * 7) % (kFolders * kFolderPages);
        std::string target = "../d" + std::to_string(n / kFolderPages) + "/p" + std::to_string(n % kFolderPages);
        if (k % 5 == 1) target = "../D" + target.substr(4);  // another letter case
        if (k % 7 == 3) target += "x";                          // no such page
        page += "<a href=\"" + target + ".html#s" + std::to_string(k % 10) + "\">" + std::to_string(k) + "</a>\r\n";
      }
      site.file("Sites/Shop/d" + std::to_string(f) + "/p" + std::to_string(p) + ".html", page + "</body></html>\r\n");
    }
  // A missing page, an anchor beyond the eight each page has, and where
  // letter case counts a folder name in another case make a link broken.
  auto brokenLinks = [&](bool caseSensitive) {
    std::map<std::string, int> broken;
    for (int f = 0; f < kFolders; ++f)
      for (int p = 0; p < kFolderPages; ++p)
        for (int k = 0; k < kAnchorLinks; ++k)
          if (k % 7 == 3 || k % 10 >= 8 || (caseSensitive && k % 5 == 1)) ++broken["d" + std::to_string(f) + "/p" + std::to_string(p)];
    return broken;
  };
  for (const bool caseSensitive : {true, false}) {
    SCOPED_TRACE(caseSensitive);
    std::vector<std::string> expected;
    for (const int workers : {1, 8, 8, 8}) {
      SCOPED_TRACE("workers: " + std::to_string(workers));
      Settings settings = testing::runSettings();
      settings.set("LinkCheckingCase", caseSensitive);
      const std::vector<std::string> rows = checkLinks(site, workers, settings).rows;
      if (workers == 1) {
        expected = rows;
        std::map<std::string, int> broken;
        for (const std::string& row : rows)
          if (row.find("broken link") != std::string::npos) ++broken[row.substr(5, row.find(".html") - 5)];
        EXPECT_EQ(broken, brokenLinks(caseSensitive));
      } else {
        EXPECT_EQ(rows, expected);
      }
    }
  }
}

}  // namespace
}  // namespace trimora
