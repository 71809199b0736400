#pragma once
// The main window's keys in the preferences file: what its start-up reads
// and what the quit writes back (the whole list of keys and their forms is
// here and nowhere else). Qt-free; the window fills MainWindowKeys from its
// controls and applies StoredMainWindow to them, always on the UI thread.
//
// Paths, labels and menu rows go through PrefFileItem, which escapes "["
// and "]", so a path such as "/t/[x]/" reads back as it was written and
// cannot cut its section short.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/PrefFileItem.h"

namespace trimora {

namespace MainPrefs {
inline constexpr const char* kGeneral = "General Preferences";
inline constexpr const char* kDialogs = "Dialog Preferences";
inline constexpr const char* kStartingUp = "Starting Up";

// The window's layout size, also the smallest size a stored one gets.
inline constexpr int kMinHeight = 561;
inline constexpr int kMinWidth = 670;
// In place of a negative stored position.
inline constexpr int kLeftForNegative = 300;
inline constexpr int kTopForNegative = 100;

inline constexpr const char* kColumnWidths1Default = "82%,13%,5%";
inline constexpr const char* kColumnWidths1Old = "80%, 15%, 5%";
inline constexpr const char* kColumnWidthsDefault = "50%,50%";

// The folder scope's caption, with the advanced settings shown and hidden.
// It is also the key the scope is stored under: the caption it has when
// the keys are written. Read, its own caption's key comes first; while that
// is empty, each of the others in turn, the oldest (two blanks) last.
inline constexpr const char* kFolderCaptionAdvanced = "Fo&lder -";
inline constexpr const char* kFolderCaptionBasic = "Fo&lder";
inline constexpr const char* kFolderScopeKeys[] = {kFolderCaptionBasic, kFolderCaptionAdvanced,
                                                   "Fo&lder  -"};
inline const char* folderCaption(bool advancedShown) {
  return advancedShown ? kFolderCaptionAdvanced : kFolderCaptionBasic;
}
}  // namespace MainPrefs

// What the start-up takes from the file, with the rules of each key
// applied (clamps, defaults, older keys).
struct StoredMainWindow {
  bool checkUpdate = false;    // the update check at launch
  bool directConnect = true;   // a permanent internet connection
  bool dontShowTextEditLogMsg = false;
  bool dontShowBrokenLinksMsg = false;

  // Geometry of the content area; nullopt: the key is empty, the layout's
  // value stays.
  std::optional<int> height, width, left, top;
  // "WindowMaximized": the window was maximized when the program quit (the
  // geometry above is then its place and size before that).
  bool maximized = false;

  int ViewerTop = 0, ViewerLeft = 0, ViewerWidth = 0, ViewerHeight = 0;
  int iViewerTop = 0, iViewerLeft = 0;
  std::string ColumnWidths1, ColumnWidths2, ColumnWidths3;

  // The function to restore: the stored one (0 to 2; 0 for anything else)
  // when "Remember Current Function" is on, else 0.
  int functionIndex = 0;

  // Scope and the two boxes beside it.
  bool selectAFile = false;
  bool selectAFolder = false;
  bool selectWebFolder = true;
  bool recursive = true;
  bool smartHandling = false;
};

// The framework's numeric conversion: the leading whole number of the text
// (an optional sign and digits after leading blanks), 0 when there is none.
int leadingNumber(const std::string& text);

// folderCaption: the folder scope's caption as the window opens.
StoredMainWindow readMainWindowKeys(const PrefFileItem& prefs, std::string_view folderCaption);

// What the quit writes, taken from the window and the application state.
struct MainWindowKeys {
  // The web-folder menu, "label   |   path" each, and its selection (-1
  // for none). nullopt: the menu holds no row it was able to read, only
  // the error row, and the stored list stays as it is rather than be lost.
  std::optional<std::vector<std::string>> menuRows = std::vector<std::string>{};
  int menuIndex = -1;
  std::string thisWebFolderPath, RerozovarOutputPath, WebFolderName;
  bool smartHandling = false;
  bool helpTags = true;
  std::string LogPath;
  bool rememberFunction = false;  // "User Defined Function" is written only then
  int functionIndex = 0;
  bool selectAFile = false, selectAFolder = false, selectWebFolder = true, recursive = true;
  std::string folderCaption = MainPrefs::kFolderCaptionAdvanced;  // the key of selectAFolder
  std::string ColumnWidths1, ColumnWidths2, ColumnWidths3;
  int height = MainPrefs::kMinHeight, width = MainPrefs::kMinWidth, left = 0, top = 0;
  bool maximized = false;
  int ViewerTop = 0, ViewerLeft = 0, ViewerWidth = 0, ViewerHeight = 0;
  int iViewerTop = 0, iViewerLeft = 0;
};

// The stored form of the web-folder menu: each row followed by one TAB.
std::string webFolderPathsValue(const std::vector<std::string>& rows);

// Writes the keys into the in-memory text (the caller saves the file).
// With reset, the web folders, the output folder, Smart Handling and the
// optimizer records get their reset values instead; every other key is
// written as usual. The connection and advanced-settings boxes are the
// settings store's (Settings::saveWindowOptions).
void writeMainWindowKeys(PrefFileItem& prefs, const MainWindowKeys& keys, bool reset);

// The two notices' flags, as their boxes and the undo command write them.
inline constexpr const char* kTextEditLogMsgKey = "DontShowTextEditLogMsg";
inline constexpr const char* kBrokenLinksMsgKey = "DontShowBrokenLinksMsg";

}  // namespace trimora
