#include "processing/LeftForRun.h"

#include <gtest/gtest.h>

#include "platform/FileTimes.h"

namespace trimora {

// A copy left for the run bears the minute its folder's copy began and its
// source's second plus one, carried over a full minute; on a disk that
// keeps times to two seconds it is still apart from its source, also where
// that minute is the source's own.
TEST(LeftForRun, ACopyIsDatedApartFromItsSource) {
  auto at = [](int minute, int second) {
    std::tm tm{};
    tm.tm_year = 120;
    tm.tm_mon = 4;
    tm.tm_mday = 1;
    tm.tm_hour = 12;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
  };
  struct Case {
    int sourceMinute, sourceSecond, startMinute, precision;
    std::time_t expected;
  } cases[] = {
      {0, 10, 30, 1, at(30, 11)}, {0, 59, 30, 1, at(31, 0)}, {30, 10, 30, 1, at(30, 11)},
      {30, 10, 30, 2, at(30, 12)}, {30, 11, 30, 2, at(30, 12)}, {0, 11, 30, 2, at(30, 12)},
  };
  for (const Case& c : cases) {
    const std::time_t source = at(c.sourceMinute, c.sourceSecond);
    std::time_t start = at(c.startMinute, 0);
    std::tm moment{};
    ::localtime_r(&start, &moment);
    const std::time_t got = LeftForRun::shiftedDate(source, moment, c.precision);
    EXPECT_EQ(got, c.expected) << c.sourceMinute << ":" << c.sourceSecond << " precision " << c.precision;
    EXPECT_FALSE(platform::sameTime(got, source, c.precision));
  }
}

}  // namespace trimora
