/*
 * Sorts paths by whether lstat finds something there, and words the list of those that are gone.
 */
#include "processing/MissingItems.h"

#include <sys/stat.h>

#include <unordered_set>

namespace trimora {

std::string missingItemsExplanation(const std::vector<std::string>& paths) {
  constexpr std::size_t kShown = 10;
  std::string out = "They were moved, renamed or deleted after they were chosen:\n";
  std::unordered_set<std::string_view> named;
  std::size_t shown = 0, more = 0;
  for (const std::string& p : paths) {
    // Repeats are dropped before counting, so 12 different paths give ten lines and "(and 2
    // more)".
    if (!named.insert(p).second) continue;
    if (shown == kShown) {
      ++more;
      continue;
    }
    out += "\n" + p;
    ++shown;
  }
  if (more > 0) out += "\n(and " + std::to_string(more) + " more)";
  return out;
}

bool itemOnDisk(const std::string& path) {
  struct stat st {};
  // Any lstat failure counts as missing, a folder that may not be searched included.
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> takeMissingItems(std::vector<std::string>& paths) {
  std::vector<std::string> missing, found;
  for (std::string& p : paths) (itemOnDisk(p) ? found : missing).push_back(std::move(p));
  paths = std::move(found);
  return missing;
}

}  // namespace trimora
