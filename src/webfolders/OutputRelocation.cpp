/*
 * Moves the output folder by a single rename, after ruling out the places it may not go. The tests
 * run from the user's choice to the file system: web folders, the output folder itself, missing
 * folders, a folder that holds it already, another volume, a name already taken. The result starts
 * as Failed, so a path that sets only the texts reports a failure, and nothing on disk changes
 * before the rename.
 */
#include "webfolders/OutputRelocation.h"

#include <cerrno>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace trimora::webfolders {

namespace {

using Outcome = RelocationResult::Outcome;

RelocationResult refused(std::string message, bool showPathAgain = true) {
  RelocationResult r;
  r.outcome = Outcome::Refused;
  r.message = std::move(message);
  r.showPathAgain = showPathAgain;
  return r;
}

std::string asFolder(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

constexpr const char* kOutputName = "Rerozovar Output";
const char* const kOtherVolume = "You may not move the Rerozovar Output folder to another volume.";

}  // namespace

RelocationResult relocateOutputFolder(const std::string& outputPath, const std::string& chosenFolder,
                                      const std::vector<std::string>& webFolderPaths) {
  for (const std::string& web : webFolderPaths) {
    if (web.empty()) continue;
    // The test for the same folder must come first, since isSameOrInside is true for it too and
    // would give the message about subfolders.
    if (platform::isSamePath(chosenFolder, web)) return refused("You may not choose your web folder.");
    if (platform::isSameOrInside(chosenFolder, web))
      return refused("You may not put the Rerozovar Output folder in a subfolder of your web folder.");
  }
  if (platform::isSameOrInside(chosenFolder, outputPath))
    return refused("You may not put the Rerozovar Output folder in the Rerozovar Output folder.");

  // The canonical form lets the parent of the folder be compared with the chosen one even when
  // either was reached through a link.
  const std::string source = platform::canonicalPath(outputPath);
  const std::string target = platform::joinPath(platform::canonicalPath(chosenFolder), kOutputName);
  RelocationResult r;
  if (!platform::isDirectory(source)) {
    r.message = "An unexpected location error occurred.";
    r.explanation = "The Rerozovar Output folder could not be found at " + outputPath;
    return r;
  }
  if (!platform::isDirectory(chosenFolder)) {
    r.message = "The Rerozovar Output folder could not be moved.";
    r.explanation = "The chosen folder could not be found.";
    return r;
  }
  if (platform::parentPath(source) == platform::canonicalPath(chosenFolder)) {
    // It is there already, under this name or its own.
    r.outcome = Outcome::Moved;
    // Built from the present name, so a folder called something else keeps its name.
    r.newPath = asFolder(source);
    return r;
  }
  if (!platform::onSameFileSystem(source, chosenFolder)) return refused(kOtherVolume, false);
  if (platform::exists(target) || platform::isDirectory(target))
    return refused("The folder you chose holds a folder named \"Rerozovar Output\" already.");

  // The test above can be outdated by now; this rename fails instead of replacing something that
  // has appeared at the target since.
  const platform::FileResult moved = platform::renameNoReplace(source, target);
  if (!moved) {
    // rename reports EXDEV between two mount points even when both show the same file system, so
    // the earlier volume test does not cover every case.
    if (moved.code == EXDEV) return refused(kOtherVolume, false);
    if (moved.code == EEXIST || moved.code == ENOTEMPTY)
      return refused("The folder you chose holds a folder named \"Rerozovar Output\" already.");
    r.message = "The Rerozovar Output folder could not be moved.";
    r.explanation = moved.error;
    return r;
  }
  r.outcome = Outcome::Moved;
  r.newPath = asFolder(platform::joinPath(chosenFolder, kOutputName));
  return r;
}

}  // namespace trimora::webfolders
