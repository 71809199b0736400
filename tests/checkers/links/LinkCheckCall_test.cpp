#include "checkers/links/LinkCheckCall.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/ScriptedDialogs.h"
#include "processing/Run.h"
#include "processing/RunTestSupport.h"

namespace trimora {
namespace {

// A whole "Check for Broken Links" run over a small site: the run walks the
// pages, the link checker reports, the history log gets the rows.
TEST(LinkCheckCall, RunReportsBrokenLinksAndLogsThem) {
  testing::Site site;
  site.file("Sites/Shop/index.html",
            "<a href=\"about.html\">a</a><a href=\"missing.html\">m</a><img src=\"logo.png\">");
  site.file("Sites/Shop/about.html", "<a href=\"index.html\">home</a>");
  site.file("Sites/Shop/logo.png", "PNG");
  testing::Recorder observer;
  ScriptedDialogs dialogs;
  Settings settings = testing::runSettings();
  RunInput input = testing::webFolderRun(site, RunFunction::CheckLinks);

  links::LinkCheckCall call;
  trimora::Run run(settings, input, observer, dialogs, {nullptr, nullptr, &call});
  run.run({});

  const auto reports = observer.column(1);
  EXPECT_NE(std::find(reports.begin(), reports.end(),
                      " Found 1 broken link:   href=\"missing.html\""),
            reports.end());
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                          [](const std::string& r) { return r.find("broken link") != std::string::npos; }),
            1);
  const std::string log = testing::Site::read(site.logs + "LinkCheckerLog");
  EXPECT_NE(log.find("missing.html"), std::string::npos) << log;
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
}

// The progress bar: indeterminate for one chosen file only; a drop of
// several pages keeps its measure page after page.
TEST(LinkCheckCall, OnlyOneFileMakesTheProgressIndeterminate) {
  testing::Site site;
  site.file("Sites/Shop/index.html", "<a href=\"about.html\">a</a>");
  site.file("Sites/Shop/about.html", "<a href=\"index.html\">home</a>");
  site.file("Sites/Shop/more.html", "<a href=\"index.html\">home</a>");
  struct Progress : testing::Recorder {
    void progress(long value, long maximum) override {
      std::lock_guard l(m);
      calls.emplace_back(value, maximum);
    }
    std::vector<std::pair<long, long>> calls;
  };
  struct Case {
    const char* what;
    std::vector<std::string> dropped;
    bool indeterminateAfterStart;
  };
  const Case cases[] = {
      {"one chosen file", {}, true},
      {"three dropped pages",
       {site.web + "index.html", site.web + "about.html", site.web + "more.html"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Progress observer;
    ScriptedDialogs dialogs;
    RunInput input = testing::webFolderRun(site, RunFunction::CheckLinks);
    input.scope = RunScope::File;
    if (c.dropped.empty()) {
      input.chosenFile = site.web + "index.html";
    } else {
      input.filesDropped = true;
      input.droppedFiles = c.dropped;
    }
    links::LinkCheckCall call;
    trimora::Run run(testing::runSettings(), input, observer, dialogs, {nullptr, nullptr, &call});
    run.run({});
    ASSERT_GE(observer.rows.size(), 1u);
    // The run's own start shows (0, 0) while it counts; after that only a
    // single file keeps it so.
    const auto first = std::find_if(observer.calls.begin(), observer.calls.end(),
                                    [](const auto& p) { return p.second > 0; });
    const bool laterIndeterminate =
        std::any_of(first, observer.calls.end(), [](const auto& p) { return p.second == 0; });
    EXPECT_EQ(laterIndeterminate, c.indeterminateAfterStart);
  }
}

struct AnsweredConnection : ConnectionTest {
  ProbeResult probe(const std::string&, std::chrono::milliseconds, std::stop_token) override {
    return ProbeResult::Answered;
  }
};

// The advice that a bad connection can make links look broken follows
// every link check with external checking that the user has not silenced,
// one that found nothing included.
TEST(LinkCheckCall, TheAdviceFollowsEveryQualifyingRunACleanOneIncluded) {
  testing::Site site;
  site.file("Sites/Shop/index.html", "<a href=\"about.html\">a</a>");
  site.file("Sites/Shop/about.html", "<p>about</p>");
  struct Case {
    bool external, silenced;
    int advice;
  };
  for (const Case& c : {Case{true, false, 1}, Case{true, true, 0}, Case{false, false, 0}}) {
    SCOPED_TRACE(::testing::Message() << "external " << c.external << ", silenced " << c.silenced);
    testing::Recorder observer;
    ScriptedDialogs dialogs;
    Settings settings = testing::runSettings();
    settings.set("ExternalLinkChecking", c.external);
    AnsweredConnection connection;
    links::LinkCheckCall call(&connection);
    call.setDontShowBrokenLinksMsg(c.silenced);
    trimora::Run run(settings, testing::webFolderRun(site, RunFunction::CheckLinks), observer,
                     dialogs, {nullptr, nullptr, &call});
    run.run({});
    ASSERT_EQ(observer.rows.size(), 1u);
    EXPECT_EQ(observer.rows[0].cells.at(1), "No problems were found.");
    EXPECT_EQ(observer.advice, c.advice);
  }
}

}  // namespace
}  // namespace trimora
