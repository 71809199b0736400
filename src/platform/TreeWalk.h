#pragma once
// Walking a folder tree safely. A walk enters only real folders (a link to
// a folder is never followed), each folder at most once (by device and
// inode, so no loop can hold it), and no deeper than a limit. FolderGuard
// is that rule for walks that recurse themselves; walkTree is the depth-
// first walk of one tree built on it and on listFolder, which keeps its own
// stack of folders, so that a limit of its walk is the only one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/FolderListing.h"

namespace trimora::platform {

// Folders below the top of a walk, at the most.
inline constexpr std::size_t kMaxWalkDepth = 400;
inline constexpr const char* kTooDeep = "folders nested too deeply";

class FolderGuard {
 public:
  enum class Refusal { None, NotAFolder, SeenBefore, TooDeep };

  explicit FolderGuard(std::size_t maxDepth = kMaxWalkDepth) : maxDepth_(maxDepth) {}

  // Starts a walk at path (which may itself be reached through a link);
  // false when it is no folder.
  bool enterTop(const std::string& path);
  // Whether the entry is a real folder not entered before in this walk.
  bool mayEnter(const FolderEntry& e) const {
    return e.isFolder() && !seen_.count({e.device, e.inode});
  }
  // Enters the folder entry (then leave() after its walk), or says why not.
  Refusal enter(const FolderEntry& e);
  void leave() {
    if (depth_ > 0) --depth_;
  }
  // Folders entered below the top, now.
  std::size_t depth() const { return depth_; }

  // Runs inside() within the folder e, or returns why it may not be entered.
  template <typename Inside>
  Refusal descend(const FolderEntry& e, Inside&& inside) {
    const Refusal r = enter(e);
    if (r != Refusal::None) return r;
    inside();
    leave();
    return Refusal::None;
  }

 private:
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen_;
  std::size_t depth_ = 0;
  std::size_t maxDepth_;
};

// One item met by walkTree.
struct WalkItem {
  const FolderEntry& entry;
  const std::string& folder;  // the folder holding it, ending "/"
  const std::string& along;   // what the visitor gave that folder when it entered it
  std::size_t depth;          // 0 for the items of the top folder
  const std::vector<FolderEntry>& siblings;  // every item of that folder, in order
  bool canEnter;              // a real folder not entered before in this walk

  std::string path() const { return folder + entry.name; }
};

enum class WalkStep {
  Next,   // go on with the next item
  Enter,  // walk this folder now, before the next item (only when canEnter)
  Stop,   // end the whole walk
};

struct TreeWalk {
  // Called for every item of a folder, in name order. For a folder it may
  // return Enter, with childAlong set to what its items are to carry.
  std::function<WalkStep(const WalkItem& item, std::string& childAlong)> visit;
  // A folder whose items could not be read, or one nested too deeply; why
  // says which. May be left empty.
  std::function<void(const std::string& folder, const std::string& along, const std::string& why)>
      unreadable;
  // Where set, an exception raised while an item is visited or a folder is
  // listed ends that item's or folder's branch only: the walk hands the
  // path here and goes on with the next item. Left empty, the exception
  // ends the walk and is passed on.
  std::function<void(const std::string& path)> raised;
  ListDetail detail = ListDetail::Full;
  std::size_t maxDepth = kMaxWalkDepth;
};

// Walks the tree below top (a folder path, "/" at the end or not), depth
// first: a folder's items are visited where the folder stands among its
// siblings. along is what the items of top carry. Returns false when the
// visitor stopped the walk.
bool walkTree(const std::string& top, const std::string& along, const TreeWalk& walk);

}  // namespace trimora::platform
