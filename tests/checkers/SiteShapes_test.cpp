// Web folders of the shapes people really have, run through the real
// processing run with one and with eight workers for each of the three
// functions: pages of the PHP and ASP families, files that rightly
// optimize to nothing, an empty server page, a page of the longest legal
// name, a page that takes analytics code, a folder that cannot be read and
// a file of no web folder. Every run ends as it should, gives each file
// its row and writes the same whatever the number of workers.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "checkers/WholeRun.h"
#include "logs/LogFiles.h"
#include "logs/RowKinds.h"
#include "logs/Selection.h"
#include "rerozovar/OptimizeModule.h"
#include "support/FileModesHold.h"
#include "support/ListingFaults.h"

namespace trimora {
namespace {

namespace fs = std::filesystem;

// What every checker finds: a broken link, an image without its size.
const std::string kFlaw = "<a href=\"missing.html\">x</a><img src=\"logo.png\">";
const std::string kLongName = std::string(245, 'n') + ".html";  // 250 bytes
const std::string kCode = "<script>track('site-code-0123456789')</script>";

struct Shapes {
  testing::Site site;

  Shapes() {
    auto put = [&](const std::string& rel, const std::string& text) {
      site.file("Sites/Shop/" + rel, text);
    };
    fs::copy_file(std::string(TRIMORA_FIXTURES) + "/pipeline/site/img/logo.png",
                  site.web + "logo.png");
    put("a.php3", "<html><body>\r\n  <p>old   php</p>\r\n" + kFlaw + "</body></html>\r\n");
    put("page.php5", "<?php $t = 'a    b'; ?>\r\n<html><p>five   </p>" + kFlaw + "</html>\r\n");
    put("default.aspx", "<%@ Page Language=\"C#\" %>\r\n<html><p>net   page</p>" + kFlaw + "</html>\r\n");
    put("note.html", "<!-- only a comment -->");
    put("js/blank.js", "\n// nothing here\n");
    put("empty.php", "");
    put("empty.html", "");
    put(kLongName, "<html><p>a   long   name</p>" + kFlaw + "</html>\r\n");
    put("track.html", "<html><body>\r\n\r\n\r\n    <p>a</p>\r\n\r\n\r\n    <p>b</p>\r\n" + kFlaw +
                          "\r\n</body></html>\r\n");
  }

