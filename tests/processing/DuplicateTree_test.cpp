/*
 * Checks how the folder tree of a web folder is mirrored into its duplicate and into the backup.
 * The cases lay out folders with Site, run the mirror and then look at the disk; the duplicate's
 * mirror returns the path of its top folder, while the backup's reports failures through the
 * dialogs object, which records them here. Where a case mirrors several times, each run starts
 * from what the one before left on disk.
 */
#include "processing/DuplicateTree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "app/ScriptedDialogs.h"
#include "platform/FolderListing.h"
#include "processing/RunTestSupport.h"

namespace trimora {
namespace {

using testing::Site;

TEST(DuplicateTree, MirrorMakesTheFolderTreeOnly) {
  Site site;
  site.file("Sites/Shop/a/b/page.html");
  site.folder("Sites/Shop/.hidden/inner");
  site.folder("Sites/Shop/ old ");
  site.folder("Sites/Shop/target");
  // The link leads to a real folder of the same web folder, so its target is mirrored under its
  // own name and only the alias is left out.
  ASSERT_EQ(::symlink((site.web + "target").c_str(), (site.web + "alias").c_str()), 0);
  const std::string top =
      DuplicateTree::UpdateDupWebFolderDirectory(site.web, site.output, "Shop", {});
  EXPECT_EQ(top, site.output + "Shop/");
  EXPECT_TRUE(platform::isDirectory(top + "a/b"));
  EXPECT_FALSE(platform::exists(top + "a/b/page.html")) << "no file is copied";
  EXPECT_TRUE(platform::isDirectory(top + ".hidden/inner"));
  EXPECT_TRUE(platform::isDirectory(top + "old"));
  EXPECT_TRUE(platform::isDirectory(site.web + " old ")) << "the web folder keeps its names";
  EXPECT_FALSE(platform::exists(top + "alias")) << "a folder link gets no counterpart";
}

TEST(DuplicateTree, LetterCaseAndCapitals) {
  Site site;
  site.folder("Sites/Shop/Images");
  site.folder("Sites/Shop/img");
  // The web folder has both "img" and "IMG" but the duplicate only "img", so the mirror has to
  // make the other one and leave the first alone.
  site.folder("Sites/Shop/IMG");
  site.folder("Rerozovar Output/Shop/images");
  site.folder("Rerozovar Output/Shop/img");
  DuplicateTree::MirrorOptions off;
  // With case not considered, the existing "images" stands for "Images" and keeps its name.
  off.considerCase = false;
  DuplicateTree::UpdateDupWebFolderDirectory(site.web, site.output, "Shop", off);
  EXPECT_TRUE(platform::isDirectory(site.output + "Shop/images"));
  EXPECT_FALSE(platform::isDirectory(site.output + "Shop/Images"));

  // Default options consider case, so the "images" left by the run above now takes the web
  // folder's spelling.
  DuplicateTree::UpdateDupWebFolderDirectory(site.web, site.output, "Shop", {});
  EXPECT_TRUE(platform::isDirectory(site.output + "Shop/Images"));
  EXPECT_FALSE(platform::isDirectory(site.output + "Shop/images"));
  // Two source folders that differ in case keep one counterpart each.
  EXPECT_TRUE(platform::isDirectory(site.output + "Shop/img"));
  EXPECT_TRUE(platform::isDirectory(site.output + "Shop/IMG"));

  DuplicateTree::MirrorOptions caps;
  // Capitals change the name of the top folder only: "Shop" becomes "SHOP", while "Images" inside
  // keeps its letters.
  caps.capitals = true;
  const std::string top = DuplicateTree::UpdateDupWebFolderDirectory(site.web, site.output, "Shop", caps);
  EXPECT_EQ(top, site.output + "SHOP/");
  EXPECT_TRUE(platform::isDirectory(site.output + "SHOP/Images"));
  EXPECT_FALSE(platform::exists(site.output + "Shop"));
}

TEST(DuplicateTree, OneFolderRenamedAndOthersMadeBesideIt) {
  // The duplicate's folder is looked into once; what the walk renames and
  // makes there counts for the folders after.
  Site site;
  site.folder("Sites/Shop/IMG/a");
  site.folder("Sites/Shop/img/b");
  site.folder("Sites/Shop/new");
  // "Img" differs in case from both "IMG" and "img". One of them takes it over by a rename and the
  // other must be made new; if the mirror still counted "Img" as present after the rename, the
  // second would have no folder of its own.
  site.folder("Rerozovar Output/Shop/Img");
  DuplicateTree::UpdateDupWebFolderDirectory(site.web, site.output, "Shop", {});
  std::vector<std::string> names;
  platform::listDirectory(site.output + "Shop", names);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"IMG", "img", "new"}));
  EXPECT_TRUE(platform::isDirectory(site.output + "Shop/IMG/a"));
  EXPECT_TRUE(platform::isDirectory(site.output + "Shop/img/b"));
}

