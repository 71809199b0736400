#pragma once
// The copy of a file that the duplicate and the backup folders hold: its
// data, permissions, access and modification times, its user attributes
// (the resource fork and the label among them) and its AppleDouble
// companion. The copy is written beside its final place under a temporary
// name of the program's own and renamed into place, so a failed copy
// leaves what was there before. An error is an errno value, 0 for none.

#include <ctime>
#include <string>
#include <string_view>

#include "platform/Files.h"  // isOwnTemporary: the names of its temporary copies

namespace trimora::platform {

enum class WhenThere {
  Replace,  // the copy takes the place of what is there
  Keep,     // what is there stays and the copy is dropped (no error)
};

// Copies the file src into the held folder dst under name; a link there is
// replaced, never written through (as writeFileIn writes).
// companion false: the caller knows src has no AppleDouble companion.
// modified not 0: the copy bears that modification time instead of src's,
// set before it takes its place.
int copyFile(const std::string& src, const HeldFolder& dst, const std::string& name,
             bool companion = true, std::time_t modified = 0,
             WhenThere whenThere = WhenThere::Replace);
// The same into the folder at dstFolder, its links followed (a folder of
// the program's own data, which may be a link).
int copyFile(const std::string& src, const std::string& dstFolder, const std::string& name,
             bool companion = true, std::time_t modified = 0,
             WhenThere whenThere = WhenThere::Replace);

}  // namespace trimora::platform
