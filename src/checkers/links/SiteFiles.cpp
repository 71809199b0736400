#include "checkers/links/SiteFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Files.h"
#include "text/Text.h"

namespace trimora::links {

namespace {
// Names with more word boundaries than this are searched in the list itself.
constexpr std::size_t kMaxPairsPerName = 4096;
constexpr int kMaxDepth = 256;
}  // namespace

void SiteFileList::clear() {
  all_.clear();
  names_.clear();
  for (int i = 0; i < 2; ++i) {
    index_[i].clear();
    indexed_[i] = false;
    complete_[i] = true;
  }
}

void SiteFileList::addName(std::string_view name) {
  all_ += '\r';
  names_.emplace_back(all_.size(), name.size());
  all_ += name;
  indexed_[0] = indexed_[1] = false;
}

SiteFileList::WalkResult SiteFileList::collectAllFiles(const std::string& folder,
                                                       std::stop_token stop) {
  WalkResult result;
  walk(folder, stop, result, 0);
  return result;
}

void SiteFileList::walk(const std::string& folder, std::stop_token& stop, WalkResult& result,
                        int depth) {
  if (depth > kMaxDepth) {
    result.errors.push_back(folder + ": folders nested too deeply");
    return;
  }
  DIR* d = opendir(folder.c_str());
  if (!d) {
    result.errors.push_back(folder + ": " + std::strerror(errno));
    return;
  }
  std::vector<std::string> items;
  while (dirent* e = readdir(d)) {
    const std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    items.emplace_back(n);
  }
  closedir(d);
  std::sort(items.begin(), items.end());
  for (const std::string& name : items) {
    if (stop.stop_requested()) {
      result.stopped = true;
      return;
    }
    const std::string path = platform::joinPath(folder, name);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      // A link to a file counts under its own name; a link to a folder is
      // never followed, so a link back up the tree cannot loop.
      if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    } else if (S_ISDIR(st.st_mode)) {
      walk(path, stop, result, depth + 1);
      if (result.stopped) return;
      continue;
    }
    addName(name);
    ++result.files;
  }
}

void SiteFileList::buildIndex(bool caseSensitive) const {
  const int k = caseSensitive ? 1 : 0;
  auto& idx = index_[k];
  idx.clear();
  complete_[k] = true;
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
      complete_[k] = false;
      continue;
    }
    for (const std::size_t s : starts)
      for (const std::size_t e : ends)
        if (e > s) idx.insert(name.substr(s, e - s));
  }
  indexed_[k] = true;
}

bool SiteFileList::containsWholeWord(std::string_view word, bool caseSensitive) const {
  // A word with a CR could span two names; the empty word has no entry.
  if (word.empty() || word.find('\r') != std::string_view::npos)
    return text::findWholeWord(all_, word, caseSensitive) != 0 && !all_.empty();
  const int k = caseSensitive ? 1 : 0;
  if (!indexed_[k]) buildIndex(caseSensitive);
  const bool hit = caseSensitive ? index_[k].count(std::string(word)) > 0
                                 : index_[k].count(text::toLowerAscii(word)) > 0;
  if (hit || complete_[k]) return hit;
  return text::findWholeWord(all_, word, caseSensitive) != 0;
}

}  // namespace trimora::links
