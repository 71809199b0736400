/*
 * Runs whole CheckTags passes over small sites and checks what reaches the outside: report rows,
 * alerts, progress values, the history log and the files in the output and backup folders. A test
 * writes its pages through testing::Site, adjusts Settings and RunInput, hands a TagCheckCall to
 * trimora::Run and afterwards reads the recorder, the dialogs or the files back. The later tests
 * share a fixture whose run() can be called repeatedly, so settings and input have to be changed
 * before that call.
 */
#include "checkers/tags/TagCheckCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "app/ScriptedDialogs.h"
#include "processing/Run.h"
#include "processing/RunTestSupport.h"
#include "rerozovar/attributes/AttributeCompletion.h"

namespace trimora {
namespace {

// A whole "Check (and Complete) Tags" run over a small site: the run walks
// the pages, the tag checker reports and completes, the duplicate gets the
// completed page, the history log the rows.
TEST(TagCheckCall, RunChecksCompletesAndLogs) {
  testing::Site site;
  site.file("Sites/Shop/index.html", "<b>bold\r\n<img src=\"pics/a.gif\">\r\n");
  site.file("Sites/Shop/plain.htm", "<i>x</i>\n");
  // The length 13 is given because the data holds zero bytes, at which a plain literal would be
  // cut off. After the six signature bytes come width and height, low byte first: 4 and 3, the
  // values the completed img tag shows below.
  site.file("Sites/Shop/pics/a.gif", std::string("GIF89a\x04\0\x03\0\xf7\0\0", 13));
  testing::Recorder observer;
  ScriptedDialogs dialogs;
  Settings settings = testing::runSettings();
  settings.set("FileExtensions", std::vector<std::string>{".html", ".htm", ".gif"});
  settings.set("AddMissingWHAttributes", true);
  settings.set("AddMissingAltAttributes", true);
  RunInput input = testing::webFolderRun(site, RunFunction::CheckTags);

  tags::TagCheckCall call;
  trimora::Run run(settings, input, observer, dialogs, {nullptr, &call, nullptr});
  run.run({});

  const auto reports = observer.column(1);
  // Searched for one by one, so further rows and their order do not matter here.
  for (const char* expected : {" Found    1 incomplete <b>  </b> tag pair",
                               " Added    1 missing width and height attribute",
                               " Added    1 missing alt attribute"})
    EXPECT_NE(std::find(reports.begin(), reports.end(), expected), reports.end()) << expected;
  // Only the attributes are completed: the unclosed <b> is reported but left as it stands, and the
  // CRLF line ends survive.
  EXPECT_EQ(testing::Site::read(site.output + "Shop/index.html"),
            "<b>bold\r\n<img src=\"pics/a.gif\" alt=\"\" width=4 height=3>\r\n");
  const std::string log = testing::Site::read(site.logs + "TagCheckerLog");
  EXPECT_NE(log.find("incomplete <b>"), std::string::npos) << log;
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
}

// A run whose image measuring fails unexpectedly: the alert of the width
// and height completion for each page it failed on, with the page named,
// and the run goes on with every page and every other check.
TEST(TagCheckCall, AFailedWidthAndHeightCompletionIsToldAndTheRunGoesOn) {
  // Both questions are answered with true so that the completion gets as far as measuring, where
  // the exception is thrown.
  struct FailingLookup : attributes::ImageLookup {
    bool resolves(const std::string&) override { return true; }
    bool exists(const std::string&) override { return true; }
    std::optional<attributes::ImageSize> measure(const std::string&) override {
      throw std::runtime_error("out of memory");
    }
  };
  testing::Site site;
  site.file("Sites/Shop/a.html", "<b><img src=\"x.gif\">");
  site.file("Sites/Shop/b.html", "<i>");
  site.file("Sites/Shop/c.html", "<img src=\"y.gif\">");
  testing::Recorder observer;
  ScriptedDialogs dialogs;
  Settings settings = testing::runSettings();
  settings.set("AddMissingWHAttributes", true);
  settings.set("AddMissingAltAttributes", false);  // the alt report stands instead
  tags::TagCheckCall call([](const std::string&) { return std::make_unique<FailingLookup>(); });
  trimora::Run run(settings, testing::webFolderRun(site, RunFunction::CheckTags), observer, dialogs,
                   {nullptr, &call, nullptr});
  run.run({});
  // Two alerts for three pages, since b.html has no image to measure. The assertion stops the test
  // here on any other count, because the loop indexes both entries.
  ASSERT_EQ(dialogs.shown().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(dialogs.shown()[i].message,
              "An unexpected error occurred while adding missing Width and Height attributes.");
    EXPECT_EQ(dialogs.shown()[i].explanation, std::string(i ? "c" : "a") + ".html: out of memory");
  }
  // The whole column is compared, in page order: two rows for a.html, one for b.html, one for
  // c.html. This also proves that no row claims an added width or height.
  EXPECT_EQ(observer.column(1), (std::vector<std::string>{
                                    " Found    1 incomplete <b>  </b> tag pair",
                                    " Found no alt attribute in    1 img tag",
                                    " Found    1 incomplete <i>  </i> tag pair",
                                    " Found no alt attribute in    1 img tag"}));
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
}

// Width and height each get one byte and a zero high byte, so sizes must stay below 256.
std::string gif(unsigned w, unsigned h) {
  return std::string("GIF89a") + char(w) + '\0' + char(h) + '\0' + std::string("\xf7\0\0", 3);
}

// The site has to be declared before input, whose initializer uses it; members are built in
// declaration order.
struct TagRunTest : ::testing::Test {
  testing::Site site;
  testing::Recorder observer;
  ScriptedDialogs dialogs;
  Settings settings = testing::runSettings();
  RunInput input = testing::webFolderRun(site, RunFunction::CheckTags);
  tags::TagCheckCall call;
  void SetUp() override {
    settings.set("FileExtensions", std::vector<std::string>{".html"});
    settings.set("AddMissingWHAttributes", true);
    settings.set("AddMissingAltAttributes", false);
  }
  // Clears the recorder so that its rows belong to the latest run alone. The Run is new each time
  // while the call object stays, so a second run also shows whether anything left in it does harm.
  void run() {
    observer.reset();
    trimora::Run r(settings, input, observer, dialogs, {nullptr, &call, nullptr});
    r.run({});
  }
};

TEST_F(TagRunTest, CompletedPagesLandInTheCapitalisedDuplicate) {
  site.file("Sites/Shop/pic.gif", gif(4, 3));
  site.file("Sites/Shop/sub/p.html", "<img src=\"../pic.gif\">");
  settings.set("CapDupWebFolderName", true);
  run();
  EXPECT_EQ(testing::Site::read(site.output + "SHOP/sub/p.html"),
            "<img src=\"../pic.gif\" width=4 height=3>");
  // The page must not land a second time under the name as the web folder spells it.
  EXPECT_FALSE(platform::exists(site.output + "Shop"));
}

TEST_F(TagRunTest, SizeModeKeepsReferenceCopiesInTheWebFoldersBackupOnce) {
  site.file("Sites/Shop/a/p.html", "<b>");
  settings.setRadio("FileSize");
  input.smartHandlingOn = true;
  run();
  // The reference copy holds the page as the first run found it, directly below the web folder's
  // name; the next check rules out that name being nested twice.
  EXPECT_EQ(testing::Site::read(site.prefs + "Trimora Backup/Shop/a/p.html"), "<b>");
  EXPECT_FALSE(platform::exists(site.prefs + "Trimora Backup/Shop/Shop"));
  // Both contents are three bytes long, so a comparison by size sees no change although the text
  // differs.
  site.file("Sites/Shop/a/p.html", "<i>");  // the same size
  run();
  EXPECT_EQ(observer.column(0),
            std::vector<std::string>{"- Smart Handling is on. No files have been changed in size -"});
}

TEST_F(TagRunTest, ASwitchingRunUsesEachWebFoldersOwnPlaces) {
  std::vector<std::string> dropped;
  // Both folders use the same file names but different image sizes. If the run kept the first
  // folder's places after switching, the Docs page would get 4 and 3 instead of 9 and 8, or land
  // in the wrong folder.
  for (const auto& [name, w, h] : {std::tuple{"Blog", 4u, 3u}, {"Docs", 9u, 8u}}) {
    input.webFolders.push_back({name, site.folder("Sites/" + std::string(name))});
    site.file("Sites/" + std::string(name) + "/pic.gif", gif(w, h));
    dropped.push_back(site.file("Sites/" + std::string(name) + "/p.html", "<img src=\"pic.gif\">"));
  }
  input.scope = RunScope::File;
  input.filesDropped = true;
  input.droppedFiles = dropped;
  run();
  EXPECT_EQ(testing::Site::read(site.output + "Blog/p.html"), "<img src=\"pic.gif\" width=4 height=3>");
  EXPECT_EQ(testing::Site::read(site.output + "Docs/p.html"), "<img src=\"pic.gif\" width=9 height=8>");
}

// The bar follows the page's own check only in a run of one page; over
// several dropped pages it counts the pages and never starts again.
TEST_F(TagRunTest, TheBarFollowsOnePagesCheckOnly) {
  struct Bar : testing::Recorder {
    std::vector<std::pair<long, long>> shown;
    void progress(long value, long maximum) override { shown.emplace_back(value, maximum); }
  } bar;
  const std::string page = "<p><b>x</p>\n";
  const std::string a = site.file("Sites/Shop/a.html", page), b = site.file("Sites/Shop/b.html", page);
  const auto check = [&](std::vector<std::string> dropped) {
    bar.shown.clear();
    input.scope = RunScope::File;
    // With an empty list nothing counts as dropped, and the run takes its single page from
    // chosenFile.
    input.filesDropped = dropped.size() > 0;
    input.chosenFile = a;
    input.droppedFiles = std::move(dropped);
    trimora::Run r(settings, input, bar, dialogs, {nullptr, &call, nullptr});
    r.run({});
    return bar.shown;
  };
  // These runs have at most two pages, so a maximum above 2 can't be a count of pages and must
  // come from a page's own check.
  const auto pageBar = [](const std::pair<long, long>& p) { return p.second > 2; };

  // One page reaches the run in two ways, as the chosen file and as a single dropped file.
  for (const std::vector<std::string>& one : {std::vector<std::string>{}, {a}}) {
    const auto shown = check(one);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), pageBar)) << "the page's check drives the bar";
  }
  const auto shown = check({a, b});
  EXPECT_FALSE(std::any_of(shown.begin(), shown.end(), pageBar));
  // The count has to arrive at its end, two of two pages.
  EXPECT_NE(std::find(shown.begin(), shown.end(), std::pair<long, long>{2, 2}), shown.end());
  // Neighbouring values are compared only where both have the maximum 2, as values on different
  // scales say nothing about going back. Repeating a value is allowed.
  for (std::size_t i = 1; i < shown.size(); ++i) {
    if (shown[i].second == 2 && shown[i - 1].second == 2) {
      EXPECT_GE(shown[i].first, shown[i - 1].first) << "the bar went back at " << i;
    }
  }
}

}  // namespace
}  // namespace trimora
