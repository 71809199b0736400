#include "platform/TreeWalk.h"

#include <sys/stat.h>

namespace trimora::platform {

bool FolderGuard::enterTop(const std::string& path) {
  seen_.clear();
  depth_ = 0;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  seen_.insert({static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
  return true;
}

FolderGuard::Refusal FolderGuard::enter(const FolderEntry& e) {
  if (!e.isFolder()) return Refusal::NotAFolder;
  if (depth_ >= maxDepth_) return Refusal::TooDeep;
  if (!seen_.insert({e.device, e.inode}).second) return Refusal::SeenBefore;
  ++depth_;
  return Refusal::None;
}

bool walkTree(const std::string& top, const std::string& along, const TreeWalk& walk) {
  // The folders being walked, from the top down, each with the item to
  // visit next: a stack of their own, so that no nesting, however deep,
  // runs out of the thread's stack.
  struct Level {
    std::string path;  // ending "/"
    std::string along;
    FolderListing listing;
    std::size_t next = 0;
  };
  FolderGuard guard(walk.maxDepth);
  std::vector<Level> levels;
  // Runs work; with a handler for what a walk raises, an exception goes
  // there with path, and failed is the answer instead.
  auto guarded = [&](const std::string& path, auto&& work, auto failed) {
    if (!walk.raised) return work();
    try {
      return work();
    } catch (...) {
      walk.raised(path);
      return failed;
    }
  };
  // Lists the folder and walks it next; false when it cannot be read.
  auto open = [&](std::string path, std::string folderAlong) {
    FolderListing listing;
    if (!guarded(path, [&] { listing = listFolder(path, walk.detail); return true; }, false))
      return false;
    if (!listing.ok()) {
      if (walk.unreadable) walk.unreadable(path, folderAlong, listing.errorText());
      return false;
    }
    levels.push_back({std::move(path), std::move(folderAlong), std::move(listing)});
    return true;
  };
  std::string root = top;
  if (root.empty() || root.back() != '/') root.push_back('/');
  guard.enterTop(root);
  open(std::move(root), along);
  std::string childAlong;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.listing.entries.size()) {
      levels.pop_back();
      if (!levels.empty()) guard.leave();
      continue;
    }
    const FolderEntry& e = level.listing.entries[level.next++];
    childAlong.clear();
    const WalkItem item{e, level.path, level.along, guard.depth(), level.listing.entries,
                        guard.mayEnter(e)};
    const WalkStep step =
        guarded(item.path(), [&] { return walk.visit(item, childAlong); }, WalkStep::Next);
    if (step == WalkStep::Stop) return false;
    if (step != WalkStep::Enter) continue;
    std::string sub = level.path + e.name + "/";
    const FolderGuard::Refusal refused = guard.enter(e);
    if (refused == FolderGuard::Refusal::TooDeep && walk.unreadable)
      walk.unreadable(sub, childAlong, kTooDeep);
    if (refused != FolderGuard::Refusal::None) continue;
    // `level` and `e` may move with the stack from here on.
    if (!open(std::move(sub), childAlong)) guard.leave();
  }
  return true;
}

}  // namespace trimora::platform
