/*
 * Renames the duplicate of a web folder within the output folder, either to all capitals or back
 * to its regular name, and words the message for a rename that failed.
 */
#include "duplicate/CapitalizeDuplicate.h"

#include <cerrno>

#include "duplicate/DupFiles.h"
#include "platform/CaseFreeLookup.h"
#include "platform/Files.h"
#include "processing/RunPaths.h"
#include "text/Text.h"

namespace trimora {

DuplicateRename CapDupWebFolderName(const std::string& outputPath, std::string_view webFolderName,
                                    bool capitals) {
  DuplicateRename r;
  const std::string own = RunPaths::duplicateName(webFolderName);
  if (own.empty() || !dup::isSingleName(own) || outputPath.empty()) return r;
  const std::string folder = RunPaths::asFolder(outputPath);
  r.from = platform::findChildCaseFree(folder, own);
  dup::Entry entry;
  // Clearing `from` tells the caller that no folder was there to rename; status and error keep
  // their initial values.
  if (r.from.empty() || !dup::statEntry(folder + r.from, entry) || !entry.isFolder()) {
    r.from.clear();
    return r;
  }
  // Capitals are made from the name found on disk: "My-Site" becomes "MY-SITE". Without capitals
  // the target is `own`, which undoes an earlier capitalization.
  r.to = capitals ? text::toUpperAscii(r.from) : own;
  if (r.to == r.from) {
    r.status = DuplicateRename::Status::AlreadyNamed;
    return r;
  }
  const platform::FileResult done = platform::renameNoReplace(folder + r.from, folder + r.to);
  if (done.ok) {
    r.status = DuplicateRename::Status::Renamed;
  } else {
    r.status = DuplicateRename::Status::Failed;
    r.error = done.code == EEXIST ? "a folder of that name exists already" : done.error;
  }
  return r;
}

// Meaningful only for a Failed result, since only that path sets `error`.
std::string renameFailureMessage(const DuplicateRename& r) {
  return "The duplicate web folder \"" + r.from + "\" could not be renamed \"" + r.to +
         "\": " + r.error + ".";
}

}  // namespace trimora
