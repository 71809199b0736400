#pragma once
// The site file list: the names (no paths) of every file of the web folder,
// each preceded by a CR, in the order of a depth-first walk. The link
// checker asks it whether some file of the site bears a link's file name,
// which an index answers without scanning the list for every link.

#include <atomic>
#include <cstddef>
#include <mutex>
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
    // Folders that could not be read, each as "a/b/ (why)", below the
    // folder walked.
    std::vector<std::string> errors;
  };

  void clear();
  // Appends CR + name for every file in folder and, depth first, below it,
  // however deep the folders are nested. Symbolic links to folders are
  // never followed (no loops); a symbolic link to a file is listed under
  // its own name. Items of a folder are taken in name order; each folder
  // is entered once. Stops at the next item once stop is requested.
  WalkResult collectAllFiles(const std::string& folder, std::stop_token stop = {});
  void addName(std::string_view name);

  const std::string& text() const { return all_; }

  // Whether some file of the list is named name, whole: "Logger.html" is
  // not the name of "System.Logger.html". Letter case counts only when
  // caseSensitive (ASCII letters). An empty name (the link ends in "/")
  // is found in any list that is not empty.
  //
  // Any number of threads may ask at once: the index of the names is made
  // by the first that needs it while the others wait. Changing the list
  // (clear, addName, collectAllFiles) is for one thread while none reads.
  bool containsFileName(std::string_view name, bool caseSensitive) const;

 private:
  // The names, as written or in lower case.
  using Index = std::unordered_set<std::string>;
  const Index& index(bool caseSensitive) const;
  void forgetIndexes();

  std::string all_;
  std::vector<std::pair<std::size_t, std::size_t>> names_;  // (offset, length) in all_
  mutable std::mutex indexMutex_;                            // making an index
  mutable std::atomic<bool> indexed_[2] = {false, false};    // [caseSensitive]
  mutable Index index_[2];
};

}  // namespace trimora::links
