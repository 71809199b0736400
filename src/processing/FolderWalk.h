#pragma once
// The count and the walk of a folder tree: which of its files the run
// handles (the name rules, the eligibility test, names that meet another
// item's in the duplicate), counted first for the progress and the folder
// depth, then walked again and handed on in order (InOrderScheduler),
// each with its size and the AppleDouble companion beside it.

#include <cstddef>
#include <string>
#include <unordered_set>

#include "processing/FileOK.h"
#include "processing/RunPaths.h"
#include "processing/RunState.h"

namespace trimora {

class InOrderScheduler;

class FolderWalk {
 public:
  FolderWalk(RunState& run, const Eligibility& rules);

  // Counts the files of folder (canonical; rel: its path below the web
  // folder, "" or ending with "/") and, when there are any, walks them.
  void countAndWalk(const std::string& folder, const std::string& rel);

 private:
  void countFiles(const std::string& folder, const std::string& rel);
  void handleFiles(const std::string& folder, const std::string& rel);
  // An item whose name loses blanks at its ends in the duplicate, where
  // another item of its folder gets that name, is not handled: the
  // duplicate's item of that name is the other one's.
  bool nameTakenBeside(const platform::WalkItem& item) { return walkNames_.of(item).empty(); }
  void nameTakenRow(InOrderScheduler& scheduler, const platform::WalkItem& item);
  bool recursive() const;
  // A file of a checker's run that only the rule on names beginning with
  // "_" or "-" keeps from it.
  bool leftOutByName(const platform::WalkItem& item, const std::string& name,
                     CounterpartFolders& counterparts);

  RunState& run_;
  const Eligibility& rules_;
  std::size_t ap_ = 0;  // path fields of the folder the count met last
  std::unordered_set<std::string> countSeen_, walkSeen_;
  RunPaths::WalkDuplicateNames walkNames_;
};

}  // namespace trimora
