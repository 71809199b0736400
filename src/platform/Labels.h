#pragma once
// Colour labels of files, kept as freedesktop tags in the extended
// attribute "user.xdg.tags" (a comma-separated list of tag names).

#include <string>
#include <string_view>

#include "platform/Files.h"

namespace trimora::platform {

inline constexpr const char* kTagsAttribute = "user.xdg.tags";

// The colour of label index 1 to 7 ("orange", "red", "yellow", "blue",
// "purple", "green", "grey"); "" for 0 (no label) and any other index.
std::string_view labelColourName(int index);

// True when files in folder can carry user attributes, that is, labels.
bool labelSupported(const std::string& folder);

// Gives the file the label of index (0 removes it). Only the colour tags
// are replaced; the file's other tags stay.
FileResult setFileLabel(const std::string& path, int index);

// The label index the file carries, 0 for none.
int fileLabel(const std::string& path);

}  // namespace trimora::platform
