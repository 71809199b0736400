/*
 * Checks folder listing, the depth-first walk and the guard that decides which folders may be
 * entered. The walk cases build one small tree on disk, pass callbacks that log what they are
 * given, and compare the log with the expected order. Failures are brought about through listing
 * faults, which reach both a direct listing and the walk, so the cases that set them also take
 * them away.
 */
#include "platform/TreeWalk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "support/ListingFaults.h"

namespace trimora::platform {
namespace {
namespace fs = std::filesystem;

struct TreeWalkTest : ::testing::Test {
  TempFolder temp;
  std::string root;
  void SetUp() override {
    ASSERT_TRUE(temp.ok());
    root = temp.path() + "site/";
    for (const char* f : {"b.html", "a/z.css", "a/deep/x.png", ".hidden/h.txt"}) {
      makeDirectories(parentPath(root + f));
      ASSERT_TRUE(writeFileAtomic(root + f, "12345"));
    }
    // This link leads back to the root, so a walk that followed it would list the same tree again
    // inside itself.
    fs::create_directory_symlink(root, root + "a/loop");
    fs::create_symlink(root + "b.html", root + "c.html");
  }
  // Every item as "along|name", entering every folder with along + name.
  std::vector<std::string> walkAll(TreeWalk walk = {}) {
    std::vector<std::string> seen;
    // Only visit is replaced, on a copy of the caller's walk, so a maxDepth or an unreadable
    // handler set before stays in force.
    walk.visit = [&](const WalkItem& item, std::string& child) {
      seen.push_back(item.along + "|" + item.entry.name);
      if (!item.canEnter) return WalkStep::Next;
      // What is put in child becomes along one level down: for "deep" inside "a/" it is "a/deep/",
      // so the picture is logged as "a/deep/|x.png".
      child = item.along + item.entry.name + "/";
      return WalkStep::Enter;
    };
    walkTree(root, "", walk);
    return seen;
  }
};

TEST_F(TreeWalkTest, ListingGivesKindsSizesAndNameOrder) {
  const FolderListing l = listFolder(root);
  ASSERT_TRUE(l.ok());
  std::vector<std::string> names;
  for (const auto& e : l.entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a", "b.html", "c.html"}));
  EXPECT_TRUE(l.entries[0].isFolder() && l.entries[0].hidden());
  EXPECT_TRUE(l.entries[2].isFile());
  EXPECT_EQ(l.entries[2].size, 5u);
  EXPECT_GT(l.entries[2].modified, 0);
  EXPECT_TRUE(l.entries[3].isLink()) << "a link is taken as itself";
  EXPECT_EQ(listFolder(root + "a").entries[1].kind, EntryKind::Link) << "a/loop";

  const FolderListing kinds = listFolder(root, ListDetail::Kinds);
  EXPECT_TRUE(kinds.entries[2].isFile());
  EXPECT_NE(kinds.entries[1].inode, 0u) << "folders are always examined";

  const FolderListing missing = listFolder(root + "none");
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_FALSE(missing.errorText().empty());
  EXPECT_TRUE(folderHasItems(root + ".hidden"));
  EXPECT_FALSE(folderHasItems(root + "none"));
}

TEST_F(TreeWalkTest, DepthFirstInNameOrderNeverThroughALink) {
  EXPECT_EQ(walkAll(), (std::vector<std::string>{
                           "|.hidden", ".hidden/|h.txt", "|a", "a/|deep", "a/deep/|x.png",
                           "a/|loop", "a/|z.css", "|b.html", "|c.html"}));
}

TEST_F(TreeWalkTest, StopEndsEveryLevel) {
  std::vector<std::string> seen;
  TreeWalk walk;
  walk.visit = [&](const WalkItem& item, std::string& child) {
    seen.push_back(item.entry.name);
    // The stop comes two folders down, with loop, z.css and b.html still to come; their absence
    // from the log shows that the outer levels ended too.
    if (item.entry.name == "x.png") return WalkStep::Stop;
    child = item.along;
    return item.canEnter ? WalkStep::Enter : WalkStep::Next;
  };
  EXPECT_FALSE(walkTree(root, "", walk));
  EXPECT_EQ(seen, (std::vector<std::string>{".hidden", "h.txt", "a", "deep", "x.png"}));
}

TEST_F(TreeWalkTest, TooDeepAndUnreadableFoldersAreReported) {
  std::vector<std::string> reported;
  TreeWalk walk;
  // The root is depth 0 and "a" is depth 1, so "a/deep" would be depth 2: it is reported, and
  // x.png never reaches visit.
  walk.maxDepth = 1;
  walk.unreadable = [&](const std::string& folder, const std::string&, const std::string& why) {
    reported.push_back(folder.substr(root.size()) + ": " + why);
  };
  const auto seen = walkAll(walk);
  EXPECT_EQ(reported, std::vector<std::string>{"a/deep/: " + std::string(kTooDeep)});
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "a/deep/|x.png"), 0);

