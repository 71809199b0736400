/*
 * Checks how paths are compared: whether one lies in another, whether two are the same, and
 * whether they share a file system. The fixture builds a small tree with a link and a misleading
 * neighbour name for each test, and removes it afterwards.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace trimora::platform {
namespace {
namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char tmpl[] = "/tmp/trimora-paths-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    // Resolved first, since /tmp may itself be a link and canonicalPath results are compared with
    // paths built from root.
    root = fs::canonical(tmpl).string();
    fs::create_directories(root + "/site/images/sub");
    fs::create_directories(root + "/My images");
    // Starts with the same letters as site, so a plain prefix test would wrongly take it for a
    // folder inside.
    fs::create_directories(root + "/sitemap");
    fs::create_symlink(root + "/site", root + "/link");
  }
  // remove_all deletes the link itself and does not follow it.
  void TearDown() override { fs::remove_all(root); }
  std::string root;
};

TEST_F(PathsTest, WholeComponentsOnResolvedPaths) {
  const std::string site = root + "/site";
  struct Case {
    std::string path, folder;
    bool inside;
  } cases[] = {
      {site, site, true},
      {site + "/", site, true},
      {site + "/images/sub", site + "/", true},
      {site + "/images/../images", site, true},
      {site + "/not/yet/there", site, true},  // need not exist
      {root + "/link/images", site, true},     // through a symbolic link
      {root + "/sitemap", site, false},        // a longer name is not inside
      {root, site, false},                     // the parent is not inside
      {root + "/My images", site + "/images", false},
      {site + "/images", root + "/My images", false},
      {"", site, false},
      {site, "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isSameOrInside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
  // The root already ends in its slash; a test that added another would look for two and match
  // nothing.
  EXPECT_TRUE(isSameOrInside(site, "/"));
  // As written, nothing is resolved: the link is not the site.
  EXPECT_FALSE(isSameOrInsideAsWritten(root + "/link/images", site));
  EXPECT_TRUE(isSameOrInsideAsWritten(site + "/images/", site + "/"));
  EXPECT_FALSE(isSameOrInsideAsWritten(root + "/sitemap", site));
}

TEST_F(PathsTest, SamePath) {
  EXPECT_TRUE(isSamePath(root + "/link/", root + "/site"));
  EXPECT_FALSE(isSamePath(root + "/site/images", root + "/My images"));
  // Equal as strings, yet an empty path names nothing and so is the same as nothing.
  EXPECT_FALSE(isSamePath("", ""));
  EXPECT_EQ(canonicalPath(root + "/site/./images/"), root + "/site/images");
  EXPECT_EQ(canonicalPath("/"), "/");
}

TEST_F(PathsTest, SameFileSystem) {
  EXPECT_TRUE(onSameFileSystem(root + "/site/images", root + "/link"));
  EXPECT_FALSE(onSameFileSystem(root + "/site", "/proc")) << "another mounted file system";
  // A path that does not exist is on no file system, so the answer is no.
  EXPECT_FALSE(onSameFileSystem(root + "/site", root + "/missing"));
}

}  // namespace
}  // namespace trimora::platform
