#include "checkers/links/SiteFiles.h"

#include <sys/stat.h>

#include "platform/Files.h"
#include "platform/TreeWalk.h"
#include "text/Text.h"

namespace trimora::links {

namespace {
// Names with more word boundaries than this are searched in the list itself.
constexpr std::size_t kMaxPairsPerName = 4096;
constexpr std::size_t kMaxDepth = 256;
}  // namespace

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
  walk.maxDepth = kMaxDepth;
  walk.detail = platform::ListDetail::Kinds;  // names and kinds are all it keeps
  walk.unreadable = [&](const std::string& where, const std::string&, const std::string& why) {
    result.errors.push_back(where + ": " + why);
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
  std::vector<std::size_t> starts, ends;
  for (const auto& [off, len] : names_) {
    std::string name = all_.substr(off, len);
    if (!caseSensitive) name = text::toLowerAscii(name);
    starts.clear();
    ends.clear();
    for (std::size_t i = 0; i <= len; ++i) {
      if (i == 0 || !text::isWordByte(static_cast<unsigned char>(name[i - 1]))) starts.push_back(i);
      if (i == len || !text::isWordByte(static_cast<unsigned char>(name[i]))) ends.push_back(i);
    }
    if (starts.size() * ends.size() > kMaxPairsPerName) {
      idx.complete = false;
      continue;
    }
    for (const std::size_t s : starts)
      for (const std::size_t e : ends)
        if (e > s) idx.words.insert(name.substr(s, e - s));
  }
  indexed_[k].store(true, std::memory_order_release);
  return idx;
}

bool SiteFileList::containsWholeWord(std::string_view word, bool caseSensitive) const {
  // A word with a CR could span two names; the empty word has no entry.
  if (word.empty() || word.find('\r') != std::string_view::npos)
    return text::findWholeWord(all_, word, caseSensitive) != 0 && !all_.empty();
  const Index& idx = index(caseSensitive);
  const bool hit = caseSensitive ? idx.words.count(std::string(word)) > 0
                                 : idx.words.count(text::toLowerAscii(word)) > 0;
  if (hit || idx.complete) return hit;
  return text::findWholeWord(all_, word, caseSensitive) != 0;
}

}  // namespace trimora::links
