/*
 * Tests the serial day numbering behind TDateTime, time-of-day fractions including negative
 * serials, the weekday number and conversion of Unix seconds to local time.
 */
#include "foundation/DateTime.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

// Day 0 is 1899-12-30, so 1900-01-01 is 2 and every earlier date, down to year 1, is negative.
TEST(DateTime, EncodeAndDecodeKnownDays) {
  struct Case {
    int y, m, d;
    double serial;
  } cases[] = {
      {1899, 12, 30, 0}, {1900, 1, 1, 2},     {2000, 2, 29, 36585},
      {2024, 12, 31, 45657}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    ASSERT_EQ(TryEncodeDate(c.y, c.m, c.d), c.serial);
    const DateParts p = DecodeDate(c.serial);
    EXPECT_EQ(p.year, c.y);
    EXPECT_EQ(p.month, c.m);
    EXPECT_EQ(p.day, c.d);
  }
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1));
  EXPECT_FALSE(TryEncodeDate(2023, 13, 1));
}

TEST(DateTime, TimeOfDayRoundTripsToTheMillisecond) {
  const TDateTime t = *TryEncodeDate(2024, 6, 1) + *TryEncodeTime(23, 59, 59, 999);
  const TimeParts p = DecodeTime(t);
  EXPECT_EQ(p.hour, 23);
  EXPECT_EQ(p.minute, 59);
  EXPECT_EQ(p.second, 59);
  EXPECT_EQ(p.millisecond, 999);
  EXPECT_EQ(DecodeDate(t).day, 1);
  // Before 1899-12-30 the fraction is still the time of day: -1.75 is 1899-12-29 18:00.
  EXPECT_EQ(DecodeDate(-1.75).day, 29);
  EXPECT_EQ(DecodeTime(-1.75).hour, 18);
  EXPECT_FALSE(TryEncodeTime(24, 0, 1));
  // Tuesday being 2 means the count begins with Monday as 1.
  EXPECT_EQ(DayOfTheWeek(*TryEncodeDate(2024, 12, 31)), 2);  // a Tuesday
}

TEST(DateTime, UnixTimesAreShownInTheLocalZone) {
  // TZ=Europe/Berlin in the test environment: 2024-07-01 10:00 UTC is 12:00 local.
  const TDateTime t = UnixToLocalDateTime(1719828000);
  EXPECT_EQ(DecodeTime(t).hour, 12);
  EXPECT_EQ(DecodeDate(t).month, 7);
}

}  // namespace
}  // namespace lw
