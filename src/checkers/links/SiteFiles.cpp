#include "checkers/links/SiteFiles.h"

#include <sys/stat.h>

#include <limits>

#include "platform/Files.h"
#include "platform/TreeWalk.h"
#include "text/Text.h"

namespace trimora::links {

void SiteFileList::forgetIndexes() {
  for (int k = 0; k < 2; ++k) {
    index_[k] = Index{};
    indexed_[k].store(false, std::memory_order_relaxed);
  }
}

void SiteFileList::clear() {
  all_.clear();
  names_.clear();
  forgetIndexes();
}

void SiteFileList::addName(std::string_view name) {
  all_ += '\r';
  names_.emplace_back(all_.size(), name.size());
  all_ += name;
  if (indexed_[0].load(std::memory_order_relaxed) || indexed_[1].load(std::memory_order_relaxed))
    forgetIndexes();
}

SiteFileList::WalkResult SiteFileList::collectAllFiles(const std::string& folder,
                                                       std::stop_token stop) {
  WalkResult result;
  platform::TreeWalk walk;
  // Every file of the site counts, however deep: a name-only link to a
  // file deeper than other walks go is not broken.
  walk.maxDepth = std::numeric_limits<std::size_t>::max();
  walk.detail = platform::ListDetail::Kinds;  // names and kinds are all it keeps
  std::string top = folder;
  if (top.empty() || top.back() != '/') top += '/';
  walk.unreadable = [&](const std::string& where, const std::string&, const std::string& why) {
    const bool inside = where.size() > top.size() && where.compare(0, top.size(), top) == 0;
    result.errors.push_back((inside ? where.substr(top.size()) : where) + " (" + why + ")");
  };
  walk.visit = [&](const platform::WalkItem& item, std::string&) {
    if (stop.stop_requested()) {
      result.stopped = true;
      return platform::WalkStep::Stop;
    }
    const platform::FolderEntry& e = item.entry;
    if (e.isFolder()) return item.canEnter ? platform::WalkStep::Enter : platform::WalkStep::Next;
    // A link to a file counts under its own name; a link to a folder is
    // never followed, so a link back up the tree cannot loop.
    struct stat target {};
    if (e.isLink() && (::stat(item.path().c_str(), &target) != 0 || S_ISDIR(target.st_mode)))
      return platform::WalkStep::Next;
    addName(e.name);
    ++result.files;
    return platform::WalkStep::Next;
  };
  platform::walkTree(folder, "", walk);
  return result;
}

const SiteFileList::Index& SiteFileList::index(bool caseSensitive) const {
  const int k = caseSensitive ? 1 : 0;
  if (indexed_[k].load(std::memory_order_acquire)) return index_[k];
  std::lock_guard lock(indexMutex_);
  if (indexed_[k].load(std::memory_order_relaxed)) return index_[k];
  Index& idx = index_[k];
  idx.reserve(names_.size());
  for (const auto& [off, len] : names_) {
    const std::string_view name = std::string_view(all_).substr(off, len);
    idx.insert(caseSensitive ? std::string(name) : text::toLowerAscii(name));
  }
  indexed_[k].store(true, std::memory_order_release);
  return idx;
}

bool SiteFileList::containsFileName(std::string_view name, bool caseSensitive) const {
  if (name.empty()) return !names_.empty();
  const Index& idx = index(caseSensitive);
  return idx.count(caseSensitive ? std::string(name) : text::toLowerAscii(name)) > 0;
}

}  // namespace trimora::links
