#pragma once
// Finding a file by name the way a volume that ignores letter case would:
// an exact match wins; otherwise a name that differs only in ASCII letter
// case is taken (the first in byte order when there are several). Linux
// file systems keep "Index.html" and "index.html" apart, so code that needs
// the Mac behaviour asks here instead of relying on the file system.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace trimora::platform {

// The name of folder's child that matches name, "" when none does (or the
// folder cannot be read).
std::string findChildCaseFree(const std::string& folder, std::string_view name);

// The same lookup over names already read from one folder, for walks that
// look up many names in the same folder.
class CaseFreeIndex {
 public:
  CaseFreeIndex() = default;
  explicit CaseFreeIndex(const std::vector<std::string>& names) { assign(names); }
  void assign(const std::vector<std::string>& names);

  // The matching name, or nullptr.
  const std::string* find(std::string_view name) const;
  // The name that stands for an item named name on another side (a folder
  // of the web folder, say, looking for its copy): name itself when it is
  // held, else the first name in byte order that differs from it in ASCII
  // letter case only and that the other side does not hold itself
  // (heldThere: then it stands for that item there); nullptr for none.
  const std::string* findFor(std::string_view name,
                             const std::function<bool(const std::string&)>& heldThere) const;
  // Only an exact match.
  bool holdsExactly(std::string_view name) const;
  // Forget a name (after its file was deleted or renamed).
  void erase(std::string_view name);
  void insert(const std::string& name);

 private:
  std::unordered_map<std::string, std::string> exact_;  // name -> name
  // lower-case form -> the names that fold to it, in byte order
  std::unordered_map<std::string, std::vector<std::string>> folded_;
};

}  // namespace trimora::platform
