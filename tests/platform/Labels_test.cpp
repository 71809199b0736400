/*
 * Checks that a file's colour label is one tag in a comma-separated list held in an extended
 * attribute, beside the user's own tags. The tests write that attribute directly and read it back
 * to see what setFileLabel leaves.
 */
#include "platform/Labels.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include "platform/Folders.h"

namespace trimora::platform {

namespace {
std::string tags(const std::string& path) {
  // The value has no closing null, so its length comes from the call. A missing attribute gives an
  // empty string, as does one longer than the buffer, for which getxattr fails.
  char buf[256];
  ssize_t n = ::getxattr(path.c_str(), kTagsAttribute, buf, sizeof buf);
  return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}
}  // namespace

TEST(Labels, SetReplacesOnlyTheColourTag) {
  TempFolder dir;
  if (!labelSupported(dir.path())) GTEST_SKIP() << "no user attributes on " << dir.path();
  const std::string file = dir.path() + "page.html";
  ASSERT_TRUE(writeFileAtomic(file, "<p>"));
  EXPECT_EQ(fileLabel(file), 0);

  ASSERT_TRUE(setFileLabel(file, 2));
  EXPECT_EQ(tags(file), "red");
  EXPECT_EQ(fileLabel(file), 2);

  const std::string mine = "work,red,draft";
  ASSERT_EQ(::setxattr(file.c_str(), kTagsAttribute, mine.data(), mine.size(), 0), 0);
  // The old colour is taken out of the middle and the new one added at the end; the other tags
  // keep their order.
  ASSERT_TRUE(setFileLabel(file, 7));
  EXPECT_EQ(tags(file), "work,draft,grey");
  ASSERT_TRUE(setFileLabel(file, 0));
  EXPECT_EQ(tags(file), "work,draft");

  ASSERT_TRUE(setFileLabel(file, 2));
  ASSERT_EQ(::setxattr(file.c_str(), kTagsAttribute, "red", 3, 0), 0);
  ASSERT_TRUE(setFileLabel(file, 0));  // the last tag goes: the attribute goes
  // Asked directly because tags() cannot tell a missing attribute from an empty one.
  EXPECT_EQ(::getxattr(file.c_str(), kTagsAttribute, nullptr, 0), -1);
  EXPECT_TRUE(setFileLabel(file, 0));  // nothing to remove is no error

  EXPECT_FALSE(setFileLabel(dir.path() + "missing", 3));
  EXPECT_EQ(labelColourName(1), "orange");
  EXPECT_EQ(labelColourName(8), "");
}

TEST(Labels, SupportNeedsAnExistingFolder) {
  EXPECT_FALSE(labelSupported("/no/such/folder/anywhere"));
}

}  // namespace trimora::platform
