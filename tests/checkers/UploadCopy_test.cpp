// The copy the user uploads over the life of a site: the duplicate-folder
// jobs as the start-up and the Extra menu run them, and the processing runs
// between them, through the real functions.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "checkers/DuplicateJobs.h"
#include "checkers/WholeRun.h"
#include "platform/Folders.h"
#include "support/FileModesHold.h"

namespace trimora::testing {

namespace {

const std::string kPage =
    "<html>\n<head>\n<title>Shop</title>\n</head>\n<body>\n\n<p>   Our   shop   </p>\n</body>\n</html>\n";

// The row of the file whose label ends with name, "" for none.
std::string rowOf(const WholeRunResult& r, const std::string& name) {
  for (const auto& row : r.rows) {
    const std::string& label = row.cells.at(0);
    if (label.size() >= name.size() && label.compare(label.size() - name.size(), name.size(), name) == 0)
      return label;
  }
  return {};
}

}  // namespace

// A web folder with another user's folder and file in it, duplicated at the
// first start-up and optimized whole; then a page is edited, the program
// started again, and a File Size run made. The start-up names what it
// cannot read once and keeps every reference copy, so the run takes in the
// edit and the copy to upload holds it.
TEST(UploadCopy, AnUnreadableItemNeitherHidesAnEditNorComesBackAtEveryStart) {
  Site site;
  for (const char* f : {"a.html", "b.html", "private/notes.html", "secret.html", "z/last.html"})
    site.file("Sites/Shop/" + std::string(f), kPage);
  FileModesHold asUser;
  ASSERT_EQ(::chmod((site.web + "private").c_str(), 0), 0);
  ASSERT_EQ(::chmod((site.web + "secret.html").c_str(), 0), 0);
  Settings settings = runSettings();
  Jobs jobs(site, settings);

  jobs.run(DuplicateMode::Duplicate);  // the first start-up
  ASSERT_GE(jobs.dialogs.count(), 1u);
  EXPECT_EQ(jobs.dialogs.count(), 1u);
  EXPECT_EQ(jobs.dialogs.shown()[0].message,
            "An error of type 13 occurred while duplicating your web folder.");
  EXPECT_EQ(jobs.dialogs.shown()[0].explanation, "Sites/Shop/private/");
  EXPECT_NE(jobs.log.find("\n\nCould not read folder Sites/Shop/private/: Permission denied\n"
                          "Could not copy Sites/Shop/secret.html into the duplicate: Permission denied\n"),
            std::string::npos)
      << jobs.log;
  const std::string dup = site.output + "Shop/";
  for (const char* f : {"a.html", "b.html", "z/last.html"}) EXPECT_EQ(Site::read(dup + f), kPage) << f;

  RunInput whole = webFolderRun(site, RunFunction::Optimize);
  ASSERT_NE(rowOf(runWhole(site, settings, whole, nullptr, false), "a.html"), "");
  const std::string optimized = Site::read(dup + "a.html");
  ASSERT_LT(optimized.size(), kPage.size());

  const std::string edit = "<html><body><p>Our shop  has moved.</p></body></html>\n";
  ASSERT_EQ(edit.size(), 54u);
  site.file("Sites/Shop/a.html", edit);
  const DuplicateJobResult again = jobs.run(DuplicateMode::Duplicate);  // the next start-up
  EXPECT_EQ(again.filesCopied, 0);
  EXPECT_EQ(jobs.dialogs.count(), 1u) << "alerts again";
  EXPECT_EQ(jobs.log, "");

  settings.setRadio("FileSize");
  whole.smartHandlingOn = true;
  const WholeRunResult sized = runWhole(site, settings, whole, nullptr, false);
  EXPECT_NE(rowOf(sized, "a.html"), "");
  EXPECT_EQ(rowOf(sized, "b.html"), "");  // unchanged in size
  const std::string uploaded = Site::read(dup + "a.html");
  EXPECT_NE(uploaded.find("Our shop has moved."), std::string::npos) << uploaded;
}

// With the duplicate's name in capitals, a folder of the web folder named
// like the web folder itself is a folder like any other: Synchronize makes
// it under its own name and the runs after it write into it as it is.
TEST(UploadCopy, CapitalsNameTheDuplicateOnlyNotAFolderInside) {
  Site site;
  site.file("Sites/Shop/index.html", kPage);
  Settings settings = runSettings();
  settings.set("CapDupWebFolderName", true);
  Jobs jobs(site, settings);
  jobs.run(DuplicateMode::Duplicate);
  site.file("Sites/Shop/Shop/p.html", kPage);
  jobs.run(DuplicateMode::Synchronize);
  EXPECT_NE(jobs.log.find("Created folder Rerozovar Output/SHOP/Shop/\n"), std::string::npos) << jobs.log;
  auto namesIn = [](const std::string& folder) {
    std::vector<std::string> names;
    EXPECT_TRUE(platform::listDirectory(folder, names));
    std::sort(names.begin(), names.end());
    return names;
  };
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(namesIn(site.output), std::vector<std::string>{"SHOP"});
    EXPECT_EQ(namesIn(site.output + "SHOP/"), (std::vector<std::string>{"Shop", "index.html"}));
    runWhole(site, settings, webFolderRun(site, RunFunction::Optimize), nullptr, false);
  }
  EXPECT_LT(Site::read(site.output + "SHOP/Shop/p.html").size(), kPage.size());
  jobs.run(DuplicateMode::Synchronize);
  EXPECT_EQ(jobs.log.find("Renamed"), std::string::npos) << jobs.log;
}

}  // namespace trimora::testing
