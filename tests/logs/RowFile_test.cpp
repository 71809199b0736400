#include "logs/RowFile.h"

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Folders.h"

namespace trimora::logs {
namespace {

RowFileInput site(int function, const char* logItem, const char* itemPath = "") {
  RowFileInput in;
  in.functionIndex = function;
  in.logItem = logItem;
  in.itemPath = itemPath;
  in.webFolderPath = "/home/u/Sites/Site/";
  in.webFolderName = "Site";
  in.webFolderPaths = {"/home/u/Sites/Site/", "/srv/www/Other/"};
  in.outputPath = "/home/u/Rerozovar Output/";
  in.savePath = "/home/u/Rerozovar Output/";
  return in;
}

TEST(RowFile, RowsLeftByARun) {
  // The optimizer's row names its copy.
  RowFileInput in = site(0, "Site/a.html", "/home/u/Rerozovar Output/Site/a.html");
  EXPECT_EQ(resolveRowFile(in).path, "/home/u/Rerozovar Output/Site/a.html");
  // A check row: the web folder's page, or its copy for a completion.
  in = site(1, "Site/sub/a.html", "/home/u/Sites/Site/sub/a.html");
  in.fileInOrigWF = true;
  EXPECT_EQ(resolveRowFile(in).path, "/home/u/Sites/Site/sub/a.html");
  in.fileInOrigWF = false;
  EXPECT_EQ(resolveRowFile(in).path, "/home/u/Rerozovar Output/Site/sub/a.html");
  // A file from outside the web folder, label with blanks after its "*".
  in = site(2, "a.html*  ", "/tmp/else/a.html");
  in.logItemOut = true;
  const RowFile out = resolveRowFile(in);
  EXPECT_EQ(out.rowPath, "a.html");
  EXPECT_EQ(out.place, RowPlace::Output);
  EXPECT_EQ(out.path, "/tmp/else/a.html");
}

TEST(RowFile, RowsReadBackByWholeComponents) {
  struct Case { int function; const char* logItem; bool orig, out; const char* path; };
  const Case cases[] = {
      {0, "Site/sub/page.html", false, false, "/home/u/Rerozovar Output/Site/sub/page.html"},
      {1, "Site/sub/page.html", true, false, "/home/u/Sites/Site/sub/page.html"},
      {2, "Site/page.html   ", true, false, "/home/u/Sites/Site/page.html"},
      {0, "page.html*", false, true, "/home/u/Rerozovar Output/page.html"},
      // A history log holds rows of every web folder: a copy lies in the
      // duplicate of its name, a web folder's own page in the web folder
      // of the menu that bears the name.
      {0, "Other/sub/b.html", false, false, "/home/u/Rerozovar Output/Other/sub/b.html"},
      {1, "Other/b.html", false, false, "/home/u/Rerozovar Output/Other/b.html"},
      {2, "Other/b.html", true, false, "/srv/www/Other/b.html"},
      // A name that only begins like a web folder's, or none of the menu's.
      {1, "SiteX/page.html", true, false, ""},
      {2, "Gone/page.html", true, false, ""},
      // Nothing leads out of the folders.
      {1, "Site/../../.ssh/id_rsa", true, false, ""},
      {0, "Site//page.html", false, false, ""},
      {0, "Site/", false, false, ""},
      {0, "../Site/page.html", false, false, ""},
      {0, "page.html", false, false, ""},
      {0, "/etc/passwd*", false, true, ""},
      {0, "../x.html*", false, true, ""},
      // A checker's outside file read back: where it lay is not known.
      {1, "page.html*", false, true, ""},
      // A file of an older version's log (":" paths) is not found.
      {0, "Site:sub:page.html", false, false, ""},
  };
  for (const auto& c : cases) {
    RowFileInput in = site(c.function, c.logItem);
    in.fileInOrigWF = c.orig;
    in.logItemOut = c.out;
    EXPECT_EQ(resolveRowFile(in).path, c.path) << c.logItem;
  }
}

TEST(RowFile, EditorLabels) {
  struct Case { int function; bool orig, caps; const char* title, *label, *save; };
  const Case cases[] = {
      {0, false, false, "page.html   (Optimized File)", "Rerozovar Output/Site/sub/page.html", "Save"},
      {1, true, true, "page.html   (Original File)", "Sites/Site/sub/page.html", "Save"},
      {1, false, true, "page.html   (Duplicate File)", "Rerozovar Output/SITE/sub/page.html",
       "Save..."},
      {2, false, false, "page.html   (Duplicate File)", "Rerozovar Output/Site/sub/page.html",
       "Save..."},
  };
  for (const auto& c : cases) {
    RowFileInput in = site(c.function, "Site/sub/page.html");
    in.fileInOrigWF = c.orig;
    in.capitals = c.caps;
    const EditorLabels l = editorLabels(in, resolveRowFile(in));
    EXPECT_EQ(l.title, c.title);
    EXPECT_EQ(l.pathLabel, c.label);
    EXPECT_EQ(l.saveCaption, c.save);
  }
  // Capitals name the web folder's component only, never a part of another.
  RowFileInput in = site(1, "Site/Site.html");
  in.capitals = true;
  EXPECT_EQ(editorLabels(in, resolveRowFile(in)).pathLabel, "Rerozovar Output/SITE/Site.html");
  // Another web folder's page is named by its own place.
  in = site(2, "Other/b.html");
  in.fileInOrigWF = true;
  EXPECT_EQ(editorLabels(in, resolveRowFile(in)).pathLabel, "www/Other/b.html");
}

// The duplicate's top folder is found whatever the letter case of its
// name, as the run that made it named it.
TEST(RowFile, DuplicateTopFolderInAnyLetterCase) {
  platform::TempFolder temp;
  const std::string output = temp.path() + "Rerozovar Output/";
  ASSERT_TRUE(platform::makeDirectories(output + "OTHER/sub"));
  for (const bool capitals : {false, true}) {
    RowFileInput in = site(0, "Other/sub/b.html");
    in.outputPath = in.savePath = output;
    in.capitals = capitals;
    EXPECT_EQ(resolveRowFile(in).path, output + "OTHER/sub/b.html") << capitals;
  }
}

// A folder of the web folder renamed in letter case only, whose copy kept
// the duplicate's case: a check row leads to the copy the runs wrote there.
TEST(RowFile, ACopyInAFolderThatKeptItsCase) {
  platform::TempFolder temp;
  const std::string web = temp.path() + "Sites/Site/";
  const std::string output = temp.path() + "Rerozovar Output/";
  ASSERT_TRUE(platform::makeDirectories(web + "Images"));
  ASSERT_TRUE(platform::makeDirectories(output + "Site/images"));
  for (const char* itemPath : {"", "a"}) {
    RowFileInput in = site(1, "Site/Images/a.html");
    if (*itemPath) in.itemPath = web + "Images/a.html";
    in.webFolderPath = web;
    in.webFolderPaths = {web};
    in.outputPath = in.savePath = output;
    EXPECT_EQ(resolveRowFile(in).path, output + "Site/images/a.html") << itemPath;
  }
}

}  // namespace
}  // namespace trimora::logs