  reported.clear();
  walkTree(root + "none", "", walk);
  ASSERT_EQ(reported.size(), 1u);
}

TEST_F(TreeWalkTest, AFolderOrAnItemThatCannotBeReadIsToldApartFromAnEmptyOne) {
  testing::ListingFaults faults;
  // With the trailing slash the fault hits the listing of the folder itself; without it, as on the
  // next line, the examination of one item.
  faults.fail(root + "a/deep/", EACCES);
  faults.fail(root + "a/z.css", EIO);
  const FolderListing deep = listFolder(root + "a/deep/");
  EXPECT_EQ(deep.error, EACCES);
  EXPECT_TRUE(deep.entries.empty());

  // An item that cannot be examined is left out, and the listing says it
  // is not whole; one that vanished is simply gone.
  const FolderListing a = listFolder(root + "a");
  EXPECT_TRUE(a.ok());
  EXPECT_FALSE(a.complete());
  EXPECT_EQ(a.itemError, EIO);
  std::vector<std::string> names;
  for (const auto& e : a.entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"deep", "loop"}));
  EXPECT_TRUE(listFolder(root).complete());

  std::vector<std::string> reported;
  TreeWalk walk;
  walk.unreadable = [&](const std::string& folder, const std::string&, const std::string& why) {
    reported.push_back(folder.substr(root.size()) + ": " + why);
  };
  walkAll(walk);
  // The item that failed leaves the listing of "a" incomplete but is not reported here; only the
  // folder that could not be listed is.
  EXPECT_EQ(reported, std::vector<std::string>{"a/deep/: " + std::string(std::strerror(EACCES))});

  faults.clear();
  EXPECT_TRUE(listFolder(root + "a/deep").complete());
}

// What a visit or a listing raises ends its own branch where the walk has
// a handler for it, and the whole walk where it has none.
TEST_F(TreeWalkTest, WhatABranchRaisesEndsThatBranchOnly) {
  // Takes the fault away on every way out of the case, because the lambda holds this fixture and
  // must not outlive it.
  struct Unset {
    ~Unset() { setListingFault({}); }
  } unset;
  setListingFault([this](const std::string& path) -> int {
    if (path == root + ".hidden/") throw std::runtime_error("listing");
    return 0;
  });
  TreeWalk walk;
  std::vector<std::string> seen, raised;
  walk.visit = [&](const WalkItem& item, std::string& child) {
    // Thrown before the name is logged, so neither "deep" nor anything inside it appears in seen.
    if (item.entry.name == "deep") throw std::bad_alloc();
    seen.push_back(item.entry.name);
    child = item.along;
    return item.canEnter ? WalkStep::Enter : WalkStep::Next;
  };
  walk.raised = [&](const std::string& path) { raised.push_back(path.substr(root.size())); };
  EXPECT_TRUE(walkTree(root, "", walk));
  EXPECT_EQ(seen, (std::vector<std::string>{".hidden", "a", "loop", "z.css", "b.html", "c.html"}));
  // A folder whose listing raised is named with its slash, an item whose visit raised without one.
  EXPECT_EQ(raised, (std::vector<std::string>{".hidden/", "a/deep"}));

  walk.raised = nullptr;
  // ".hidden" comes before "a" in name order, so its listing error gets out before the visit of
  // "deep" can raise bad_alloc.
  EXPECT_THROW(walkTree(root, "", walk), std::runtime_error);
}

TEST(FolderGuard, EntersEachRealFolderOnceAndNoDeeperThanItsLimit) {
  FolderEntry folder{.name = "f", .kind = EntryKind::Folder, .device = 1, .inode = 7};
  FolderEntry link{.name = "l", .kind = EntryKind::Link, .device = 1, .inode = 8};
  FolderEntry other{.name = "g", .kind = EntryKind::Folder, .device = 1, .inode = 9};
  FolderGuard guard(1);
  EXPECT_FALSE(guard.mayEnter(link));
  EXPECT_EQ(guard.enter(link), FolderGuard::Refusal::NotAFolder);
  EXPECT_TRUE(guard.mayEnter(folder));
  int inside = 0;
  // The callback runs inside the folder, which is left again afterwards: depth is 1 within and 0
  // after. With a limit of 1, a second folder inside is already too deep.
  EXPECT_EQ(guard.descend(folder, [&] {
    ++inside;
    EXPECT_EQ(guard.depth(), 1u);
    EXPECT_EQ(guard.enter(other), FolderGuard::Refusal::TooDeep);
  }), FolderGuard::Refusal::None);
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(guard.depth(), 0u);
  EXPECT_FALSE(guard.mayEnter(folder));
  EXPECT_EQ(guard.enter(folder), FolderGuard::Refusal::SeenBefore) << "a loop back to it";
  // The TooDeep refusal above did not mark this folder as seen, so it can still be entered from
  // depth 0.
  EXPECT_EQ(guard.enter(other), FolderGuard::Refusal::None);
}

}  // namespace
}  // namespace trimora::platform
