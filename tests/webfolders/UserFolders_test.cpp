/*
 * Checks where the user's Desktop, Documents and Sites folders are found: from the text of
 * user-dirs.dirs if it names them, otherwise from defaults below the home folder.
 */
#include "webfolders/UserFolders.h"

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Folders.h"

namespace trimora::webfolders {

TEST(UserFolders, ReadsXdgUserDirsElseDefaults) {
  const char* dirs =
      "# comment\n"
      "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
      "XDG_DOCUMENTS_DIR=\"/data/docs\"\n"
      "XDG_MUSIC_DIR=\"$HOME/\"\n"
      "XDG_VIDEOS_DIR=unquoted\n";
  // The home path works with or without its final slash, and results end in exactly one.
  EXPECT_EQ(userDirFromText(dirs, "XDG_DESKTOP_DIR", "/home/ann/"), "/home/ann/Schreibtisch/");
  EXPECT_EQ(userDirFromText(dirs, "XDG_DOCUMENTS_DIR", "/home/ann"), "/data/docs/");
  EXPECT_EQ(userDirFromText(dirs, "XDG_MUSIC_DIR", "/home/ann"), "");  // home itself: unset
  EXPECT_EQ(userDirFromText(dirs, "XDG_VIDEOS_DIR", "/home/ann"), "");
  // A key must match whole; this one is only the beginning of XDG_DESKTOP_DIR.
  EXPECT_EQ(userDirFromText(dirs, "XDG_DESKTOP", "/home/ann"), "");

  platform::TempFolder tmp;
  const std::string home = tmp.path() + "home/";
  platform::makeDirectories(home + ".config");
  platform::makeDirectories(home + "public_html");
  UserFolders f = userFolders(home, home + ".config");
  EXPECT_EQ(f.desktop, home + "Desktop/");
  EXPECT_EQ(f.documents, home + "Documents/");
  EXPECT_EQ(f.sites, home + "public_html/");
  EXPECT_EQ(f.sitesOrDocuments(), home + "public_html/");

  // public_html still exists, so this shows that Sites is preferred when both are there.
  platform::makeDirectories(home + "Sites");
  platform::writeFileAtomic(home + ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
  f = userFolders(home, home + ".config");
  EXPECT_EQ(f.desktop, home + "Bureau/");
  EXPECT_EQ(f.sites, home + "Sites/");
  // Without either folder sites stays empty, and sitesOrDocuments falls back to Documents.
  f = userFolders(tmp.path() + "nobody", home + ".config-none");
  EXPECT_EQ(f.sites, "");
  EXPECT_EQ(f.sitesOrDocuments(), f.documents);
}

}  // namespace trimora::webfolders
