#pragma once
// Where a processing run reads and writes: the current web folder, its
// duplicate in the Rerozovar Output folder and its folder of the backup;
// the web folders of the menu, which of them owns an item (by canonical
// path prefixes, never by searching for a folder's name), and the switch
// to the owner. Also the eligibility rules, which follow the duplicate and
// the current web folder's settings.

#include <cstddef>
#include <string>
#include <vector>

#include "processing/FileOK.h"
#include "processing/RunState.h"

namespace trimora {

class RunWebFolders {
 public:
  // switched: where the settings of a web folder the run switches to are
  // kept (they must outlive the run's context).
  RunWebFolders(RunState& run, Settings& switched);

  // The run's places from its input: the output folder and the current web
  // folder (its duplicate is found by duplicateReady()).
  void start();
  // The web folder and the output folder exist apart from each other, and
  // the duplicate has the web folder's tree; else a message says why not.
  bool duplicateReady();
  // A row of the menu naming a folder that is gone is reported; the run
  // goes on without it.
  void checkWebFolders();

  struct Owner {
    std::size_t index = std::string::npos;  // menu row; npos: the current one, not in the menu
    std::string folder;                     // canonical, "/" at the end
    bool found = false;
  };
  // The web folder that holds canonItem (canonical): none for an item of
  // the output folder; else the current one first, then the menu's rows in
  // order.
  Owner ownerOf(const std::string& canonItem) const;
  bool isCurrent(const Owner& owner) const;
  // Makes the owner's web folder current: its settings, where it reads and
  // writes, its duplicate's tree.
  void switchTo(const Owner& owner);
  // The duplicate's top folder of the owner's web folder.
  std::string duplicateOf(const Owner& owner) const;
  // Whether canonItem (canonical) lies in the output folder.
  bool inOutput(const std::string& canonItem) const;

  const Eligibility& rules() const { return rules_; }

 private:
  void setWebFolder(const std::string& path);
  bool mirrorDuplicate();

  RunState& run_;
  Settings& switched_;
  Eligibility rules_;
  std::string canonOutput_;
  std::vector<std::string> canonFolders_;  // per menu row; "" for a missing folder
  std::size_t currentIndex_ = std::string::npos;
};

}  // namespace trimora
