// The copy the user uploads on the paths no site takes every day: a folder
// of the web folder renamed in letter case only, a symbolic link inside the
// duplicate, a duplicate on a disk that refuses some names. The duplicate-
// folder jobs and the processing runs between them, through the real
// functions.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>

#include "checkers/DuplicateJobs.h"
#include "checkers/WholeRun.h"
#include "rerozovar/images/ImageTestSupport.h"
#include "support/CaseFreeDisk.h"
#include "support/ListingFaults.h"

namespace trimora::testing {

namespace {

const std::string kPage =
    "<html>\n<head>\n<title>Shop</title>\n</head>\n<body>\n\n<p>   Our   shop   </p>\n</body>\n</html>\n";

// Whether a row of the run names the file at label (below "Shop/").
bool hasRow(const WholeRunResult& r, const std::string& label) {
  return std::any_of(r.rows.begin(), r.rows.end(),
                     [&](const LogListRow& row) { return row.cells.at(0) == "Shop/" + label; });
}

bool hasStatusRow(const WholeRunResult& r, const std::string& start) {
  return std::any_of(r.rows.begin(), r.rows.end(), [&](const LogListRow& row) {
    return row.cells.at(0).rfind(start, 0) == 0;
  });
}

// The files below the output folder's Shop/.
std::vector<std::string> duplicateFiles(const WholeRunResult& r) {
  std::vector<std::string> out;
  for (const auto& [path, bytes] : r.duplicate) out.push_back(path);
  return out;
}

// The output folder of site on a FAT disk mounted for the test, which
// ignores letter case, refuses some names Linux takes and keeps times to
// two seconds; why() says what the machine lacks where it could not be.
std::unique_ptr<CaseFreeDisk> outputOnFat(Site& site) {
  site.folder("stick");
  auto disk = std::make_unique<CaseFreeDisk>(site.root + "fat.img", site.root + "stick");
  if (disk->why().empty()) {
    site.output = site.root + "stick/Rerozovar Output/";
    site.folder("stick/Rerozovar Output");
  }
  return disk;
}

// The settings of the letter-case tests: both functions write a page, the
// tag check adding its picture's alt.
Settings caseSettings(bool considerCase) {
  Settings settings = runSettings();
  settings.set("ConsiderCase", considerCase);
  settings.set("CheckAltAttributes", true);
  settings.set("AddMissingAltAttributes", true);
  return settings;
}

// A page edited a little later than the copy was made.
void edit(Site& site, const std::string& rel, const std::string& words, std::time_t when) {
  Site::setTime(site.file("Sites/Shop/" + rel, "<html><body><p>" + words + "</p></body></html>\n"),
                when);
}

}  // namespace

// A folder renamed in letter case only (images to Images) and a page in it
// edited: every run and job after it finds the duplicate's folder for it,
// so the copy to upload holds the edit once, in one folder: the one of the
// web folder's name when case is considered (the mirror renames it), the
// duplicate's own otherwise.
TEST(UploadCopyPaths, AFolderRenamedInCaseOnlyKeepsOneFolderInTheCopy) {
  for (const bool considerCase : {false, true}) {
    SCOPED_TRACE(considerCase ? "ConsiderCase on" : "ConsiderCase off");
    Site site;
    const std::time_t made = std::time(nullptr) - 3600;
    Site::setTime(site.file("Sites/Shop/index.html", kPage), made);
    Site::setTime(site.file("Sites/Shop/images/a.html", kPage), made);
    const Settings settings = caseSettings(considerCase);
    Jobs jobs(site, settings);
    jobs.run(DuplicateMode::Duplicate);
    RunInput whole = webFolderRun(site, RunFunction::Optimize);
    runWhole(site, settings, whole, nullptr, false);

    ASSERT_EQ(::rename((site.web + "images").c_str(), (site.web + "Images").c_str()), 0);
    const std::string kept = considerCase ? "Shop/Images/a.html" : "Shop/images/a.html";
    const std::vector<std::string> oneFolder{kept, "Shop/index.html"};

    // A Date + Time run takes the edit.
    edit(site, "Images/a.html", "Edited  once.", made + 60);
    whole.smartHandlingOn = true;
    WholeRunResult r = runWhole(site, settings, whole, nullptr, false);
    EXPECT_TRUE(hasRow(r, "Images/a.html"));
    EXPECT_FALSE(hasStatusRow(r, "- Smart Handling is on. No files have been changed"));
    EXPECT_EQ(duplicateFiles(r), oneFolder);
    EXPECT_NE(r.duplicate[kept].find("Edited once."), std::string::npos) << r.duplicate[kept];

    // Synchronize leaves a new edit for the run that follows it, which
    // finds it.
    edit(site, "Images/a.html", "Edited  twice.", made + 120);
    jobs.run(DuplicateMode::Synchronize);
    EXPECT_NE(jobs.log.find("File to be optimized yet - Sites/Shop/Images/a.html"),
              std::string::npos)
        << jobs.log;
    RunInput followUp = whole;
    followUp.smartHandlingOn = false;
    followUp.isDupSmartHandling = true;
    r = runWhole(site, settings, followUp, nullptr, false);
    EXPECT_TRUE(hasRow(r, "Images/a.html"));
    EXPECT_FALSE(hasStatusRow(r, "- No web files were found -"));
    EXPECT_NE(r.duplicate[kept].find("Edited twice."), std::string::npos) << r.duplicate[kept];

    // Runs without smart handling, of both writers, write into it too.
    edit(site, "Images/a.html", "Edited thrice. <img src=\"x.gif\">", made + 180);
    whole.smartHandlingOn = false;
    r = runWhole(site, settings, whole, nullptr, false);
    EXPECT_EQ(duplicateFiles(r), oneFolder);
    EXPECT_NE(r.duplicate[kept].find("Edited thrice."), std::string::npos);
    r = runWhole(site, settings, webFolderRun(site, RunFunction::CheckTags), nullptr, false);
    EXPECT_EQ(duplicateFiles(r), oneFolder);
    EXPECT_NE(r.duplicate[kept].find("alt="), std::string::npos) << r.duplicate[kept];
  }
}

// A page renamed in letter case only (index.html to Index.html) and then
// edited: whatever takes the edit first, a Date + Time run, the run that
// follows a synchronize job, or a run of either writer without smart
// handling, finds the duplicate's index.html for its copy, writes the edit
// there and gives it the page's name, so the copy to upload holds the
// page once, edited; whether case is considered or not.
TEST(UploadCopyPaths, AFileRenamedInCaseOnlyKeepsOneCopy) {
  enum class First { DateTime, Synchronize, Optimize, CheckTags };
  for (const bool considerCase : {false, true})
    for (const First first : {First::DateTime, First::Synchronize, First::Optimize, First::CheckTags}) {
      SCOPED_TRACE(std::string(considerCase ? "ConsiderCase on, " : "ConsiderCase off, ") +
                   std::to_string(static_cast<int>(first)));
      Site site;
      const std::time_t made = std::time(nullptr) - 3600;
      Site::setTime(site.file("Sites/Shop/index.html", kPage), made);
      const Settings settings = caseSettings(considerCase);
      Jobs jobs(site, settings);
      jobs.run(DuplicateMode::Duplicate);
      RunInput whole = webFolderRun(site, RunFunction::Optimize);

      ASSERT_EQ(::rename((site.web + "index.html").c_str(), (site.web + "Index.html").c_str()), 0);
      edit(site, "Index.html", "Edited  once. <img src=\"x.gif\">", made + 60);
      WholeRunResult r;
      switch (first) {
        case First::DateTime:
          whole.smartHandlingOn = true;
          r = runWhole(site, settings, whole, nullptr, false);
          break;
        case First::Synchronize:
          jobs.run(DuplicateMode::Synchronize);
          EXPECT_NE(jobs.log.find("File to be optimized yet - Sites/Shop/Index.html"),
                    std::string::npos)
              << jobs.log;
          whole.isDupSmartHandling = true;
          r = runWhole(site, settings, whole, nullptr, false);
          break;
        case First::Optimize:
          r = runWhole(site, settings, whole, nullptr, false);
          break;
        case First::CheckTags:
          r = runWhole(site, settings, webFolderRun(site, RunFunction::CheckTags), nullptr, false);
          break;
      }
      EXPECT_TRUE(hasRow(r, "Index.html"));
      EXPECT_EQ(duplicateFiles(r), std::vector<std::string>{"Shop/Index.html"});
      const std::string copy = r.duplicate["Shop/Index.html"];
      EXPECT_NE(copy.find(first == First::CheckTags ? "alt=" : "Edited once."), std::string::npos)
          << copy;
    }
}

// A symbolic link inside the duplicate, where a folder of the web folder
// belongs, leading out of the output folder or into the web folder itself:
// an optimize run that brings in the duplicate's missing files (for an
// image whose copy is missing) writes nothing where it leads; the link
// gives way to a folder of the duplicate's own, which gets the files.
TEST(UploadCopyPaths, ALinkInTheDuplicateIsNeverWrittenThrough) {
  for (const char* target : {"elsewhere/", "Sites/Shop/media/"}) {
    SCOPED_TRACE(target);
    Site site;
    site.file("Sites/Shop/index.html", kPage);
    site.file("Sites/Shop/pic.png", images::testing::translucentPhotoPng(16, 16));
    site.file("Sites/Shop/media/sub/x.pdf", "%PDF-1.4 x");
    site.file("Sites/Shop/media/notes.txt", "notes");
    Settings settings = runSettings();
    Jobs jobs(site, settings);
    jobs.run(DuplicateMode::Duplicate);
    site.folder("elsewhere");
    const std::string dup = site.output + "Shop/";
    ASSERT_TRUE(platform::removeTree(dup + "media"));
    ASSERT_EQ(::unlink((dup + "pic.png").c_str()), 0);
    ASSERT_EQ(::symlink((site.root + target).c_str(), (dup + "media").c_str()), 0);
    const auto webBefore = tree(site.web);

    const WholeRunResult r =
        runWhole(site, settings, webFolderRun(site, RunFunction::Optimize), nullptr, false);
    EXPECT_TRUE(hasRow(r, "pic.png"));
    EXPECT_TRUE(tree(site.root + "elsewhere").empty());
    EXPECT_EQ(tree(site.web), webBefore) << "the web folder is only read";
    struct stat st {};
    ASSERT_EQ(::lstat((dup + "media").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(Site::read(dup + "media/sub/x.pdf"), "%PDF-1.4 x");
    EXPECT_EQ(Site::read(dup + "media/notes.txt"), "notes");
  }
}

// The duplicate's folder for a folder of the web folder swapped for a link
// to that very folder after it was found, before the write (a seam of the
// writers does it): the page, the picture and the synchronize job's copy
// land in the folder found, never in the web folder.
TEST(UploadCopyPaths, AFolderSwappedForALinkBeforeAWriteLeadsNowhere) {
  struct Case {
    const char* what;
    const char* file;
  } const cases[] = {{"a page", "sub/a.html"}, {"a picture", "sub/pic.png"}, {"a copy", "sub/new.html"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    site.file("Sites/Shop/index.html", kPage);
    site.file("Sites/Shop/sub/a.html", kPage);
    site.file("Sites/Shop/sub/pic.png", images::testing::translucentPhotoPng(16, 16));
    Settings settings = runSettings();
    Jobs jobs(site, settings);
    jobs.run(DuplicateMode::Duplicate);
    if (std::string(c.file) == "sub/new.html") site.file("Sites/Shop/sub/new.html", kPage);
    const auto webBefore = tree(site.web);
    const std::string dup = site.output + "Shop/";
    bool swapped = false;
    platform::setHeldWriteSeam([&](const std::string& folder) {
      if (swapped || folder != dup + "sub/") return;
      swapped = true;
      ASSERT_EQ(::rename((dup + "sub").c_str(), (dup + "aside").c_str()), 0);
      ASSERT_EQ(::symlink((site.web + "sub").c_str(), (dup + "sub").c_str()), 0);
    });
    if (std::string(c.file) == "sub/new.html") {
      jobs.run(DuplicateMode::Synchronize);
    } else {
      RunInput one = webFolderRun(site, RunFunction::Optimize);
      one.scope = RunScope::File;
      one.chosenFile = site.web + c.file;
      runWhole(site, settings, one, nullptr, false);
    }
    platform::setHeldWriteSeam({});
    EXPECT_TRUE(swapped);
    EXPECT_EQ(tree(site.web), webBefore) << "written into the web folder";
    // Where the write landed: the folder found (which the synchronize job
    // then finds orphaned).
    if (std::string(c.file) == "sub/new.html") {
      EXPECT_NE(jobs.log.find("Deleted orphaned file Rerozovar Output/Shop/aside/new.html"),
                std::string::npos)
          << jobs.log;
    } else {
      EXPECT_TRUE(platform::isRegularFile(dup + "aside/" + platform::baseName(c.file)));
    }
  }
}

// A link where a file of the duplicate or a reference copy of the backup
// belongs, leading to the web folder's own file: a Date + Time run, a tag
// check, File Size runs of both writers and the completion of an
// unfinished duplication each take it for no copy and put a real file in
// its place; the web folder is only read.
TEST(UploadCopyPaths, ALinkWhereACopyBelongsGivesWayToARealFile) {
  struct Case {
    const char* what;
    bool inBackup;
    std::function<void(Site&, const Settings&, Jobs&)> run;
  } const cases[] = {
      {"a Date + Time run", false,
       [](Site& site, const Settings& settings, Jobs&) {
         RunInput smart = webFolderRun(site, RunFunction::Optimize);
         smart.smartHandlingOn = true;
         runWhole(site, settings, smart, nullptr, false);
       }},
      {"a tag check", false,
       [](Site& site, const Settings& settings, Jobs&) {
         runWhole(site, settings, webFolderRun(site, RunFunction::CheckTags), nullptr, false);
       }},
      {"a File Size run", true,
       [](Site& site, Settings settings, Jobs&) {
         settings.setRadio("FileSize");
         RunInput bySize = webFolderRun(site, RunFunction::Optimize);
         bySize.smartHandlingOn = true;
         const WholeRunResult r = runWhole(site, settings, bySize, nullptr, false);
         EXPECT_TRUE(hasRow(r, "index.html")) << "a link taken for its reference copy";
       }},
      {"a File Size tag check", true,
       [](Site& site, Settings settings, Jobs&) {
         settings.setRadio("FileSize");
         RunInput bySize = webFolderRun(site, RunFunction::CheckTags);
         bySize.smartHandlingOn = true;
         const WholeRunResult r = runWhole(site, settings, bySize, nullptr, false);
         EXPECT_TRUE(hasRow(r, "index.html")) << "a link taken for its reference copy";
       }},
      {"the duplication completed", false,
       [](Site& site, const Settings&, Jobs& jobs) {
         site.file("Rerozovar Output/.Trimora incomplete - Shop",
                   "This duplicate web folder was not completed.\n");
         jobs.run(DuplicateMode::Duplicate);
       }},
  };
  // A page each of them writes: the tag check adds its picture's alt.
  const std::string page = "<html><body><p>  Shop  </p><img src=\"x.gif\"></body></html>\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    const std::time_t made = std::time(nullptr) - 3600;
    Site::setTime(site.file("Sites/Shop/index.html", page), made);
    Settings settings = runSettings();
    settings.set("CheckAltAttributes", true);
    settings.set("AddMissingAltAttributes", true);
    Jobs jobs(site, settings);
    jobs.run(DuplicateMode::Duplicate);
    const std::string copy =
        c.inBackup ? site.prefs + "Trimora Backup/Shop/index.html" : site.output + "Shop/index.html";
    ASSERT_EQ(::unlink(copy.c_str()), 0);
    ASSERT_EQ(::symlink((site.web + "index.html").c_str(), copy.c_str()), 0);
    c.run(site, settings, jobs);
    struct stat st {};
    ASSERT_EQ(::lstat(copy.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "a link still stands in the copy's place";
    EXPECT_EQ(Site::read(site.web + "index.html"), page);
  }
}

// The duplicate itself a link: the run writes nothing where it leads and
// says why.
TEST(UploadCopyPaths, ADuplicateThatIsALinkIsRefusedWithItsReason) {
  Site site;
  site.file("Sites/Shop/index.html", kPage);
  site.folder("elsewhere");
  ASSERT_EQ(::symlink((site.root + "elsewhere").c_str(), (site.output + "Shop").c_str()), 0);
  const WholeRunResult r = runWhole(site, runSettings(),
                                    webFolderRun(site, RunFunction::Optimize), nullptr, false);
  EXPECT_TRUE(tree(site.root + "elsewhere").empty());
  ASSERT_FALSE(r.messages.empty());
  EXPECT_EQ(r.messages[0],
            "Could not make the duplicate of your web folder in the Rerozovar Output folder.");
}

// The output folder on a FAT disk, which refuses some names Linux takes:
// the first start-up names the copy it cannot write once, with the folder's
// other files arriving; the start-ups after it try again without an alert
// until something new fails, and the runs write the rest of the copy.
TEST(UploadCopyPaths, ANameTheDiskRefusesIsNamedOnceAndTheRestArrives) {
  Site site;
  const auto disk = outputOnFat(site);
  if (!disk->why().empty()) GTEST_SKIP() << disk->why();
  for (const char* f : {"index.html", "sub/a.html", "sub/what?.html", "sub/z.html"})
    site.file("Sites/Shop/" + std::string(f), kPage);
  Settings settings = runSettings();
  Jobs jobs(site, settings);

  jobs.run(DuplicateMode::Duplicate);  // the first start-up
  ASSERT_EQ(jobs.dialogs.count(), 1u);
  EXPECT_EQ(jobs.dialogs.shown()[0].message,
            "An error of type " + std::to_string(EPERM) +
                " occurred while duplicating your web folder.");
  EXPECT_EQ(jobs.dialogs.shown()[0].explanation, "Rerozovar Output/Shop/sub/what?.html");
  EXPECT_NE(jobs.log.find("\n\nCould not copy Sites/Shop/sub/what?.html into the duplicate: "
                          "Operation not permitted\n \n"),
            std::string::npos)
      << jobs.log;
  for (const char* f : {"index.html", "sub/a.html", "sub/z.html"})
    EXPECT_EQ(Site::read(site.output + "Shop/" + f), kPage) << f;

  jobs.run(DuplicateMode::Duplicate);  // the next start-up
  EXPECT_EQ(jobs.dialogs.count(), 1u) << "alerted again";
  EXPECT_EQ(jobs.log, "");
  site.file("Sites/Shop/new*.html", kPage);
  jobs.run(DuplicateMode::Duplicate);
  ASSERT_EQ(jobs.dialogs.count(), 2u);
  EXPECT_EQ(jobs.dialogs.shown()[1].explanation, "Rerozovar Output/Shop/new*.html");

  const WholeRunResult r =
      runWhole(site, settings, webFolderRun(site, RunFunction::Optimize), nullptr, false);
  EXPECT_TRUE(hasRow(r, "sub/z.html"));
  EXPECT_LT(Site::read(site.output + "Shop/sub/z.html").size(), kPage.size());
}

// The output folder on a FAT disk, which refuses names with "?" or a line
// break, beside a folder of the web folder that cannot be read: the copy
// stays unfinished for the refused names, so every start-up copies again;
// what the first one alerted no later one alerts again.
TEST(UploadCopyPaths, WhatAStartUpAlertedIsNotAlertedAgainWhileTheCopyStaysUnfinished) {
  Site site;
  const auto disk = outputOnFat(site);
  if (!disk->why().empty()) GTEST_SKIP() << disk->why();
  for (const char* f : {"index.html", "what?.html", "two\nlines.html", "private/a.html"})
    site.file("Sites/Shop/" + std::string(f), kPage);
  ListingFaults faults;
  faults.fail(site.web + "private/");
  Jobs jobs(site, runSettings());
  jobs.run(DuplicateMode::Duplicate);  // the first start-up
  ASSERT_EQ(jobs.dialogs.count(), 2u);
  EXPECT_EQ(jobs.dialogs.shown()[0].explanation, "Sites/Shop/private/");
  EXPECT_EQ(jobs.dialogs.shown()[1].explanation,
            "Rerozovar Output/Shop/two\nlines.html\nRerozovar Output/Shop/what?.html");
  for (int startUp = 0; startUp < 2; ++startUp) {
    jobs.run(DuplicateMode::Duplicate);
    EXPECT_EQ(jobs.dialogs.count(), 2u) << "alerted again: " << jobs.dialogs.shown().back().explanation;
    EXPECT_EQ(jobs.log, "");
  }
}

// The output folder on a FAT disk, which keeps modification times to two
// seconds: files modified at an odd second are no change to a synchronize
// job, one after the other, nor to a Date + Time run after them.
TEST(UploadCopyPaths, OddSecondsOnAFatDiskAreNoChange) {
  Site site;
  const auto disk = outputOnFat(site);
  if (!disk->why().empty()) GTEST_SKIP() << disk->why();
  const std::time_t odd = (std::time(nullptr) - 3600) | 1;
  Site::setTime(site.file("Sites/Shop/index.html", kPage), odd);
  Site::setTime(site.file("Sites/Shop/prices.pdf", "%PDF-1.4"), odd);
  Settings settings = runSettings();
  Jobs jobs(site, settings);
  jobs.run(DuplicateMode::Duplicate);
  runWhole(site, settings, webFolderRun(site, RunFunction::Optimize), nullptr, false);
  for (int job = 0; job < 2; ++job) {
    jobs.run(DuplicateMode::Synchronize);
    EXPECT_NE(jobs.log.find("No actions were required."), std::string::npos) << jobs.log;
  }
  RunInput smart = webFolderRun(site, RunFunction::Optimize);
  smart.smartHandlingOn = true;
  const WholeRunResult r = runWhole(site, settings, smart, nullptr, false);
  EXPECT_FALSE(hasRow(r, "index.html")) << "an unchanged page is optimized again";
  EXPECT_TRUE(hasStatusRow(r, "- Smart Handling is on. No files have been changed"));
}

// A Folder run whose picture has no copy yet brings the web folder's
// missing files into the duplicate, a new page of another folder among
// them, as it is: the page's copy is left for a run, as a synchronize job
// leaves it, so the next Date + Time run optimizes it; the other files'
// copies keep their dates.
TEST(UploadCopyPaths, APageBroughtInWithAPictureIsOptimizedLater) {
  Site site;
  const std::time_t made = std::time(nullptr) - 3600;
  Site::setTime(site.file("Sites/Shop/index.html", kPage), made);
  site.folder("Sites/Shop/pics");
  Settings settings = runSettings();
  Jobs jobs(site, settings);
  jobs.run(DuplicateMode::Duplicate);
  runWhole(site, settings, webFolderRun(site, RunFunction::Optimize), nullptr, false);
  Site::setTime(site.file("Sites/Shop/news/new.html", kPage), made + 60);
  Site::setTime(site.file("Sites/Shop/news/prices.pdf", "%PDF-1.4"), made + 60);
  site.file("Sites/Shop/pics/pic.png", images::testing::translucentPhotoPng(16, 16));

  RunInput folder = webFolderRun(site, RunFunction::Optimize);
  folder.scope = RunScope::Folder;
  folder.chosenFolder = site.web + "pics/";
  runWhole(site, settings, folder, nullptr, false);
  ASSERT_EQ(Site::read(site.output + "Shop/news/new.html"), kPage) << "brought in as it is";
  jobs.run(DuplicateMode::Synchronize);
  EXPECT_NE(jobs.log.find("File to be optimized yet - Sites/Shop/news/new.html"), std::string::npos)
      << jobs.log;
  EXPECT_EQ(jobs.log.find("prices.pdf"), std::string::npos) << jobs.log;

  RunInput smart = webFolderRun(site, RunFunction::Optimize);
  smart.smartHandlingOn = true;
  const WholeRunResult r = runWhole(site, settings, smart, nullptr, false);
  EXPECT_TRUE(hasRow(r, "news/new.html"));
  EXPECT_FALSE(hasRow(r, "index.html"));
  EXPECT_LT(Site::read(site.output + "Shop/news/new.html").size(), kPage.size())
      << "the copy to upload keeps the page unoptimized";
}

// A web folder where the backup copy of it lies: the backup folder's own
// folder for it, or the Sites folder where "Trimora Backup" is a link to
// it. The first duplication (which builds the backup copy), a File Size
// run (which keeps reference copies there) and the removal of the web
// folder from the menu (which deletes its backup copy) leave the web
// folder as it was.
TEST(UploadCopyPaths, AWebFolderWhereItsBackupLiesLosesNothing) {
  for (const bool backupIsALink : {false, true}) {
    SCOPED_TRACE(backupIsALink ? "Trimora Backup a link to the Sites folder"
                               : "the web folder inside Trimora Backup");
    Site site(backupIsALink ? "Sites/Shop" : "config/Trimora/Trimora Backup/Shop");
    if (backupIsALink) {
      ASSERT_EQ(::symlink((site.root + "Sites").c_str(), (site.prefs + "Trimora Backup").c_str()), 0);
    }
    site.file(site.web.substr(site.root.size()) + "index.html", kPage);
    site.file(site.web.substr(site.root.size()) + "prices.pdf", "%PDF-1.4");
    site.file(site.web.substr(site.root.size()) + ".htaccess", "Options -Indexes\n");
    const auto before = tree(site.web);
    Settings settings = runSettings();
    Jobs jobs(site, settings);
    jobs.run(DuplicateMode::Duplicate);
    EXPECT_EQ(tree(site.web), before) << "the duplication deleted files of the web folder";

    RunInput bySize = webFolderRun(site, RunFunction::Optimize);
    bySize.smartHandlingOn = true;
    settings.setRadio("FileSize");
    runWhole(site, settings, bySize, nullptr, false);
    EXPECT_EQ(tree(site.web), before) << "the File Size run wrote into the web folder";

    RunObserver quiet;
    DuplicateJobPaths removed;
    removed.RerozovarOutputPath = site.output;
    removed.dataFolder = site.prefs;
    removed.delWebFolderName = "Shop";
    removed.webFolderPaths = {site.web};
    DuplicateJob(DuplicateMode::Remove, runSettings(), removed, quiet, jobs.dialogs).run();
    EXPECT_EQ(tree(site.web), before) << "removing the web folder from the menu deleted it";
  }
}

}  // namespace trimora::testing
