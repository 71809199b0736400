// Which folder of the duplicate stands for a folder of the web folder (the
// one answer the mirror, the eligibility test and the writers share), and
// the mirror's walks past links inside the duplicate and the backup.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/ScriptedDialogs.h"
#include "processing/DuplicateTree.h"
#include "processing/FileOK.h"
#include "processing/RunTestSupport.h"

namespace trimora {
namespace {

using testing::Site;

bool isRealFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The web folder with a folder renamed in case since its duplicate was made,
// two folders Linux tells apart by case, and one that loses blanks.
struct CaseSite : Site {
  std::string dup = output + "Shop/";
  CaseSite() {
    for (const char* f : {"Images/sub/a.html", "img/b.html", "IMG/c.html", " old /d.html"})
      file("Sites/Shop/" + std::string(f));
    for (const char* f : {"images/sub", "img"}) folder("Rerozovar Output/Shop/" + std::string(f));
  }
};

TEST(MirroredFolders, ALookupAnswersAsTheMirrorDoes) {
  const struct {
    const char* rel;
    const char* found;  // below the duplicate
  } cases[] = {
      {"", ""},
      {"Images/", "images/"},
      {"Images/sub/", "images/sub/"},
      {"Images/sub/new/", "images/sub/new/"},  // not there yet: named as in the web folder
      {"img/", "img/"},
      {"IMG/", "IMG/"},                        // "img" is the web folder's own
      {"old/", "old/"},
  };
  CaseSite site;
  DuplicateTree::MirrorOptions keepCase;
  keepCase.considerCase = false;
  // Before any mirror (a web folder not mirrored yet), after one, and as
  // the mirror itself found them.
  DuplicateTree::MirroredFolders before(site.web, site.dup);
  for (const auto& c : cases) EXPECT_EQ(before.folderOf(c.rel), site.dup + c.found) << c.rel;
  std::shared_ptr<const DuplicateFolders> mirrored;
  ASSERT_EQ(DuplicateTree::UpdateDupWebFolderDirectory(site.web, site.output, "Shop", keepCase,
                                                       &mirrored),
            site.dup);
  ASSERT_TRUE(mirrored);
  DuplicateTree::MirroredFolders after(site.web, site.dup);
  for (const auto& c : cases) {
    EXPECT_EQ(mirrored->folderOf(c.rel), site.dup + c.found) << c.rel;
    EXPECT_EQ(after.folderOf(c.rel), site.dup + c.found) << c.rel;
  }
  EXPECT_FALSE(platform::exists(site.dup + "Images"));

  // Where case is considered the mirror renames, and answers by the web
  // folder's names.
  ASSERT_EQ(DuplicateTree::UpdateDupWebFolderDirectory(site.web, site.output, "Shop", {},
                                                       &mirrored),
            site.dup);
  EXPECT_EQ(mirrored->folderOf("Images/sub/"), site.dup + "Images/sub/");
  EXPECT_TRUE(platform::isDirectory(site.dup + "Images/sub"));
  EXPECT_FALSE(platform::exists(site.dup + "images"));
}

// Every asker comes to the folder the mirror found: where a writer puts a
// file (RunPlaces::inDuplicate), and the counterpart the eligibility test
// compares with.
TEST(MirroredFolders, TheWritersAndTheEligibilityTestAskIt) {
  CaseSite site;
  Site::setTime(site.file("Rerozovar Output/Shop/images/sub/a.html"), 1600000000);
  Site::setTime(site.web + "Images/sub/a.html", 1600000100);
  DuplicateTree::MirrorOptions keepCase;
  keepCase.considerCase = false;
  RunPlaces places;
  places.duplicatePath = DuplicateTree::UpdateDupWebFolderDirectory(
      site.web, site.output, "Shop", keepCase, &places.duplicateFolders);
  EXPECT_EQ(places.inDuplicate("Images/sub/a.html"), site.dup + "images/sub/a.html");
  EXPECT_EQ(places.inDuplicate("index.html"), site.dup + "index.html");

  Settings settings = testing::runSettings();
  Eligibility rules;
  rules.settings = &settings;
  rules.smartHandlingOn = true;
  rules.duplicatePath = places.duplicatePath;
  rules.duplicateFolders = places.duplicateFolders;
  EXPECT_TRUE(OptimizeModule::FileOK(site.web + "Images/sub/a.html", "Images/sub/a.html", rules));
  Site::setTime(site.web + "Images/sub/a.html", 1600000000);
  EXPECT_FALSE(OptimizeModule::FileOK(site.web + "Images/sub/a.html", "Images/sub/a.html", rules));
}

// A file is its copy's in the duplicate by the same rule: the entry of its
// name, else one that differs in letter case only, is no folder, and is
// no other file's of the web folder; the eligibility test compares with
// it, and a writer gives it the file's own name before it writes, so one
// copy remains.
TEST(MirroredFolders, AFileRenamedInCaseFindsItsCopy) {
  Site site;
  for (const char* f : {"Index.html", "Page.html", "page.html", "Note.html", "Plain.html"})
    site.file("Sites/Shop/" + std::string(f));
  const std::string dup = site.folder("Rerozovar Output/Shop");
  for (const char* f : {"index.html", "page.html", "plain.html", "Plain.html"})
    site.file("Rerozovar Output/Shop/" + std::string(f), "copy");
  site.folder("Rerozovar Output/Shop/note.html");
  const struct {
    const char* rel;
    const char* copy;  // below the duplicate
  } cases[] = {
      {"Index.html", "index.html"},
      {"Page.html", "Page.html"},    // "page.html" is the web folder's own
      {"Note.html", "Note.html"},    // a folder stands for no file
      {"Plain.html", "Plain.html"},  // its own name first
      {"New.html", "New.html"},
  };
  DuplicateTree::MirroredFolders folders(site.web, dup);
  for (const auto& c : cases) {
    EXPECT_EQ(counterpartIn(dup, &folders, c.rel), dup + c.copy) << c.rel;
    EXPECT_EQ(inDuplicate(dup, &folders, c.rel), dup + c.rel) << "written under its own name";
  }

  const std::time_t t = 1600000000;
  Site::setTime(site.web + "Index.html", t);
  Site::setTime(dup + "index.html", t);
  Settings settings = testing::runSettings();
  Eligibility rules;
  rules.settings = &settings;
  rules.smartHandlingOn = true;
  rules.duplicatePath = dup;
  rules.duplicateFolders = std::make_shared<DuplicateTree::MirroredFolders>(site.web, dup);
  EXPECT_FALSE(OptimizeModule::FileOK(site.web + "Index.html", "Index.html", rules));
  Site::setTime(site.web + "Index.html", t + 60);
  EXPECT_TRUE(OptimizeModule::FileOK(site.web + "Index.html", "Index.html", rules));

  platform::HeldFolder held;
  ASSERT_TRUE(platform::holdFolder(dup, held));
  takeOwnNameIn(held, &folders, "Index.html");
  EXPECT_EQ(Site::read(dup + "Index.html"), "copy");
  EXPECT_FALSE(platform::exists(dup + "index.html"));
  takeOwnNameIn(held, &folders, "Page.html");
  EXPECT_EQ(Site::read(dup + "page.html"), "copy") << "another file's copy stays";
}

// A link inside the duplicate (or the backup) where a folder of the web
// folder belongs is never followed: the mirror, the copy of missing files
// and the backup's tree put a folder of their own in its place.
TEST(MirroredFolders, ALinkInTheDuplicateGivesWayToAFolder) {
  Site site;
  site.file("Sites/Shop/media/sub/x.pdf", "pdf");
  site.file("Sites/Shop/media/y.txt", "y");
  site.folder("elsewhere");
  const std::string dup = site.folder("Rerozovar Output/Shop");
  const std::string backup = site.folder("config/Trimora/Trimora Backup/Shop");
  ASSERT_EQ(::symlink((site.root + "elsewhere").c_str(), (dup + "media").c_str()), 0);
  ASSERT_EQ(::symlink((site.root + "elsewhere").c_str(), (backup + "media").c_str()), 0);

  EXPECT_EQ(DuplicateTree::UpdateDuplicateWFContents(site.web, site.output, "Shop", {},
                                                     testing::runSettings(), 1), 2);
  EXPECT_TRUE(isRealFolder(dup + "media/sub"));
  EXPECT_EQ(Site::read(dup + "media/sub/x.pdf"), "pdf");
  ScriptedDialogs dialogs;
  DuplicateTree::CreateTempFolder(site.web, backup, {}, dialogs);
  EXPECT_TRUE(isRealFolder(backup + "media/sub"));
  EXPECT_EQ(dialogs.count(), 0u);
  std::vector<std::string> names;
  ASSERT_TRUE(platform::listDirectory(site.root + "elsewhere", names));
  EXPECT_TRUE(names.empty());

  // The duplicate itself a link: the mirror makes nothing where it leads.
  ASSERT_TRUE(platform::removeTree(dup));
  ASSERT_EQ(::symlink((site.root + "elsewhere").c_str(), (site.output + "Shop").c_str()), 0);
  EXPECT_EQ(DuplicateTree::UpdateDupWebFolderDirectory(site.web, site.output, "Shop", {}), "");
  EXPECT_EQ(DuplicateTree::UpdateDuplicateWFContents(site.web, site.output, "Shop", {},
                                                     testing::runSettings(), 1), 0);
  ASSERT_TRUE(platform::listDirectory(site.root + "elsewhere", names));
  EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace trimora
