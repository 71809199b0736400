#include "processing/OptimizeCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "app/FileKinds.h"
#include "app/ScriptedDialogs.h"
#include "processing/Run.h"
#include "processing/RunPaths.h"
#include "processing/RunTestSupport.h"
#include "processing/WorkerPool.h"
#include "rerozovar/images/ImageTestSupport.h"
#include "support/SmallDisk.h"
#include "support/Slowdown.h"
#include "rerozovar/OptimizeModule.h"
#include "rerozovar/OptimizerTools.h"
#include "settings/FileExtensions.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

namespace trimora {
namespace {

// An "Optimize Web Files" run over the whole web folder of a site.
struct OptimizeRunOf {
  testing::Recorder observer;
  ScriptedDialogs dialogs;
  OptimizeCall call;
  explicit OptimizeRunOf(testing::Site& site) {
    Settings settings = testing::runSettings();
    RunInput input = testing::webFolderRun(site, RunFunction::Optimize);
    trimora::Run run(settings, input, observer, dialogs, {&call, nullptr, nullptr});
    run.run({});
  }
};

// A whole "Optimize Web Files" run: the run walks the web folder, the page
// optimizer writes the duplicate, its rows and totals reach the run's log.
TEST(OptimizeCall, RunOptimizesIntoTheDuplicate) {
  testing::Site site;
  site.file("Sites/Shop/index.html", "<p>x</p>\r\n\r\n<p>y</p>\r\n");
  site.file("Sites/Shop/css/main.css", "p { color : #ffffff ; }\r\n");
  OptimizeRunOf done(site);
  auto& observer = done.observer;
  auto& call = done.call;

  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
  const std::string page = testing::Site::read(site.output + "Shop/index.html");
  EXPECT_NE(page.find("<p>x</p>"), std::string::npos);
  EXPECT_LT(page.size(), 22u) << "the blank line goes";
  EXPECT_TRUE(platform::isRegularFile(site.output + "Shop/css/main.css"));
  EXPECT_EQ(call.optimizeRun().files, 2);
  const auto files = observer.column(0);
  EXPECT_NE(std::find(files.begin(), files.end(), "Shop/index.html"), files.end());
  EXPECT_GT(call.optimizeRun().totalSaved, 0);
  EXPECT_NE(testing::Site::read(site.logs + "RerozovarLog").find("index.html"), std::string::npos);
}

// A full disk under the output folder: the page that cannot be written says
// why, and the run stops there with a message instead of failing page after
// page.
TEST(OptimizeCall, AFullDiskStopsTheRunWithItsReason) {
  testing::Site site;
  if (!testing::mountSmallDisk(site.output, 64 * 1024))
    GTEST_SKIP() << "no small file system can be mounted here";
  for (int i = 0; i < 6; ++i)
    site.file("Sites/Shop/p" + std::to_string(i) + ".html", std::string(30000, 'x'));
  OptimizeRunOf done(site);
  auto& call = done.call;

  const auto c0 = done.observer.column(0), c1 = done.observer.column(1);
  const auto failed = std::find(c1.begin(), c1.end(), "(error: No space left on device)");
  ASSERT_NE(failed, c1.end());
  // Nothing was tried after that page.
  EXPECT_EQ(static_cast<std::size_t>(failed - c1.begin()) + 1, static_cast<std::size_t>(call.optimizeRun().files));
  EXPECT_LT(call.optimizeRun().files, 6);
  EXPECT_EQ(call.optimizeRun().writeErrors, 1);
  EXPECT_NE(std::find(c0.begin(), c0.end(), "- Aborted by program -"), c0.end());
  EXPECT_TRUE(done.observer.report.abortedByProgram);
  EXPECT_EQ(done.dialogs.lastMessage(), "The optimized files cannot be written: the disk is full.");
}

// Where a run over the whole web folder "Shop" of site reads and writes.
RunPlaces placesOf(const testing::Site& site) {
  RunPlaces places;
  places.webFolderPath = site.web;
  places.webFolderName = "Shop";
  places.canonicalWebFolder = RunPaths::canonicalFolder(site.web);
  places.outputPath = site.output;
  places.duplicatePath = site.output + "Shop/";
  places.backupRoot = site.prefs + "Trimora Backup/";
  places.backupFolder = places.backupRoot + "Shop/";
  return places;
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
  RunInput input = testing::webFolderRun(site, RunFunction::Optimize);
  OptimizeCall call;
  trimora::Run(settings, input, observer, dialogs, {&call, nullptr, nullptr}).run({});

  // Page by page.
  testing::Site alone;
  fs::copy(fixture, alone.web, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const RunPlaces places = placesOf(alone);
  OptimizeRun direct;
  direct.places = &places;
  direct.tools = OptimizeModule::builtInTools(settings, alone.web);
  RunObserver quiet;
  std::size_t compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(alone.web)) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = fs::relative(entry.path(), alone.web).string();
    const std::string name = entry.path().filename().string();
    std::string text;
    if (!FileKinds::isImageName(name)) platform::readFile(entry.path().string(), text);
    platform::makeDirectories(platform::parentPath(alone.output + "Shop/" + rel));
    OptimizeModule::OptimizeFile(settings, quiet, direct, entry.path().string(), text, rel);
    const std::string viaRun = testing::Site::read(site.output + "Shop/" + rel);
    EXPECT_FALSE(viaRun.empty()) << rel;
    EXPECT_EQ(viaRun, testing::Site::read(alone.output + "Shop/" + rel)) << rel;
    ++compared;
  }
  EXPECT_EQ(compared, 7u);
}

// The threads a worker's context lends are where an image's trials run;
// the image comes out the same as on one thread.
TEST(OptimizeCall, AnImagesTrialsRunOnTheThreadsTheRunLends) {
  // Counts the threads its tasks ran on.
  struct Watched : platform::TaskSpreader {
    explicit Watched(platform::TaskSpreader& to) : to(to) {}
    platform::TaskSpreader& to;
    std::mutex m;
    std::set<std::thread::id> used;
    unsigned threads() const override { return to.threads(); }
    void spread(std::size_t count, unsigned most, const Task& task) override {
      to.spread(count, most, [&](std::size_t i, unsigned slot) {
        {
          std::lock_guard lock(m);
          used.insert(std::this_thread::get_id());
        }
        task(i, slot);
      });
    }
  };
  testing::Site site;
  const std::string source = images::testing::translucentPhotoPng(320, 240);
  const std::string path = site.file("Sites/Shop/big.png", source);
  const RunPlaces places = placesOf(site);
  platform::makeDirectories(places.duplicatePath);
  const Settings settings = testing::runSettings();
  platform::OwnThreads oneThread(1);
  WorkerPool workers(4);
  std::string written[2];
  std::size_t threadsUsed[2];
  platform::TaskSpreader* lent[2] = {&oneThread, &workers};
  for (int k = 0; k < 2; ++k) {
    Watched watched(*lent[k]);
    RunObserver quiet;
    ScriptedDialogs dialogs;
    RunContext context(settings, quiet, dialogs, {});
    context.places = places;
    context.threads = &watched;
    OptimizeCall call;
    call.beginRun(context);
    EXPECT_EQ(call.handle(FileItem{path, "big.png", "big.png", true, source.size()}, {}, "big.png", context),
              FileOutcome::Done);
    written[k] = testing::Site::read(places.duplicatePath + "big.png");
    threadsUsed[k] = watched.used.size();
  }
  EXPECT_EQ(threadsUsed[0], 1u);
  EXPECT_GE(threadsUsed[1], 2u);
  ASSERT_FALSE(written[0].empty());
  EXPECT_LT(written[0].size(), source.size());
  EXPECT_TRUE(written[0] == written[1]);
}

// Stop while a large picture's trials keep every worker busy: the run ends
// soon after, not when the picture would have been done, and the picture's
// copy in the duplicate is the picture as read.
TEST(OptimizeCall, AStopEndsALargeImagesTrialsAndKeepsItsCopyAsRead) {
  // Asks for the stop once the picture is at work.
  struct StopAtThePicture : testing::Recorder {
    std::stop_source stop;
    std::chrono::steady_clock::time_point asked{};
    void status(std::string_view t) override {
      if (t == "Optimizing PNG image - please wait" && !stop.stop_requested()) {
        asked = std::chrono::steady_clock::now();
        stop.request_stop();
      }
      testing::Recorder::status(t);
    }
  };
  testing::Site site;
  const std::string source = images::testing::translucentPhotoPng(1400, 1000);
  site.file("Sites/Shop/big.png", source);
  site.file("Sites/Shop/index.html", "<p>x</p>\r\n");
  for (const int workers : {1, 8}) {
    Settings settings = testing::runSettings();
    settings.set("WorkerThreads", static_cast<long long>(workers));
    StopAtThePicture observer;
    ScriptedDialogs dialogs;
    OptimizeCall call;
    trimora::Run run(settings, testing::webFolderRun(site, RunFunction::Optimize), observer, dialogs,
                     {&call, nullptr, nullptr});
    run.run(observer.stop.get_token());
    const auto took = std::chrono::steady_clock::now() - observer.asked;
    ASSERT_TRUE(observer.stop.stop_requested()) << workers;
    EXPECT_LT(took, std::chrono::seconds(1) * testing::kSlowdown) << workers;
    EXPECT_TRUE(observer.report.stoppedByUser) << workers;
    EXPECT_TRUE(testing::Site::read(site.output + "Shop/big.png") == source) << workers;
  }
}

// A GIF's header: enough for its width and height to be measured.
std::string gif(unsigned w, unsigned h) {
  return std::string("GIF89a") + char(w) + '\0' + char(h) + '\0' + std::string("\xf7\0\0", 3);
}

struct OptimizeRunTest : ::testing::Test {
  testing::Site site;
  testing::Recorder observer;
  ScriptedDialogs dialogs;
  Settings settings = testing::runSettings();
  RunInput input = testing::webFolderRun(site, RunFunction::Optimize);
  OptimizeCall call;
  void run() {
    observer.reset();
    trimora::Run r(settings, input, observer, dialogs, {&call, nullptr, nullptr});
    r.run({});
  }
};

TEST_F(OptimizeRunTest, PagesLandInTheCapitalisedDuplicate) {
  site.file("Sites/Shop/index.html", "<p>x</p>");
  site.file("Sites/Shop/sub/page.html", "<p>y</p>");
  settings.set("CapDupWebFolderName", true);
  run();
  EXPECT_TRUE(platform::isRegularFile(site.output + "SHOP/index.html"));
  EXPECT_TRUE(platform::isRegularFile(site.output + "SHOP/sub/page.html"));
  EXPECT_FALSE(platform::exists(site.output + "Shop")) << "no second duplicate";
  EXPECT_EQ(observer.column(0)[0], "Shop/index.html") << "the label keeps the web folder's name";
}

TEST_F(OptimizeRunTest, SizeModeKeepsReferenceCopiesInTheWebFoldersBackupOnce) {
  site.file("Sites/Shop/index.html", "<p>x</p>");
  site.file("Sites/Shop/a/b/page.html", "<p>y</p>");
  settings.setRadio("FileSize");
  input.smartHandlingOn = true;
  run();
  EXPECT_EQ(call.optimizeRun().files, 2);
  const std::string backup = site.prefs + "Trimora Backup/Shop/";
  EXPECT_EQ(testing::Site::read(backup + "index.html"), "<p>x</p>");
  EXPECT_EQ(testing::Site::read(backup + "a/b/page.html"), "<p>y</p>");
  EXPECT_FALSE(platform::exists(backup + "Shop"));

  // Nothing changed in size: nothing is handled again.
  site.file("Sites/Shop/a/b/page.html", "<p>z</p>");
  run();
  EXPECT_EQ(call.optimizeRun().files, 0);
  EXPECT_EQ(observer.column(0),
            std::vector<std::string>{"- Smart Handling is on. No files have been changed in size -"});
}

// Dropped pages of two other web folders, one after the other: each goes
// into its own duplicate, with the sizes of its own web folder's images.
TEST_F(OptimizeRunTest, ASwitchingRunUsesEachWebFoldersOwnPlaces) {
  settings.set("AddWHAttributesToOpt", true);
  settings.set("FileExtensions", std::vector<std::string>{".html"});
  std::vector<std::string> dropped;
  for (const auto& [name, w, h] : {std::tuple{"Blog", 4u, 3u}, {"Docs", 9u, 8u}}) {
    const std::string folder = site.folder("Sites/" + std::string(name));
    site.file("Sites/" + std::string(name) + "/pic.gif", gif(w, h));
    dropped.push_back(site.file("Sites/" + std::string(name) + "/p.html", "<img src=\"pic.gif\">"));
    input.webFolders.push_back({name, folder});
  }
  input.scope = RunScope::File;
  input.filesDropped = true;
  input.droppedFiles = dropped;
  input.settingsForWebFolder = [&](const WebFolderEntry&) { return settings; };
  run();
  ASSERT_EQ(observer.switches.size(), 2u);
  EXPECT_NE(testing::Site::read(site.output + "Blog/p.html").find("width=4 height=3"),
            std::string::npos);
  EXPECT_NE(testing::Site::read(site.output + "Docs/p.html").find("width=9 height=8"),
            std::string::npos);
  EXPECT_EQ(observer.report.webFolderPath, site.root + "Sites/Docs/");
}

// A PNG of one pixel.
std::string onePixelPng() {
  static const unsigned char kOnePixel[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
      0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
      0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08,
      0xd7, 0x63, 0x38, 0xc1, 0xc5, 0x05, 0x00, 0x02, 0x7a, 0x00, 0xdd, 0xb6, 0x04, 0x5d,
      0x22, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  return std::string(reinterpret_cast<const char*>(kOnePixel), sizeof kOnePixel);
}

// Files added to the web folder after its duplicate was made, that no run
// handles (a PDF, a text file): the first image written where none stood
// brings them in, once, whatever the number of workers.
TEST_F(OptimizeRunTest, AnImageNewToTheDuplicateBringsTheFilesItLacks) {
  for (const long long workers : {1LL, 4LL}) {
    SCOPED_TRACE(workers);
    testing::Site s;
    input = testing::webFolderRun(s, RunFunction::Optimize);
    settings.set("WorkerThreads", workers);
    s.file("Sites/Shop/index.html", "<p>x</p>");
    s.file("Sites/Shop/old.pdf", "old");
    run();
    ASSERT_TRUE(platform::writeFileAtomic(s.output + "Shop/old.pdf", "kept"));

    s.file("Sites/Shop/img/new.png", onePixelPng());
    s.file("Sites/Shop/docs/manual.pdf", "manual");
    s.file("Sites/Shop/notes.txt", "notes");
    testing::Site::setTime(s.file("Sites/Shop/.secret.txt", "hidden"), 1600000000);
    s.file("Sites/Shop/.hidden/inside.txt", "in a hidden folder");
    std::filesystem::create_symlink(s.web + "notes.txt", s.web + "link.txt");
    testing::Site::setTime(s.web + "docs/manual.pdf", 1600000000);
    run();
    EXPECT_EQ(testing::Site::read(s.output + "Shop/docs/manual.pdf"), "manual");
    EXPECT_EQ(testing::Site::read(s.output + "Shop/notes.txt"), "notes");
    EXPECT_EQ(testing::Site::read(s.output + "Shop/.hidden/inside.txt"), "in a hidden folder");
    EXPECT_TRUE(platform::isRegularFile(s.output + "Shop/img/new.png"));
    EXPECT_EQ(testing::Site::read(s.output + "Shop/old.pdf"), "kept") << "what is there stays";
    EXPECT_FALSE(platform::exists(s.output + "Shop/.secret.txt"));
    EXPECT_FALSE(platform::exists(s.output + "Shop/link.txt"));
    struct stat st {};
    ASSERT_EQ(::stat((s.output + "Shop/docs/manual.pdf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1600000000) << "a copy keeps its file's dates";
    EXPECT_EQ(std::count(observer.statuses.begin(), observer.statuses.end(),
                         "Updating your duplicate web folder - please wait"),
              1);

    // Every image has its output now: no copy is made.
    run();
    EXPECT_EQ(std::count(observer.statuses.begin(), observer.statuses.end(),
                         "Updating your duplicate web folder - please wait"),
              0);
  }
}

TEST_F(OptimizeRunTest, ManyPNGsAreReportedForTheLevelAdvice) {
  const std::string png = onePixelPng();
  settings.set("ConvertPNG", true);
  settings.set("OptimizePNGimages", true);
  settings.set("PNGcompressionLevel", 0LL);
  site.file("Sites/Shop/index.html", "<p>x</p>");
  run();
  EXPECT_FALSE(observer.report.hasPNGs);
  for (int i = 0; i < 101; ++i) site.file("Sites/Shop/img/p" + std::to_string(i) + ".png", png);
  run();
  EXPECT_TRUE(observer.report.hasPNGs) << "more than 100 PNGs";
  EXPECT_TRUE(observer.report.offerPngAdvice);
}

}  // namespace
}  // namespace trimora
