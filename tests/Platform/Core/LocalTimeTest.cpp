// The local calendar time: the system clock's fields, and a replaceable source for tests.
#include <gtest/gtest.h>

#include <ctime>

#include "Clock.h"

namespace {

TEST(LocalTimeTest, SystemClockFieldsAndReplaceableSource) {
  const std::time_t before = std::time(nullptr);
  SYSTEMTIME now;
  torvi::GetLocalTime(&now);
  std::tm local{};
  localtime_r(&before, &local);
  // The same day unless midnight passed between the two readings.
  if (now.wHour == local.tm_hour) {
    EXPECT_EQ(now.wYear, local.tm_year + 1900);
    EXPECT_EQ(now.wMonth, local.tm_mon + 1);
    EXPECT_EQ(now.wDay, local.tm_mday);
    EXPECT_EQ(now.wDayOfWeek, local.tm_wday);
  }
  EXPECT_LT(now.wMilliseconds, 1000);
  EXPECT_LT(now.wSecond, 60);

  SYSTEMTIME fixed;
  fixed.wYear = 2031;
  fixed.wMonth = 2;
  fixed.wDay = 28;
  torvi::SetLocalTimeSource([fixed] { return fixed; });
  SYSTEMTIME replaced;
  torvi::GetLocalTime(&replaced);
  EXPECT_EQ(replaced.wYear, 2031);
  EXPECT_EQ(replaced.wDay, 28);
  torvi::SetLocalTimeSource({});
  torvi::GetLocalTime(&replaced);
  EXPECT_NE(replaced.wYear, 2031);
  torvi::GetLocalTime(nullptr);
}

}  // namespace
