#include "processing/OptimizeCall.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/ScriptedDialogs.h"
#include "processing/Run.h"
#include "processing/RunTestSupport.h"

namespace trimora {
namespace {

// A whole "Optimize Web Files" run: the run walks the web folder, the page
// optimizer writes the duplicate, its rows and totals reach the run's log.
TEST(OptimizeCall, RunOptimizesIntoTheDuplicate) {
  testing::Site site;
  site.file("Sites/Shop/index.html", "<p>x</p>\r\n\r\n<p>y</p>\r\n");
  site.file("Sites/Shop/css/main.css", "p { color : #ffffff ; }\r\n");
  testing::Recorder observer;
  ScriptedDialogs dialogs;
  Settings settings = testing::runSettings();
  RunInput input;
  input.functionIndex = 0;
  input.scope = RunScope::WebFolder;
  input.webFolderPath = site.web;
  input.webFolders = {{"Shop", site.web}};
  input.outputPath = site.output;
  input.preferencesFolder = site.prefs;
  input.logPath = site.logs;
  input.clock = [] { return std::time_t(1700000000); };

  OptimizeCall call;
  trimora::Run run(settings, input, observer, dialogs, {&call, nullptr, nullptr});
  run.run({});

  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
  const std::string page = testing::Site::read(site.output + "Shop/index.html");
  EXPECT_NE(page.find("<p>x</p>"), std::string::npos);
  EXPECT_LT(page.size(), 22u) << "the blank line goes";
  EXPECT_TRUE(platform::isRegularFile(site.output + "Shop/css/main.css"));
  EXPECT_EQ(call.optimizeRun().files, 2);
  const auto files = observer.column(0);
  EXPECT_NE(std::find(files.begin(), files.end(), "Shop/index.html"), files.end());
  EXPECT_GT(run.context().totalSaved, 0);
  EXPECT_NE(testing::Site::read(site.logs + "RerozovarLog").find("index.html"), std::string::npos);
}

}  // namespace
}  // namespace trimora
