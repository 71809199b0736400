#pragma once
// Whether a processing run handles a file: the preferences file, the
// counterpart in the duplicate, the name rules, the extension list and the
// smart-handling test of the chosen mode (Date + Time against the
// counterpart, Today, Since a date; File Size is decided by the functions
// against the reference copies).

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/RunPlaces.h"

#include "platform/FolderListing.h"
#include "settings/Settings.h"

namespace trimora {

struct Eligibility {
  const Settings* settings = nullptr;  // FileExtensions and the smart-handling mode
  bool smartHandlingOn = false;
  bool selectAFile = false;          // the scope is one chosen file
  bool isDupSmartHandling = false;   // the follow-up of a duplicate-folder update
  bool notOptimizeFiles = false;     // names beginning "_" or "-" are not handled
  int dateCheck = 20041115;          // the Since date as YYYYMMDD
  std::string duplicatePath;         // the duplicate of the web folder, ending "/"
  // which of its folders stands for each of the web folder's (RunPlaces)
  std::shared_ptr<const DuplicateFolders> duplicateFolders;
  std::time_t now = 0;               // 0: the clock at each call
  int timePrecision = 1;             // the duplicate's disk keeps times to it (RunPlaces)
};

namespace OptimizeModule {
// path: the file as its folder lists it; relPath: its path in the
// duplicate relative to the web folder (for the counterpart). The name
// tests take the file's name in the duplicate (RunPaths::duplicateName).
bool FileOK(const std::string& path, const std::string& relPath, const Eligibility& rules);

// What a folder walk knows of a file already, so that it is not asked for
// again: its folder's entry of it, and whether the folder its counterpart
// would lie in exists in the duplicate (the same for every file of a
// folder; CounterpartFolders answers it once per folder).
struct ListedFile {
  const platform::FolderEntry& entry;  // examined without following a link
  bool counterpartFolderExists;
};
bool FileOK(const std::string& path, const std::string& relPath, const Eligibility& rules,
            const ListedFile& listed);
}  // namespace OptimizeModule

// Whether a run of the function takes a file of this name by its kind: the
// name (as the duplicate has it) carries an extension of the File
// Extensions list, and a check reads no images. FileOK's other tests (the
// name rules, smart handling) aside; the one-file chooser offers the files
// this admits.
bool takesKindOf(std::string_view name, const std::vector<std::string>& extensions,
                 RunFunction function);

// Whether FileOK reads the file's modification date under these rules: a
// walk that lists its folders by kind alone must then examine them fully.
bool needsModified(const Eligibility& rules);

// Whether the counterpart folder of a file of relPath exists in the
// duplicate, remembered for the folder last asked about: a walk asks for
// the files of one folder after another, and the duplicate's folders are
// made before it.
class CounterpartFolders {
 public:
  bool exist(const Eligibility& rules, const std::string& relPath);

 private:
  std::string folder_;
  bool exists_ = false;
};

// The Since date of the preferences ("YYYY-MM-DD") as YYYYMMDD; 20041115
// when it cannot be read.
int sinceDateNumber(const std::string& realDateField);

}  // namespace trimora
