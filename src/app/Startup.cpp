#include "app/Startup.h"

#include "app/GlobalThings.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "text/Text.h"

namespace trimora {

namespace {
constexpr const char* kGeneral = "General Preferences";

std::string folderPath(std::string path) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path;
}
}  // namespace

std::string webFolderPathFromPrefs(const PrefFileItem& prefs) {
  std::string path = prefs.readItem(kGeneral, "Current Web Folder Path");
  if (path.find('/') == std::string::npos) return {};
  return folderPath(std::move(path));
}

std::string outputPathFromPrefs(const PrefFileItem& prefs) {
  // Older program versions stored the path under other keys, one of them
  // misspelt; they are read only while no usable path has been found.
  static constexpr const char* kKeys[] = {"Rerozovar Output Path", "Rerozovar Output Folder Path",
                                          "Rerozovar Ouput Folder Path"};
  for (const char* key : kKeys) {
    std::string path = prefs.readItem(kGeneral, key);
    if (path.find('/') != std::string::npos) return path;
  }
  return {};
}

StartupOutcome runStartup(const std::string& preferencesFolder, const std::string& dataFolder,
                          AppState& state, Dialogs& dialogs) {
  state.thisVersionNumber = kVersionNumber;
  // The system-version stop has no meaning on Linux: every system passes.

  state.preferencesFolder = folderPath(preferencesFolder);
  state.dataFolder = folderPath(dataFolder);
  state.AppPrefs.setErrorSink([&dialogs](std::string_view message) {
    MessageModule::Message(dialogs, message, "", "", 2);
  });

  state.vol = "/";
  state.homeFolder = folderPath(platform::homeFolder());
  state.crlf = "\r\n";
  state.prefFolderName = "Trimora Preferences";
  state.LogFolderName = platform::kLogFolderName;
  state.brk = "\n";
  state.sep = "/";
  state.theUserName = GlobalThings::GetUserName(true);

  auto stop = [&](const std::string& why) {
    MessageModule::Message(dialogs, kNoPreferencesFile, why, "", 2);
    state.isQuitting = true;
    return StartupOutcome::Quit;
  };

  // What runs stopped by kill left in the temporary folder.
  platform::removeStaleTempFolders();

  if (auto r = platform::ensurePrivateFolder(state.preferencesFolder); !r)
    return stop("The folder \"" + state.preferencesFolder + "\" could not be made: " + r.error);

  switch (state.AppPrefs.load(state.preferencesFolder, state.prefFolderName)) {
    case PrefFileItem::Load::NotCreated:
      return stop(state.AppPrefs.lastError());
    case PrefFileItem::Load::Unreadable:
      MessageModule::Message(dialogs, kUnreadablePreferences, state.AppPrefs.lastError(), "", 1);
      break;
    case PrefFileItem::Load::Created:
      // Written with its header by load: no keys to read.
      break;
    case PrefFileItem::Load::Existed: {
      const PrefFileItem& prefs = state.AppPrefs;
      state.thisWebFolderPath = webFolderPathFromPrefs(prefs);
      state.RerozovarOutputPath = outputPathFromPrefs(prefs);
      state.savePath = state.RerozovarOutputPath;
      state.WebFolderName = prefs.readItem(kGeneral, "Current Web Folder Name");
      if (std::string s = prefs.readItem("Pref Settings", "User Settings"); !s.empty())
        state.prefStr = std::move(s);
      if (std::string s = prefs.readItem("Optimization Options", "Options"); !s.empty())
        state.pref3Str = std::move(s);
      break;
    }
  }

  // Earlier versions kept the logs and the backup beside the preferences.
  for (const char* name : {platform::kLogFolderName, platform::kBackupFolderName}) {
    const std::string from = platform::joinPath(state.preferencesFolder, name);
    const std::string to = platform::joinPath(state.dataFolder, name);
    if (auto r = platform::moveFolderContents(from, to); !r)
      MessageModule::Message(dialogs, kDataNotMoved, "\"" + from + "\": " + r.error, "", 1);
  }

  // The history logs always live here, whatever "Log Folder Path" says.
  state.LogPath = platform::joinPath(state.dataFolder, state.LogFolderName + "/");
  if (auto r = platform::ensurePrivateFolder(state.LogPath); !r)
    MessageModule::Message(dialogs, kNoLogFolder, "\"" + state.LogPath + "\": " + r.error, "", 1);

  // Being started from the Desktop is harmless here: no such stop.
  return StartupOutcome::Run;
}

bool savePreferences(AppState& state, Dialogs& dialogs) {
  if (state.AppPrefs.putText()) return true;
  MessageModule::Message(dialogs, PrefFileItem::kWriteStringError, state.AppPrefs.lastError(), "",
                         2);
  return false;
}

}  // namespace trimora
