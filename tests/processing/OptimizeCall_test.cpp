#include "processing/OptimizeCall.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/ScriptedDialogs.h"
#include "processing/Run.h"
#include "processing/RunPaths.h"
#include "processing/RunTestSupport.h"
#include "rerozovar/OptimizeModule.h"
#include "rerozovar/OptimizerTools.h"
#include "settings/FileExtensions.h"

#include <filesystem>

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
  RunInput input = testing::webFolderRun(site, 0);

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

// The run hands every page to the optimizer exactly as a direct call would:
// the duplicate of the fixture site is byte for byte what the optimizer
// writes when called page by page.
TEST(OptimizeCall, RunWritesWhatTheOptimizerWritesAlone) {
  namespace fs = std::filesystem;
  const fs::path fixture = fs::path(TRIMORA_FIXTURES) / "pipeline" / "site";
  Settings settings = testing::runSettings();
  settings.set("FileExtensions", FileExtensions::defaults());
  for (const char* on : {"RemoveComments", "RemoveReturns", "RemoveSpace", "RemoveCSScomments",
                         "RemoveCommentsJS", "OptimizeJPEGimages", "OptimizePNGimages"})
    settings.set(on, true);

  // Through the run.
  testing::Site site;
  fs::copy(fixture, site.web, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  testing::Recorder observer;
  ScriptedDialogs dialogs;
  RunInput input = testing::webFolderRun(site, 0);
  OptimizeCall call;
  trimora::Run(settings, input, observer, dialogs, {&call, nullptr, nullptr}).run({});

  // Page by page.
  testing::Site alone;
  fs::copy(fixture, alone.web, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  OptimizeRun direct;
  direct.thisWebFolderPath = alone.web;
  direct.WebFolderName = "Shop";
  direct.RerozovarOutputPath = alone.output;
  direct.backupFolder = alone.prefs + "Trimora Backup/";
  direct.tools = OptimizeModule::builtInTools(settings, alone.web);
  RunObserver quiet;
  std::size_t compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(alone.web)) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = fs::relative(entry.path(), alone.web).string();
    const std::string name = entry.path().filename().string();
    std::string text;
    if (!RunPaths::isImageName(name)) platform::readFile(entry.path().string(), text);
    platform::makeDirectories(platform::parentPath(alone.output + "Shop/" + rel));
    OptimizeModule::OptimizeFile(settings, quiet, direct, entry.path().string(), text, rel);
    const std::string viaRun = testing::Site::read(site.output + "Shop/" + rel);
    EXPECT_FALSE(viaRun.empty()) << rel;
    EXPECT_EQ(viaRun, testing::Site::read(alone.output + "Shop/" + rel)) << rel;
    ++compared;
  }
  EXPECT_EQ(compared, 7u);
}

}  // namespace
}  // namespace trimora
