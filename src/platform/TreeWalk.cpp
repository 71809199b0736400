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

namespace {

struct Walker {
  const TreeWalk& walk;
  FolderGuard guard;

  // False when the visitor stopped the walk.
  bool folder(const std::string& path, const std::string& along) {
    const FolderListing listing = listFolder(path, walk.detail);
    if (!listing.ok()) {
      if (walk.unreadable) walk.unreadable(path, along, listing.errorText());
      return true;
    }
    std::string childAlong;
    for (const FolderEntry& e : listing.entries) {
      childAlong.clear();
      const WalkItem item{e, path, along, guard.depth(), listing.entries, guard.mayEnter(e)};
      const WalkStep step = walk.visit(item, childAlong);
      if (step == WalkStep::Stop) return false;
      if (step != WalkStep::Enter) continue;
      const std::string sub = path + e.name + "/";
      bool goOn = true;
      const FolderGuard::Refusal refused = guard.descend(e, [&] { goOn = folder(sub, childAlong); });
      if (!goOn) return false;
      if (refused == FolderGuard::Refusal::TooDeep && walk.unreadable)
        walk.unreadable(sub, childAlong, kTooDeep);
    }
    return true;
  }
};

}  // namespace

bool walkTree(const std::string& top, const std::string& along, const TreeWalk& walk) {
  Walker w{walk, FolderGuard(walk.maxDepth)};
  std::string root = top;
  if (root.empty() || root.back() != '/') root.push_back('/');
  w.guard.enterTop(root);
  return w.folder(root, along);
}

}  // namespace trimora::platform
