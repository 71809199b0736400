#pragma once
// Moving the Rerozovar Output folder into another folder of the same file
// system ("Relocate Rerozovar Output Folder..."). The folder is renamed in
// one step, never copied; the new path is taken only when the rename has
// happened, so a failed move keeps the old path.

#include <string>
#include <vector>

namespace trimora::webfolders {

struct RelocationResult {
  enum class Outcome {
    Moved,    // the folder is at newPath now
    Refused,  // the chosen folder may not hold it; nothing moved
    Failed,   // the move was tried and did not happen; nothing moved
  };
  Outcome outcome = Outcome::Failed;
  std::string newPath;      // Moved: chosen folder + "Rerozovar Output/"
  std::string message;      // Refused, Failed: what the user is told
  std::string explanation;  // Failed: the system's reason
  // After a refusal the window shows the current path again (not after the
  // refusal of another file system, which leaves the text as it is).
  bool showPathAgain = false;
};

// Moves the folder at outputPath into chosenFolder as "Rerozovar Output".
// Refused, in this order: the chosen folder is a web folder
// (webFolderPaths, the current one first) or lies inside one; it is or
// lies inside the output folder; it is on another file system; it holds
// something named "Rerozovar Output" already. A chosen folder that already
// holds the output folder moves nothing and gives the same path.
RelocationResult relocateOutputFolder(const std::string& outputPath, const std::string& chosenFolder,
                                      const std::vector<std::string>& webFolderPaths);

}  // namespace trimora::webfolders
