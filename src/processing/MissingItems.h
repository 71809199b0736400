#pragma once
// Items handed to a run (dropped, given on the command line or to a second
// start of the program) that are not on disk: they are named to the user,
// each once, and left out. A hand-over of nothing but such items starts no
// run, so the log of the last run stays as it was.

#include <string>
#include <string_view>
#include <vector>

namespace trimora {

inline constexpr std::string_view kMissingItemsMessage = "Files that could not be found have been skipped.";

// "They were moved, renamed or deleted after they were chosen:" and the
// paths one to a line, each once, in the order first given; a long list
// ends with how many more there are.
std::string missingItemsExplanation(const std::vector<std::string>& paths);

// Something is at path (a symbolic link counts, wherever it leads).
bool itemOnDisk(const std::string& path);

// Takes the paths that name nothing on disk out of paths, keeping the
// order of the others, and returns them.
std::vector<std::string> takeMissingItems(std::vector<std::string>& paths);

}  // namespace trimora
