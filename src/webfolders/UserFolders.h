#pragma once
// The user's own folders that the folder checks and choosers use: the
// Desktop and Documents folders as xdg-user-dirs names them
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs), else
// ~/Desktop and ~/Documents; and the Sites folder, ~/Sites, else
// ~/public_html, when one of them exists. Every path ends with "/".

#include <string>
#include <string_view>

namespace trimora::webfolders {

struct UserFolders {
  std::string home;
  std::string desktop;
  std::string documents;
  std::string sites;  // "" when the user has no Sites folder
  // Where the web-folder chooser opens: the Sites folder, else Documents.
  const std::string& sitesOrDocuments() const { return sites.empty() ? documents : sites; }
};

// Reads the user's folders for this home folder (the running user's when
// empty) and configuration folder ($XDG_CONFIG_HOME, else ~/.config).
UserFolders userFolders(std::string home = {}, std::string configHome = {});

// The folder an xdg-user-dirs file names for key (such as
// "XDG_DESKTOP_DIR"), "$HOME" replaced by home; "" when the text has no
// usable line for it.
std::string userDirFromText(std::string_view dirsText, std::string_view key,
                            std::string_view home);

}  // namespace trimora::webfolders
