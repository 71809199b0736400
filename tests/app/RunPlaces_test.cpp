#include "app/RunPlaces.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Paths.h"

namespace trimora {
namespace {

// The web folder is reached through a link, and one of its folders is a
// link to a folder elsewhere: what counts is where a path really leads.
TEST(RunPlaces, InsideTheWebFolderIsWhereAPathLeads) {
  platform::TempFolder tmp;
  ASSERT_TRUE(tmp.ok());
  const std::string t = tmp.path();
  ASSERT_TRUE(platform::makeDirectories(t + "real site/news"));
  ASSERT_TRUE(platform::makeDirectories(t + "real site2"));
  ASSERT_TRUE(platform::makeDirectories(t + "elsewhere"));
  ASSERT_EQ(::symlink((t + "real site").c_str(), (t + "Shop").c_str()), 0);
  ASSERT_EQ(::symlink((t + "elsewhere").c_str(), (t + "real site/away").c_str()), 0);

  RunPlaces at;
  at.webFolderPath = t + "Shop/";
  at.canonicalWebFolder = platform::canonicalPath(t + "Shop") + "/";
  const struct {
    std::string path;
    bool inside;
  } cases[] = {
      {t + "Shop/news/a.html", true},
      {t + "real site/news/a.html", true},
      {t + "Shop/news/../b.html", true},
      {t + "Shop", true},
      {t + "real site2/a.html", false},
      {t + "Shop/../real site2/a.html", false},
      {t + "Shop/away/a.html", false},
      {t + "elsewhere/a.html", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(at.insideWebFolder(c.path), c.inside) << c.path;

  at.canonicalWebFolder.clear();  // the web folder is missing
  EXPECT_FALSE(at.insideWebFolder(t + "Shop/news/a.html"));
}

// The levels the count met and a file's level are both counted from the
// folder the walk began in: a walk of a folder deep in the web folder
// keeps the copies of its files.
TEST(RunPlaces, ReferenceCopiesAreKeptForTheLevelsTheWalkMet) {
  const struct {
    const char* walkTop;
    int totalLevels;
    const char* relPath;
    bool kept;
  } cases[] = {
      {"", 1, "a.html", true},
      {"", 1, "news/a.html", true},
      {"", 1, "news/2009/a.html", false},  // deeper than the count went
      {"", 3, "news/2009/a.html", true},
      {"a/b/", 1, "a/b/p.html", true},
      {"a/b/", 1, "a/b/c/p.html", true},
      {"a/b/", 1, "a/b/c/d/p.html", false},
      {"a/b/", 5, "a/x.html", false},  // not of the walk
      {"", 5, "", false},              // a file of no web folder
  };
  for (const auto& c : cases) {
    RunPlaces at;
    at.walkTop = c.walkTop;
    at.totalLevels = c.totalLevels;
    EXPECT_EQ(at.keepsReferenceCopy(c.relPath), c.kept) << c.walkTop << " " << c.relPath;
  }
}

}  // namespace
}  // namespace trimora
