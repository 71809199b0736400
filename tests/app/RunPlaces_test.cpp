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

}  // namespace
}  // namespace trimora
