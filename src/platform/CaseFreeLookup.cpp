/*
 * Keeps two maps in step: one of exact names, one from the lower-case form to the sorted names
 * sharing it. Lookups try the exact map first, then the folded one, whose sorting makes the answer
 * independent of insertion order. The pointers handed out lead into these maps, so a later insert,
 * erase or assign may invalidate them.
 */
#include "platform/CaseFreeLookup.h"

#include <algorithm>

#include "platform/Files.h"
#include "text/Text.h"

namespace trimora::platform {

void CaseFreeIndex::assign(const std::vector<std::string>& names) {
  exact_.clear();
  folded_.clear();
  exact_.reserve(names.size());
  folded_.reserve(names.size());
  for (const auto& n : names) insert(n);
}

void CaseFreeIndex::insert(const std::string& name) {
  // A duplicate stops here, so each name stands once in its folded list and erase need remove only
  // one entry.
  if (!exact_.emplace(name, name).second) return;
  auto& same = folded_[text::toLowerAscii(name)];
  same.insert(std::lower_bound(same.begin(), same.end(), name), name);
}

void CaseFreeIndex::erase(std::string_view name) {
  auto it = exact_.find(std::string(name));
  if (it == exact_.end()) return;
  exact_.erase(it);
  auto f = folded_.find(text::toLowerAscii(name));
  if (f == folded_.end()) return;
  auto& same = f->second;
  auto pos = std::lower_bound(same.begin(), same.end(), name);
  if (pos != same.end() && *pos == name) same.erase(pos);
  // An emptied list must go, because find takes front() without testing for emptiness.
  if (same.empty()) folded_.erase(f);
}

const std::string* CaseFreeIndex::find(std::string_view name) const {
  if (auto it = exact_.find(std::string(name)); it != exact_.end()) return &it->second;
  if (auto it = folded_.find(text::toLowerAscii(name)); it != folded_.end()) return &it->second.front();
  return nullptr;
}

const std::string* CaseFreeIndex::findFor(
    std::string_view name, const std::function<bool(const std::string&)>& heldThere) const {
  if (auto it = exact_.find(std::string(name)); it != exact_.end()) return &it->second;
  if (auto it = folded_.find(text::toLowerAscii(name)); it != folded_.end())
    for (const std::string& other : it->second)
      if (!heldThere || !heldThere(other)) return &other;
  return nullptr;
}

bool CaseFreeIndex::holdsExactly(std::string_view name) const {
  return exact_.count(std::string(name)) != 0;
}

std::string findChildCaseFree(const std::string& folder, std::string_view name) {
  if (name.empty()) return {};
  std::vector<std::string> names;
  if (!listDirectory(folder, names)) return {};
  CaseFreeIndex index(names);
  const std::string* hit = index.find(name);
  return hit ? *hit : std::string();
}

}  // namespace trimora::platform
