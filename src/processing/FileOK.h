#pragma once
// Whether a processing run handles a file: the preferences file, the
// counterpart in the duplicate, the name rules, the extension list and the
// smart-handling test of the chosen mode (Date + Time against the
// counterpart, Today, Since a date; File Size is decided by the functions
// against the reference copies).

#include <ctime>
#include <string>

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
  std::time_t now = 0;               // 0: the clock at each call
};

namespace OptimizeModule {
// path: the file as its folder lists it; relPath: its path in the
// duplicate relative to the web folder (for the counterpart). The name
// tests take the file's name in the duplicate (RunPaths::duplicateName).
bool FileOK(const std::string& path, const std::string& relPath, const Eligibility& rules);
}  // namespace OptimizeModule

// The Since date of the preferences ("YYYY-MM-DD") as YYYYMMDD; 20041115
// when it cannot be read.
int sinceDateNumber(const std::string& realDateField);

}  // namespace trimora
