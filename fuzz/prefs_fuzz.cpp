// The preferences file as the program reads it at start-up: the file, the
// settings and web-folder records it holds, the main window's keys and the
// file extensions; then a value written into that text reads back.

#include "FuzzSupport.h"
#include "app/MainPrefs.h"
#include "app/PrefFileItem.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "settings/FileExtensions.h"
#include "settings/Settings.h"
#include "settings/WebFolderRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trimora;
  static const platform::TempFolder folder;
  static const std::string name = "Trimora Preferences";
  fuzz::Input in(data, size);
  if (!platform::writeFileAtomic(folder.path() + name, in.rest(), platform::Durability::Unsynced))
    return 0;
  PrefFileItem prefs;
  fuzz::require(prefs.load(folder.path(), name) == PrefFileItem::Load::Existed,
                "a written preferences file could not be read");
  Settings s = Settings::defaults();
  std::string prefStr, pref3Str;
  loadWebFolderLists(prefs, prefStr, pref3Str);
  s.load(prefs);
  applyWebFolderRecords(s, "site", prefStr, pref3Str);
  readMainWindowKeys(prefs, MainPrefs::folderCaption(s.getBool("ShowAdvancedControls")));
  FileExtensions::load(prefs);

  prefs.writeItemString("Fuzz Section", "Fuzz Key", "a [value]\tof=its own");
  fuzz::require(prefs.readItem("Fuzz Section", "Fuzz Key") == "a [value]\tof=its own",
                "a value written into the text read back otherwise");
  return 0;
}
