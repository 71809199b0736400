/*
 * Judges a path by its text, one lstat and comparisons with the user's folders, and hands back the
 * verdict without moving anything.
 */
#include "app/ResetConfiguration.h"

#include <sys/stat.h>


#include "platform/Files.h"
#include "platform/Paths.h"

namespace trimora {

TrashCheck checkOutputFolderForTrash(const std::string& outputPath,
                                     const std::vector<std::string>& userFolders) {
  TrashCheck c;
  // Trailing slashes go first because lstat follows a symbolic link written with one, and the link
  // would then pass as a real folder.
  std::string path = outputPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st;
  if (path.empty() || path.front() != '/' || ::lstat(path.c_str(), &st) != 0) return c;
  c.exists = true;
  const std::string kept = "\"" + path + "\" was left where it is: ";
  if (!S_ISDIR(st.st_mode)) {
    c.refusal = kept + "it is not a folder.";
  } else if (platform::baseName(path) != "Rerozovar Output") {
    c.refusal = kept + "it is not named \"Rerozovar Output\".";
  } else {
    std::vector<std::string> own = userFolders;
    own.push_back("/");
    // A further match only writes the same text again, so the loop needs no break.
    for (const std::string& folder : own)
      if (!folder.empty() && platform::isSamePath(path, folder))
        c.refusal = kept + "it is one of your own main folders.";
  }
  return c;
}

}  // namespace trimora
