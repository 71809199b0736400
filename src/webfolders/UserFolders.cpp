/*
 * Finds the user's Desktop, Documents and Sites folders. userFolders settles the home folder
 * first, because the configuration folder, the "$HOME" values and the defaults are built on it;
 * then it reads the directories file once and has userDirFromText search the text for each key.
 */
#include "webfolders/UserFolders.h"

#include <cstdlib>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "text/Text.h"
#include "webfolders/WebFolderMenu.h"

namespace trimora::webfolders {

std::string userDirFromText(std::string_view dirsText, std::string_view key,
                            std::string_view home) {
  std::string found;
  std::size_t start = 0;
  while (start < dirsText.size()) {
    std::size_t end = dirsText.find('\n', start);
    if (end == std::string_view::npos) end = dirsText.size();
    std::string_view line = text::trim(dirsText.substr(start, end - start));
    // Moved on before the tests, so each "continue" below goes to the next line instead of
    // repeating this one.
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    if (line.substr(0, key.size()) != key) continue;
    std::string_view rest = text::ltrim(line.substr(key.size()));
    // The key matched only as a prefix; "XDG_DESKTOP_DIRS=" fails here because an "S" follows
    // instead of "=".
    if (rest.empty() || rest.front() != '=') continue;
    rest = text::trim(rest.substr(1));
    // The value is quoted: "$HOME/Desktop" or "/absolute/path".
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') continue;
    rest = rest.substr(1, rest.size() - 2);
    std::string value;
    if (rest.substr(0, 5) == "$HOME") {
      // Slashes at the end of home are cut: "/home/a/" and "$HOME/Desk" give "/home/a/Desk". For a
      // home of "/" the search finds nothing, npos + 1 is 0, and the result is "/Desk".
      value = std::string(home.substr(0, home.find_last_not_of('/') + 1)) +
              std::string(rest.substr(5));
    } else if (!rest.empty() && rest.front() == '/') {
      value = std::string(rest);
    } else {
      continue;
    }
    // A folder that equals home means "not set" to xdg-user-dirs.
    if (folderPathForm(value) == folderPathForm(home)) continue;
    found = folderPathForm(value);  // the last line for the key wins
  }
  return found;
}

UserFolders userFolders(std::string home, std::string configHome) {
  UserFolders f;
  if (home.empty()) home = platform::homeFolder();
  f.home = folderPathForm(home);
  if (configHome.empty()) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG specification asks.
    configHome = (xdg && *xdg == '/') ? std::string(xdg) : f.home + ".config";
  }
  std::string dirs;
  (void)platform::readFile(folderPathForm(configHome) + "user-dirs.dirs", dirs);
  // A file that cannot be read is no error: without a usable line the defaults apply.
  f.desktop = userDirFromText(dirs, "XDG_DESKTOP_DIR", f.home);
  if (f.desktop.empty()) f.desktop = f.home + "Desktop/";
  f.documents = userDirFromText(dirs, "XDG_DOCUMENTS_DIR", f.home);
  if (f.documents.empty()) f.documents = f.home + "Documents/";
  for (const char* name : {"Sites/", "public_html/"}) {
    if (platform::isDirectory(f.home + name)) {
      f.sites = f.home + name;
      break;
    }
  }
  return f;
}

}  // namespace trimora::webfolders
