/*
 * Checks that a file's kind comes from the end of its name and not from an extension found
 * somewhere inside it. The second test holds the extension list of GlobalThings to the same
 * judgement, since a file admitted by the one and then sorted by the other must not change its
 * kind in between.
 */
#include "app/FileKinds.h"

#include <gtest/gtest.h>

#include "app/GlobalThings.h"

namespace trimora {
namespace {

TEST(FileKinds, TheLastExtensionDecidesWhereASubstringWouldMislead) {
  struct Case {
    const char* name;
    const char* kind;
    bool is;
  } cases[] = {
      {"jquery.pngFix.js", ".js", true},  {"jquery.pngFix.js", ".png", false},
      {"photo.jpg.htm", ".htm", true},    {"photo.jpg.htm", ".jpg", false},
      {"Photo.JPG", ".jpg", true},        {"logo.png ", ".png", true},
      {"data.json", ".js", false},        {"page.jsp", ".js", false},
      {"page.jsp", ".jsp", true},         {"a.JS", ".js", true},
      {"old.php3", ".php", true},         {"a.phtml", ".php", false},
      {"menu.css.php", ".css", false},    {"menu.css.php", ".php", true},
      {"a.aspx", ".asp", true},           {"node.tpl.php", ".tpl", true},
      {"a.html", ".htm", true},           {"a.shtml", ".htm", false},
      {"a.cfm", ".cf", true},             {"a.spml", ".spm", true},
      {"README", ".js", false},           {"js", ".js", false},
      {"archive.png.zip", ".png", false}, {"x.", ".js", false},
  };
  // A kind can take in longer relatives: ".php3" is ".php" and ".aspx" is ".asp", but ".json" and
  // ".jsp" are not ".js". "node.tpl.php" is of kind ".tpl" although it ends in ".php", while
  // "menu.css.php" is not ".css".
  for (const Case& c : cases) EXPECT_EQ(FileKinds::nameHas(c.name, c.kind), c.is) << c.name << " " << c.kind;

  EXPECT_TRUE(FileKinds::isImageName("a.b.JPEG"));
  EXPECT_FALSE(FileKinds::isImageName("js/jquery.pngFix.js"));
  EXPECT_FALSE(FileKinds::isImageName("photo.jpg.htm"));
  EXPECT_TRUE(FileKinds::isCodeName("lib.min.js"));
  EXPECT_FALSE(FileKinds::isCodeName("data.json"));
}

TEST(FileKinds, TheExtensionListJudgesTheSameExtension) {
  // A file admitted by a row of the list is of that row's kind, and a
  // name that only holds an image extension inside is no image.
  const std::vector<std::string> rows = {".js", ".htm", ".png"};
  // One name for each row; the blank after "logo.png " must not hide its extension from either
  // side.
  for (const char* name : {"jquery.pngFix.js", "photo.png.htm", "logo.png "}) {
    EXPECT_TRUE(GlobalThings::ThisFileNameOK(name, rows)) << name;
    EXPECT_EQ(FileKinds::isImageName(name), FileKinds::nameHas(name, ".png")) << name;
  }
  EXPECT_FALSE(GlobalThings::ThisFileNameOK("photo.png.bak", rows));
}

}  // namespace
}  // namespace trimora
