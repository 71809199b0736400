#pragma once
// What files a processing run handles and what it refuses, by its scope:
// one chosen file or a list of dropped items (each entry's web folder, the
// refusals and their messages, the question about files of the
// duplicate), a picked folder (its web folder, the switch to it), or the
// whole web folder (refused when empty or excluded). Folders are counted
// and walked by FolderWalk.

#include <cstddef>
#include <string>

#include "processing/RunState.h"
#include "processing/RunWebFolders.h"

namespace trimora {

class RunScopes {
 public:
  RunScopes(RunState& run, RunWebFolders& folders);

  // One chosen file, or the dropped items. True when a list of several
  // entries was stopped: the run then finishes at once, whatever
  // runAborted() says.
  bool singleFiles();
  void folderScope();
  void webFolderScope();

  // A scope gave up the run (a refusal, or the answer Stop): it ends with
  // the abort display instead of its finishing.
  bool runAborted() const { return runAborted_; }
  // The relative path of the last single file that passed the eligibility
  // test ("" when none did).
  const std::string& level() const { return level_; }

 private:
  struct Skipped {
    std::vector<std::string> missing;  // entries that are gone, as given
  };
  enum class EntryEnd {
    Next,       // go on with the next entry
    EndOfList,  // the user asked to skip the rest
    Stopped,    // a stopped list: the run finishes
  };
  struct Entry;  // one entry as the run finds it on disk
  EntryEnd singleFile(const std::string& path, std::size_t i, std::size_t n, Skipped& skipped);
  void locate(Entry& entry) const;
  bool eligible(const Entry& entry) const;
  EntryEnd handOnEntry(const Entry& entry);
  void refuseSingle(const Entry& entry) const;

  RunState& run_;
  RunWebFolders& folders_;
  bool runAborted_ = false;
  std::string level_;
};

}  // namespace trimora
