#pragma once
// What stands in for a Mac resource fork on Linux: an AppleDouble
// companion "._name" beside the file (as copies from Mac volumes leave
// them) and the extended attribute "user.com.apple.ResourceFork".

#include <cstdint>
#include <string>

#include "platform/Files.h"

namespace trimora::platform {

inline constexpr const char* kResourceForkAttribute = "user.com.apple.ResourceFork";

// The companion's path for path: "._" + name in the same folder.
std::string appleDoublePath(const std::string& path);

// True when path is a file that starts with the AppleDouble magic number.
bool isAppleDoubleFile(const std::string& path);

// Bytes held by the file's resource fork: the companion's size plus the
// attribute's size; 0 when neither exists. Only a real AppleDouble file
// (one that starts with the format's magic number) counts as companion.
std::uint64_t resourceForkSize(const std::string& path);
// The same for a file whose folder's listing told whether an item of the
// companion's name stands beside it: without one only the attribute is
// asked for.
std::uint64_t resourceForkSize(const std::string& path, bool companionListed);

// Removes the companion and the attribute. bytesRemoved gets what
// resourceForkSize gave before. A companion that is not AppleDouble data is
// someone's own file and stays.
FileResult stripResourceFork(const std::string& path, std::uint64_t* bytesRemoved = nullptr);
// The same where the caller knows whether anything stands at path: with
// nothing there only the companion is looked for.
FileResult stripResourceFork(const std::string& path, std::uint64_t* bytesRemoved,
                             bool pathExists);

}  // namespace trimora::platform