TEST(DuplicateTree, BackupTreeStopsOnRequest) {
  Site site;
  site.folder("Sites/Shop/a/b");
  ScriptedDialogs dialogs;
  std::stop_source stop;
  // The stop is requested before the call, so the outcome does not hang on timing: the top folder
  // is made, nothing below it, and stopping is not reported as an error.
  stop.request_stop();
  DuplicateTree::CreateTempFolder(site.web, site.prefs + "Trimora Backup/Shop/", stop.get_token(),
                                  dialogs);
  EXPECT_TRUE(platform::isDirectory(site.prefs + "Trimora Backup/Shop"));
  EXPECT_FALSE(platform::exists(site.prefs + "Trimora Backup/Shop/a"));
  EXPECT_EQ(dialogs.count(), 0u);
}

// A folder the backup cannot take, and an unexpected error while a folder
// is mirrored, are each named once; the rest of the tree is mirrored.
TEST(DuplicateTree, BackupTreeNamesEachKindOfFailureOnceAndMirrorsTheRest) {
  Site site;
  for (const char* f : {"a", "b/x", "c/y", "d", "e"}) site.folder("Sites/Shop/" + std::string(f));
  const std::string backup = site.prefs + "Trimora Backup/Shop/";
  // This path lies inside the backup folder above. The files "a" and "d" block two folders, yet
  // the two failures of the same type give one dialog.
  site.file("config/Trimora/Trimora Backup/Shop/a", "a file in the folder's place");
  site.file("config/Trimora/Trimora Backup/Shop/d", "a file in the folder's place");
  // Declared after site, so it is destroyed first and the fault is gone before the site its lambda
  // refers to.
  struct Unset {
    ~Unset() { platform::setListingFault({}); }
  } unset;
  platform::setListingFault([&](const std::string& path) -> int {
    // Raised while the web folder's "b" and "c" are listed. Their counterparts are made all the
    // same, but "b/x" and "c/y" are never reached.
    if (path == site.web + "b/" || path == site.web + "c/") throw std::bad_alloc();
    return 0;
  });
  ScriptedDialogs dialogs;
  DuplicateTree::CreateTempFolder(site.web, backup, {}, dialogs);
  ASSERT_EQ(dialogs.count(), 2u);
  EXPECT_EQ(dialogs.shown()[0].message, "An error of type 20 occurred while duplicating your web folder.");
  EXPECT_EQ(dialogs.shown()[1].message, "An unexpected error type P7 occurred.");
  for (const char* made : {"b", "c", "e"}) EXPECT_TRUE(platform::isDirectory(backup + made)) << made;
  EXPECT_FALSE(platform::exists(backup + "b/x"));
  EXPECT_FALSE(platform::exists(backup + "c/y"));

  // The backup's own folder cannot be made: named, and nothing else tried.
  ScriptedDialogs again;
  site.file("config/Trimora/Trimora Backup/Other", "a file");
  // The listing fault is still set, so a walk that went on to "b" would add the P7 dialog; a count
  // of one shows that it did not.
  DuplicateTree::CreateTempFolder(site.web, site.prefs + "Trimora Backup/Other/", {}, again);
  ASSERT_EQ(again.count(), 1u);
  EXPECT_EQ(again.shown()[0].message, "An error of type 20 occurred while duplicating your web folder.");
}

}  // namespace
}  // namespace trimora