  Settings settings(int workers) const {
    Settings s = testing::runSettings();
    s.set("FileExtensions", Settings::defaults().getList("FileExtensions"));
    s.set("WorkerThreads", static_cast<long long>(workers));
    s.set("AnalyticsCode", kCode);
    s.set("BodyTag", true);
    s.set("RemoveReturns", true);
    s.set("RemoveSpace", true);
    s.set("RemoveCommentsHTML", true);
    s.set("RemoveCommentsJS", true);
    return s;
  }
};

// The row of the file of the duplicate named rel ("Shop/" + rel).
const LogListRow* rowOf(const testing::WholeRunResult& r, const std::string& rel) {
  for (const auto& row : r.rows)
    if (!row.cells.empty() && row.cells[0] == "Shop/" + rel) return &row;
  return nullptr;
}

TEST(SiteShapes, EveryKindOfPageIsHandledAndNothingRightIsCalledAnError) {
  Shapes h;
  for (const testing::NamedFunction& c : testing::kAllFunctions) {
    SCOPED_TRACE(c.name);
    const RunInput input = testing::webFolderRun(h.site, c.function);
    const auto one = testing::runWhole(h.site, h.settings(1), input);
    const auto many = testing::runWhole(h.site, h.settings(8), input);
    testing::expectSameRuns(one, many);
    EXPECT_EQ(one.ending, RunEndReport::Ending::Finished);
    EXPECT_TRUE(one.messages.empty()) << one.messages.front();
    for (const auto& row : one.rows) {
      ASSERT_GE(row.cells.size(), 2u);
      EXPECT_EQ(row.cells[1].find("error"), std::string::npos) << row.cells[0] << ": " << row.cells[1];
      EXPECT_EQ(row.cells[0].find("could not be handled"), std::string::npos) << row.cells[0];
    }
    // The pages of the families are read by every function.
    for (const char* rel : {"a.php3", "page.php5", "default.aspx"})
      EXPECT_NE(rowOf(one, rel), nullptr) << rel;
    if (c.function != RunFunction::Optimize) continue;

    const auto out = [&](const std::string& rel) { return one.duplicate.at("Shop/" + rel); };
    const auto saved = [&](const std::string& rel) {
      const LogListRow* row = rowOf(one, rel);
      return row ? row->cells.at(1) : std::string("<no row>");
    };
    // Pages that rightly come to nothing: one line end of their own, if
    // they had any, their saving counted; a server page stays empty.
    EXPECT_EQ(out("note.html"), "");
    EXPECT_EQ(saved("note.html"), "    23");
    EXPECT_EQ(out("js/blank.js"), "\n");
    EXPECT_EQ(saved("js/blank.js"), "    17");
    EXPECT_EQ(out("empty.php"), "");
    EXPECT_EQ(out("empty.html"), "");
    EXPECT_NE(out("a.php3").find("track("), std::string::npos) << "handled as a page";
    // The inserted code does not count against what the page saved.
    const std::string page = testing::Site::read(h.site.web + "track.html");
    const std::string written = out("track.html");
    ASSERT_NE(written.find("track('site-code-0123456789')"), std::string::npos);
    EXPECT_EQ(saved("track.html"), OptimizeModule::FormatBytesSaved(static_cast<long long>(
                                       page.size() + kCode.size() + 2 - written.size())));
    EXPECT_NE(saved("track.html"), "     0");
    EXPECT_NE(out(kLongName).find("a long name"), std::string::npos);
  }
}

TEST(SiteShapes, APageOfTheLongestNameIsWrittenAgainOverItsCopy) {
  // A second run finds the copies of the first in place and replaces them.
  Shapes h;
  const RunInput input = testing::webFolderRun(h.site, RunFunction::Optimize);
  testing::runWhole(h.site, h.settings(1), input);
  for (int workers : {1, 8}) {
    const auto again = testing::runWhole(h.site, h.settings(workers), input, nullptr, false);
    const LogListRow* row = rowOf(again, kLongName);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->cells.at(1).find("error"), std::string::npos) << row->cells.at(1);
    EXPECT_EQ(again.rows.back().cells.at(0).find("could not be handled"), std::string::npos);
  }
}

TEST(SiteShapes, ItemsNotHandledHaveTheirRowsInWalkOrderNamedAsEveryRowAndTheEndSaysSo) {
  // A folder that cannot be read, and a file whose name another one has in
  // the duplicate ("y.html " meets "y.html").
  testing::Site site;
  for (const char* rel : {"a.html", "b/x.html", "c.html", "d/y.html", "d/y.html ", "e.html"})
    site.file("Sites/Shop/" + std::string(rel), "<html><p>x   y</p>" + kFlaw + "</html>");
  testing::ListingFaults faults;
  faults.fail(site.web + "b/");
  for (const testing::NamedFunction& c : testing::kAllFunctions) {
    SCOPED_TRACE(c.name);
    Settings one = testing::runSettings(), many = one;
    one.set("WorkerThreads", 1LL);
    many.set("WorkerThreads", 8LL);
    one.set("LiveScroll", false);
    many.set("LiveScroll", false);
    const RunInput input = testing::webFolderRun(site, c.function);
    const auto r1 = testing::runWhole(site, one, input);
    const auto r8 = testing::runWhole(site, many, input);
    testing::expectSameRuns(r1, r8);
    std::vector<std::string> files;
    for (const auto& row : r1.rows)
      if (files.empty() || files.back() != row.cells.at(0)) files.push_back(row.cells.at(0));
    const std::vector<std::string> walked(files.begin(), files.begin() + 6);
    EXPECT_EQ(walked, (std::vector<std::string>{"Shop/a.html", "Shop/b/", "Shop/c.html",
                                                "Shop/d/y.html", "Shop/d/y.html ", "Shop/e.html"}));
    EXPECT_EQ(r1.rows.back().cells.at(0), "- 2 items could not be handled: their rows say why -");
  }
}

// A web folder whose name begins with "-": every row of its files, in the
// log list and read back from the history log, is a file row the user can
// view, and the run's headings and rules stay headings.
TEST(SiteShapes, AWebFolderNamedWithADashHasFileRowsThatCanBeViewed) {
  testing::Site site("Sites/-Shop");
  site.file("Sites/-Shop/a.html", "<html><body><p>a   page</p><img src=\"x.png\"></body></html>\n");
  site.file("Sites/-Shop/news/b.html", "<html><body><p>b   page</p><img src=\"x.png\"></body></html>\n");
  Settings s = testing::runSettings();
  s.set("CheckAltAttributes", true);
  for (const RunFunction function : {RunFunction::Optimize, RunFunction::CheckTags}) {
    SCOPED_TRACE(function == RunFunction::Optimize ? "optimize" : "check tags");
    RunInput input = testing::webFolderRun(site, function);
    input.webFolders = {{"-Shop", site.web}};
    const auto r = testing::runWhole(site, s, input);
    std::size_t fileRows = 0;
    for (const auto& row : r.rows) {
      if (!row.cells.at(0).starts_with("-Shop/")) {
        EXPECT_FALSE(logs::isFileRow(row.cells.at(0))) << row.cells.at(0);  // the run's own
        continue;
      }
      ++fileRows;
      logs::SelectionInput selected;
      selected.functionIndex = static_cast<int>(function);
      selected.selectedCell0 = {row.cells.at(0)};
      selected.selectedCell1 = {row.cells.at(1)};
      const logs::SelectionOutcome seen = logs::selectionOutcome(selected);
      EXPECT_TRUE(seen.deselect.empty()) << row.cells.at(0);
      EXPECT_TRUE(seen.viewEnabled) << row.cells.at(0);
    }
    EXPECT_EQ(fileRows, 2u);
    std::size_t files = 0, headings = 0;
    for (const LogListRow& row : logs::historyRows(r.historyLog)) {
      const std::string& cell0 = row.cells.at(0);
      if (cell0.starts_with("-Shop/")) {
        EXPECT_TRUE(logs::isFileRow(cell0)) << cell0;
        ++files;
      } else {
        EXPECT_FALSE(logs::isFileRow(cell0)) << cell0;
        if (logs::kindOf(cell0) == logs::RowKind::Heading) ++headings;
      }
    }
    EXPECT_EQ(files, 2u) << r.historyLog;
    EXPECT_EQ(headings, 2u) << r.historyLog;  // the block's header and its rule
  }
}

TEST(SiteShapes, AFileOfNoWebFolderIsHandledBesideItsOwnFiles) {
  // Chosen on its own: its output goes straight into the output folder,
  // its rows are labelled with a "*", and what it links to and shows is
  // looked for beside it, not in the web folder.
  testing::Site site;
  site.file("Sites/Shop/index.html");
  const std::string elsewhere = site.file("Downloads/offer.html", "<p>an   offer</p>" + kFlaw);
  fs::copy_file(std::string(TRIMORA_FIXTURES) + "/pipeline/site/img/logo.png",
                site.root + "Downloads/logo.png");
  for (const testing::NamedFunction& c : testing::kAllFunctions) {
    SCOPED_TRACE(c.name);
    for (int workers : {1, 8}) {
      Settings s = testing::runSettings();
      s.set("WorkerThreads", static_cast<long long>(workers));
      s.set("RemoveSpace", true);
      RunInput input = testing::webFolderRun(site, c.function);
      input.scope = RunScope::File;
      input.chosenFile = elsewhere;
      const auto r = testing::runWhole(site, s, input);
      EXPECT_EQ(r.ending, RunEndReport::Ending::Finished);
      EXPECT_TRUE(r.messages.empty()) << r.messages.front();
      std::vector<std::string> results;
      for (const auto& row : r.rows) {
        EXPECT_EQ(row.cells.at(0), "offer.html*");
        results.push_back(row.cells.at(1));
      }
      switch (c.function) {
        case RunFunction::Optimize:
          EXPECT_EQ(results.size(), 1u);
          EXPECT_NE(r.duplicate.at("offer.html").find("<p>an offer</p>"), std::string::npos);
          break;
        case RunFunction::CheckTags:
          EXPECT_EQ(results, (std::vector<std::string>{" Added    1 missing width and height attribute",
                                                       " Added    1 missing alt attribute"}));
          EXPECT_NE(r.duplicate.at("offer.html").find(" width="), std::string::npos);
          break;
        case RunFunction::CheckLinks:
          EXPECT_EQ(results, std::vector<std::string>{" Found 1 broken link:   href=\"missing.html\""});
          break;
      }
    }
  }

  // One that cannot be read is named so too, never by an empty label.
  const std::string locked = site.file("Downloads/locked.html", "<p>x</p>");
  ::chmod(locked.c_str(), 0);
  for (const testing::NamedFunction& c : testing::kAllFunctions) {
    SCOPED_TRACE(c.name);
    RunInput input = testing::webFolderRun(site, c.function);
    input.scope = RunScope::File;
    input.chosenFile = locked;
    testing::WholeRunResult r;
    {
      testing::FileModesHold asUser;
      r = testing::runWhole(site, testing::runSettings(), input);
    }
    ASSERT_FALSE(r.rows.empty());
    EXPECT_EQ(r.rows[0].cells.at(0), "locked.html*");
    EXPECT_EQ(r.rows[0].cells.at(1), "Not handled: the file could not be read (Permission denied)");
    EXPECT_EQ(r.failedItems, 1);
  }
  ::chmod(locked.c_str(), 0644);
}

}  // namespace
}  // namespace trimora
