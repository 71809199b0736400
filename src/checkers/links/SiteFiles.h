#pragma once
// The site file list: the names (no paths) of every file of the web folder,
// each preceded by a CR, in the order of a depth-first walk. The link
// checker asks it whether a link's file name occurs as a whole word, which
// an index answers without scanning the list for every link.

#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace trimora::links {

class SiteFileList {
 public:
  struct WalkResult {
    std::size_t files = 0;
    bool stopped = false;
    std::vector<std::string> errors;  // folders that could not be read
  };

  void clear();
  // Appends CR + name for every file in folder and, depth first, below it.
  // Symbolic links to folders are never followed (no loops); a symbolic
  // link to a file is listed under its own name. Items of a folder are
  // taken in name order; each folder is entered once. Stops at the next
  // item once stop is requested.
  WalkResult collectAllFiles(const std::string& folder, std::stop_token stop = {});
  void addName(std::string_view name);

  const std::string& text() const { return all_; }

  // Whether word occurs in the list with no word character (ASCII letter,
  // digit, "_" or a byte above 127) right before or after it. An empty word
  // is found in any list that is not empty.
  bool containsWholeWord(std::string_view word, bool caseSensitive) const;
  // Builds what containsWholeWord looks words up in, so that from then on
  // the list can be read from several threads.
  void prepareLookups() const;

 private:
  void buildIndex(bool caseSensitive) const;

  std::string all_;
  std::vector<std::pair<std::size_t, std::size_t>> names_;  // (offset, length) in all_
  mutable std::unordered_set<std::string> index_[2];        // [caseSensitive]
  mutable bool indexed_[2] = {false, false};
  mutable bool complete_[2] = {true, true};
};

}  // namespace trimora::links
