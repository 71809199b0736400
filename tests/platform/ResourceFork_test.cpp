/*
 * Checks the measuring and removal of a resource fork, which may sit in a companion file with the
 * prefix ._ or in an extended attribute of the file. Both places count towards one size, and the
 * file itself must survive.
 */
#include "platform/ResourceFork.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include "platform/Folders.h"
#include "platform/Labels.h"

namespace trimora::platform {

namespace {
// The length is given because the bytes contain zeros, at the first of which a string made from
// the bare literal would end.
const std::string kAppleDouble("\x00\x05\x16\x07\x00\x02\x00\x00rest", 12);
}

TEST(ResourceFork, StripsAppleDoubleCompanionAndAttribute) {
  TempFolder dir;
  const std::string file = dir.path() + "pic.jpg";
  ASSERT_TRUE(writeFileAtomic(file, "jpeg"));
  EXPECT_EQ(appleDoublePath(file), dir.path() + "._pic.jpg");
  EXPECT_EQ(resourceForkSize(file), 0u);

  ASSERT_TRUE(writeFileAtomic(dir.path() + "._pic.jpg", kAppleDouble));
  std::uint64_t expected = kAppleDouble.size();
  // Without user attributes only the companion counts, 12 bytes; with them the total is 16.
  if (labelSupported(dir.path())) {
    ASSERT_EQ(::setxattr(file.c_str(), kResourceForkAttribute, "fork", 4, 0), 0);
    expected += 4;
  }
  EXPECT_EQ(resourceForkSize(file), expected);
  std::uint64_t removed = 0;
  ASSERT_TRUE(stripResourceFork(file, &removed));
  EXPECT_EQ(removed, expected);
  EXPECT_FALSE(exists(dir.path() + "._pic.jpg"));
  EXPECT_EQ(resourceForkSize(file), 0u);
  EXPECT_TRUE(exists(file));
}

TEST(ResourceFork, KeepsACompanionThatIsNotAppleDouble) {
  TempFolder dir;
  const std::string file = dir.path() + "a.htm";
  ASSERT_TRUE(writeFileAtomic(file, "x"));
  ASSERT_TRUE(writeFileAtomic(dir.path() + "._a.htm", "the user's own file"));
  EXPECT_EQ(resourceForkSize(file), 0u);
  // Starts at 1 so that the 0 below proves the call wrote its result even though it removed
  // nothing.
  std::uint64_t removed = 1;
  EXPECT_TRUE(stripResourceFork(file, &removed));
  EXPECT_EQ(removed, 0u);
  EXPECT_TRUE(exists(dir.path() + "._a.htm"));
}

}  // namespace trimora::platform
