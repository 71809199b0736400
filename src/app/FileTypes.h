#pragma once
// The kinds of files the program's file dialogs offer and its drop area
// accepts. Dialogs name one entry, or several joined by ";"
// ("text/html;image/jpeg;image/png"), as their filter. The Mac type and
// creator codes are kept for completeness; nothing on Linux applies them.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trimora::FileTypes {

struct FileType {
  std::string_view Name;
  std::string_view Extensions;  // each with its leading ".", joined by ";"
  std::string_view MacType;
  std::string_view MacCreator;
};

// The six entries, in the order they are registered.
std::span<const FileType> all();
// The entry of that name, or nullptr.
const FileType* byName(std::string_view name);

// The extensions (".htm", ...) of the entries a filter names, in order.
// An entry without extensions ("any", "special/any") admits every file and
// makes the result empty with *any set to true.
std::vector<std::string> extensionsOf(std::string_view filter, bool* any = nullptr);

// Whether a file name belongs to the entries of filter (extension compared
// without letter case).
bool matches(std::string_view filter, std::string_view fileName);

}  // namespace trimora::FileTypes
