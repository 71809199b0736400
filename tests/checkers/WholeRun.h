#pragma once
// Whole processing runs through the real functions (the page optimizer,
// the tag checker, the link checker) over a scratch site, and what they
// leave: the rows, the duplicate and the history log.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalThings.h"
#include "app/ScriptedDialogs.h"
#include "checkers/links/ConnectionTest.h"
#include "checkers/links/LinkCheckCall.h"
#include "checkers/tags/TagCheckCall.h"
#include "processing/OptimizeCall.h"
#include "processing/Run.h"
#include "processing/RunTestSupport.h"

namespace trimora::testing {

struct AnsweredConnection : ConnectionTest {
  ProbeResult probe(const std::string&, std::chrono::milliseconds, std::stop_token) override {
    return ProbeResult::Answered;
  }
};

// Every file below folder by its path there, with its bytes (links to
// folders are not followed).
inline std::map<std::string, std::string> tree(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file())
      files[fs::relative(e.path(), folder).string()] = Site::read(e.path().string());
  return files;
}

// The three functions of a run, with the names the traces give them.
struct NamedFunction {
  RunFunction function;
  const char* name;
};
inline constexpr NamedFunction kAllFunctions[] = {{RunFunction::Optimize, "optimize"},
                                                  {RunFunction::CheckTags, "check tags"},
                                                  {RunFunction::CheckLinks, "check links"}};

struct WholeRunResult {
  std::vector<LogListRow> rows;
  std::vector<std::pair<std::size_t, int>> bold;
  std::map<std::string, std::string> duplicate;  // the whole output folder
  std::string historyLog;
  RunEndReport::Ending ending{};
  long long failedItems = 0;          // what the run's end counts as not handled
  std::vector<std::string> messages;  // the dialogs the run showed
};

// The rows of a run as (page, report) pairs, each page labelled below
// the folder named folderName ("site/a.html" gives "a.html").
using PageReports = std::set<std::pair<std::string, std::string>>;
inline PageReports pageReports(const WholeRunResult& r, const std::string& folderName) {
  PageReports out;
  const std::string below = folderName + "/";
  for (const auto& row : r.rows) {
    const std::string& label = row.cells.at(0);
    const std::size_t at = label.find(below);
    out.emplace(at == std::string::npos ? label : label.substr(at + below.size()), row.cells.at(1));
  }
  return out;
}

// A page's link to link, and the report of it when it is broken.
inline std::string linkTo(const std::string& link) { return "<a href=\"" + link + "\">x</a>\n"; }
inline std::string brokenLink(const std::string& link, const std::string& attribute = "href") {
  return " Found 1 broken link:   " + attribute + "=\"" + link + "\"";
}

// One run of input's function with settings, into an emptied output folder
// and log folder of site (emptyFirst false: over what an earlier run left);
// a link check with external links takes the connection test given (by
// default one that is answered).
inline WholeRunResult runWhole(Site& site, const Settings& settings, const RunInput& input,
                               ConnectionTest* connectionTest = nullptr, bool emptyFirst = true) {
  namespace fs = std::filesystem;
  if (emptyFirst) {
    fs::remove_all(site.output);
    fs::remove_all(site.logs);
  }
  platform::makeDirectories(site.output);
  platform::makeDirectories(site.logs);
  Recorder observer;
  ScriptedDialogs dialogs;
  AnsweredConnection connection;
  OptimizeCall optimize;
  tags::TagCheckCall tagCheck;
  links::LinkCheckCall linkCheck(connectionTest ? connectionTest : &connection);
  trimora::Run run(settings, input, observer, dialogs, {&optimize, &tagCheck, &linkCheck});
  run.run({});
  WholeRunResult r;
  r.rows = observer.rows;
  r.bold = observer.bold;
  r.duplicate = tree(site.output);
  r.historyLog =
      Site::read(site.logs + GlobalThings::DefineLogType(static_cast<int>(input.function)));
  r.ending = observer.report.ending;
  r.failedItems = observer.report.failedItems;
  for (const auto& shown : dialogs.shown()) r.messages.push_back(shown.message);
  return r;
}

// Two runs wrote the same: rows (bold cells included), history log, ending
// and duplicate.
inline void expectSameRuns(const WholeRunResult& one, const WholeRunResult& many) {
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

// The run of the function over the whole web folder on one worker, checked to
// write what the same run on eight writes.
inline WholeRunResult runOnOneAndEight(Site& site, Settings settings, RunFunction function) {
  const auto one = runWhole(site, settings, webFolderRun(site, function));
  settings.set("WorkerThreads", 8LL);
  expectSameRuns(one, runWhole(site, settings, webFolderRun(site, function)));
  return one;
}

}  // namespace trimora::testing
