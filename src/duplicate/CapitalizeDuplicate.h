#pragma once
// The option "Capitalize current duplicate web folder name" acts at once:
// the current web folder's duplicate inside the output folder takes its
// name in capitals when the option is checked, and the web folder's own
// name when it is unchecked. The duplicate is found whatever the letter
// case of its name on disk; a rename never replaces another folder.

#include <string>
#include <string_view>

namespace trimora {

struct DuplicateRename {
  enum class Status {
    Renamed,      // from -> to
    AlreadyNamed, // the duplicate already has the wanted name
    NoDuplicate,  // no web folder, or no duplicate folder of its name
    Failed,       // the rename was refused (error says why); nothing changed
  };
  Status status = Status::NoDuplicate;
  std::string from;   // the duplicate's name before
  std::string to;     // the name asked for
  std::string error;  // the system's reason when Failed

  bool failed() const { return status == Status::Failed; }
};

// Renames the duplicate of webFolderName inside outputPath.
DuplicateRename CapDupWebFolderName(const std::string& outputPath, std::string_view webFolderName,
                                    bool capitals);

// The notice for a failed rename.
std::string renameFailureMessage(const DuplicateRename& rename);

}  // namespace trimora
