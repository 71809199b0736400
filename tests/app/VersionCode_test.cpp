/*
 * Checks that dotted versions become fixed-width codes that sort as numbers, and malformed ones an
 * empty string.
 */
#include "app/VersionCode.h"

#include <gtest/gtest.h>

namespace trimora {

TEST(VersionCode, PacksReleaseVersions) {
  EXPECT_EQ(VersionCode("5.13"), "00513.009000");
  // Major 005, minor 13, then patch 02 after the point; without a patch those digits are 00.
  EXPECT_EQ(VersionCode("5.13.2"), "00513.029000");
  EXPECT_EQ(VersionCode("12.1"), "01201.009000");
  // Codes compare by their numeric value.
  EXPECT_GT(std::stod(VersionCode("5.14")), std::stod(VersionCode("5.13.9")));
  // 5.134 and 1000.1 have one digit too many for the two-digit minor and three-digit major.
  for (const char* bad : {"", "5", "5.", "x.13", "5.13.2.1", "5.134", "1000.1"})
    EXPECT_EQ(VersionCode(bad), "") << bad;
}

}  // namespace trimora
