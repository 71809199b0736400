/*
 * Separation cuts script, style, server and similar blocks out of a page into stores, leaving
 * numbered markers; Recombination, called next on the same object, puts them back.
 */
#pragma once
// Block protection as it was first written, for comparison tests.
#include <array>
#include <string>
#include <string_view>

#include "rerozovar/BlockProtection.h"

namespace trimora::old {

class PrepareHandling {
 public:
  std::array<BlockStore, kBlockKindCount> stores;
  bool isCorrupt = false;
  std::string problem;
  bool upperCaseTags = false;

  void reset();
  std::string Separation(std::string_view page, std::string_view relPath,
                         std::string_view pageName, RunObserver& observer);
  std::string Recombination(std::string_view page);
  bool anyBalanced() const;
  std::string_view tagWord(BlockKind kind) const;

 private:
  void markCorrupt(std::string_view why);
  // Separation's input, which Recombination returns when a block cannot be put back.
  std::string original_;
  bool pending_ = false;
};

}  // namespace trimora::old
