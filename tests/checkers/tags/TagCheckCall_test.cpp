#include "checkers/tags/TagCheckCall.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/ScriptedDialogs.h"
#include "processing/Run.h"
#include "processing/RunTestSupport.h"

namespace trimora {
namespace {

// A whole "Check (and Complete) Tags" run over a small site: the run walks
// the pages, the tag checker reports and completes, the duplicate gets the
// completed page, the history log the rows.
TEST(TagCheckCall, RunChecksCompletesAndLogs) {
  testing::Site site;
  site.file("Sites/Shop/index.html", "<b>bold\r\n<img src=\"pics/a.gif\">\r\n");
  site.file("Sites/Shop/plain.htm", "<i>x</i>\n");
  site.file("Sites/Shop/pics/a.gif", std::string("GIF89a\x04\0\x03\0\xf7\0\0", 13));
  testing::Recorder observer;
  ScriptedDialogs dialogs;
  Settings settings = testing::runSettings();
  settings.set("FileExtensions", std::vector<std::string>{".html", ".htm", ".gif"});
  settings.set("AddMissingWHAttributes", true);
  settings.set("AddMissingAltAttributes", true);
  RunInput input = testing::webFolderRun(site, 1);

  tags::TagCheckCall call;
  trimora::Run run(settings, input, observer, dialogs, {nullptr, &call, nullptr});
  run.run({});

  const auto reports = observer.column(1);
  for (const char* expected : {" Found    1 incomplete <b>  </b> tag pair",
                               " Added    1 missing width and height attribute",
                               " Added    1 missing alt attribute"})
    EXPECT_NE(std::find(reports.begin(), reports.end(), expected), reports.end()) << expected;
  EXPECT_EQ(testing::Site::read(site.output + "Shop/index.html"),
            "<b>bold\r\n<img src=\"pics/a.gif\" alt=\"\" width=4 height=3>\r\n");
  const std::string log = testing::Site::read(site.logs + "TagCheckerLog");
  EXPECT_NE(log.find("incomplete <b>"), std::string::npos) << log;
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
}

}  // namespace
}  // namespace trimora
