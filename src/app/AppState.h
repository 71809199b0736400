#pragma once
// The application's state: what the program keeps between events (the
// constants of the start-up, the preferences file, the current web folder
// and paths, window and program flags, the state of the running job).
//
// One AppState is owned by the application and lives on the UI thread. A
// job takes what it needs from it at its start (with its settings snapshot)
// and reports back through its observer; it never writes here directly.
// FolderItem values are absolute paths ("" for none); folder paths end "/".

#include <string>
#include <vector>

#include "app/PrefFileItem.h"

namespace trimora {

inline constexpr const char* kVersionNumber = "5.13";

struct AppState {
  // Constants fixed at start-up.
  std::string thisVersionNumber = kVersionNumber;
  std::string sep = "/";
  std::string brk = "\n";     // the program's own files use LF
  std::string crlf = "\r\n";  // line end of the update-check connection
  std::string prefFolderName = "Trimora Preferences";
  std::string LogFolderName = "Trimora Logs";
  std::string vol = "/";      // the root every absolute path starts from
  std::string homeFolder;     // the user's home folder, ending with "/"
  std::string theUserName;    // the user's short name
  std::string preferencesFolder;  // $XDG_CONFIG_HOME/Trimora/, ending with "/"
  std::string dataFolder;  // $XDG_DATA_HOME/Trimora/ (logs, backup), ending with "/"

  // The preferences file and stored window settings.
  PrefFileItem AppPrefs;
  std::string prefStr;   // every web folder's WebFolderSettingsRecord
  std::string pref3Str;  // every web folder's WebFolderOptionsRecord
  std::string ColumnWidths1, ColumnWidths2, ColumnWidths3;
  int ViewerTop = 0, ViewerLeft = 0, ViewerWidth = 0, ViewerHeight = 0;
  int iViewerTop = 0, iViewerLeft = 0;
  int ManualLeft = 0, ManualTop = 0;  // memory only

  // Mirrors of three settings.
  bool notOptimize_Files = false;
  bool CopyHiddenFiles = false;
  int DateCheck = 0;  // YYYYMMDD

  // Current function and paths.
  int FunctionIndex = 0;  // 0 optimize, 1 check tags, 2 check links
  std::string thisWebFolderPath;
  std::string WebFolderName;
  std::string RerozovarOutputPath;
  std::string savePath;
  std::string savedSavePath;
  std::string LogPath;  // dataFolder + "Trimora Logs/"
  std::string delWebFolderName;
  std::string ChosenFile;
  std::string ChosenFolder;
  std::string ItemPath;
  std::string PageName;
  std::string OptFile;

  // Dropped items.
  std::vector<std::string> droppedItems;  // empty: none collected
  std::string droppedFiles;               // absolute paths joined by ","
  bool FilesDropped = false;
  bool draggingItems = false;

  // Window and program flags.
  bool MainWindowVisible = false;
  bool MainWindowClosed = false;
  bool WelcomeVisible = false;
  bool PrefsWindowVisible = false;
  bool isQuitting = false;
  bool ResetPrefs = false;
  bool abortSetup = false;
  bool noWF = false;
  bool newWF = false;
  bool codeChanged = false;
  bool EnterCMbutton = false;
  bool noHintChange = false;
  bool smartHandlingStatus = false;
  bool ExtraCancelButton = false;  // in/out flag of ConfirmModule::Confirm

  // State of a processing run. The per-page flags (skip this page, blocks
  // not cut out cleanly, Mac Roman text) belong to the page's own job.
  bool IsProcessing = false;
  bool recursiveFolder = false;
  bool badExtLink = false;
  long TotalWebFiles = 0;
  std::string webFolderList;  // one name per line
  std::string thisWebFolder;

  // State of a duplicate-web-folder job.
  bool dupReady = false;
  bool isDupSmartHandling = false;
  bool RemoveOldWebFolder = false;
  bool needsOptimizing = false;
  bool writeToEventLog = false;
  long TotalWebFolderItems = 0;
  long CountedWebFolderItems = 0;
  long CountedWebFolderFiles = 0;
  long long resourceForkSize1 = 0, resourceForkSize2 = 0;

  // Update check.
  bool searchForUpdate = false;
  bool ManualUpdateCheck = false;
  bool getUpdateVers = false;
};

}  // namespace trimora
