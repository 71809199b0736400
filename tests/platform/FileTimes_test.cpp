#include "platform/FileTimes.h"

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "support/CaseFreeDisk.h"

namespace trimora::platform {

TEST(FileTimes, SameTimeWithinTheSpanTheDiskKeeps) {
  struct Case {
    std::time_t a, b;
    int precision;
    bool same;
  } cases[] = {
      {1001, 1001, 1, true},  {1001, 1000, 1, false}, {1001, 1000, 2, true},
      {1002, 1001, 2, false}, {1003, 1000, 2, false}, {-1, -2, 2, true},
      {-1, 0, 2, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sameTime(c.a, c.b, c.precision), c.same) << c.a << " " << c.b << " " << c.precision;
}

// Measured where the copies go: a FAT disk keeps times to two seconds, a
// disk of Linux's own to the second or better; the probe leaves nothing.
TEST(FileTimes, ThePrecisionIsMeasuredOnTheDisk) {
  TempFolder tmp;
  EXPECT_EQ(timePrecision(tmp.path()), 1);
  ASSERT_TRUE(makeDirectories(tmp.path() + "stick"));
  testing::CaseFreeDisk disk(tmp.path() + "fat.img", tmp.path() + "stick");
  if (!disk.why().empty()) GTEST_SKIP() << disk.why();
  EXPECT_EQ(timePrecision(tmp.path() + "stick"), 2);
  std::vector<std::string> names;
  ASSERT_TRUE(listDirectory(tmp.path() + "stick", names));
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(timePrecision(tmp.path() + "missing"), 1);
}

}  // namespace trimora::platform
