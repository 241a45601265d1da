/*
 * Tests how column values become text under the German FormatSettings: sizes in their largest
 * binary unit, thousands grouping, dates and times from patterns with fields such as d, m, yy, h,
 * nn, ss and ampm, and the hex text of a CRC-32. MomentFormat compiles a pattern once and appends
 * many moments with it, and its output must match the general writing even for values wider than
 * the pattern's fields.
 */
#include "columns/ColumnText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace lw {
namespace {

TEST(ColumnText, SizeInBiggestUnit) {
  const FormatSettings fs = FormatSettings::German();
  struct Case {
    std::int64_t size;
    const char* text;
  };
  // Units step by 1024, and the value is shown in the largest unit not above it: 1048575 is about
  // 1023.999 KB, which rounds to "1.024 KB" without moving up to MB. Both int64 extremes come out
  // as whole exabytes, including the most negative value.
  const Case cases[] = {
      {0, "0 Bytes"},
      {1023, "1.023 Bytes"},
      {1024, "1 KB"},
      {1536, "1,5 KB"},
      {1048575, "1.024 KB"},  // rounds up within the unit, no jump to MB
      {1048576, "1 MB"},
      {5LL * 1024 * 1024 * 1024 + 512LL * 1024 * 1024, "5,5 GB"},
      {1LL << 60, "1 EB"},
      {std::numeric_limits<std::int64_t>::max(), "8 EB"},
      {-1536, "-1,5 KB"},
      {std::numeric_limits<std::int64_t>::min(), "-8 EB"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSizeBiggestUnit(c.size, fs), c.text) << c.size;
}

TEST(ColumnText, ThousandsFollowSettings) {
  FormatSettings fs = FormatSettings::German();
  std::string out;
  // Groups are joined with fs.ThousandSeparator, "." in the German settings; with "," the sign
  // stays in front of the first group.
  AppendThousands(out, std::int64_t{1234567}, fs);
  EXPECT_EQ(out, "1.234.567");
  fs.ThousandSeparator = ",";
  out.clear();
  AppendThousands(out, std::int64_t{-1000}, fs);
  EXPECT_EQ(out, "-1,000");
  out.clear();
  // The unsigned overload groups the same way; a number under four digits gets no separator.
  AppendThousands(out, std::uint64_t{999}, fs);
  EXPECT_EQ(out, "999");
}

TEST(ColumnText, DatesAndTimes) {
  FormatSettings fs = FormatSettings::German();
  const LocalMoment m{2024, 1, 5, 14, 3, 9};
  std::string out;
  AppendShortDate(out, m, fs);
  EXPECT_EQ(out, "05.01.2024");
  out.clear();
  AppendLongTime(out, m, fs);
  EXPECT_EQ(out, "14:03:09");
  out.clear();
  AppendIsoDateTime(out, m);
  EXPECT_EQ(out, "2024-01-05 14:03:09");

  // "ampm" switches to the 12-hour clock and is replaced by TimePMString for afternoon hours, so
  // 14 becomes 2 followed by "PM".
  fs.LongTimeFormat = "h:nn:ss ampm";
  fs.TimePMString = "PM";
  out.clear();
  AppendLongTime(out, m, fs);
  EXPECT_EQ(out, "2:03:09 PM");
  out.clear();
  // "/" writes the date separator ("." here) and quoted text is copied as is; single d and m drop
  // leading zeros, and yy keeps two year digits.
  AppendMoment(out, m, "d/m/yy 'um' hh", fs);
  EXPECT_EQ(out, "5.1.24 um 14");
}

// Patterns whose fields all have a fixed width are written by putting digits into the
// pattern's text; values that do not fit that width must come out as the general way writes
// them.
TEST(ColumnText, FixedWidthPatternsMatchTheGeneralForm) {
  FormatSettings fs = FormatSettings::German();
  struct Case {
    const char* pattern;
    LocalMoment m;
    const char* text;
  } cases[] = {
      {"dd/mm/yyyy", {2024, 1, 5, 0, 0, 0}, "05.01.2024"},
      {"dd/mm/yyyy", {999, 12, 31, 0, 0, 0}, "31.12.0999"},
      {"dd/mm/yyyy", {12345, 1, 1, 0, 0, 0}, "01.01.12345"},  // wider than four digits
      {"dd/mm/yyyy", {-5, 1, 1, 0, 0, 0}, "01.01.-0005"},
      {"hh:nn:ss", {2024, 1, 5, 0, 0, 0}, "00:00:00"},
      {"hh:nn:ss", {2024, 1, 5, 23, 59, 59}, "23:59:59"},
      {"yy-mm-dd hh", {2005, 7, 9, 8, 0, 0}, "05-07-09 08"},
      {"'am' hh:nn", {2024, 1, 5, 14, 3, 0}, "am 14:03"},
      {"\"ampm\" hh:nn", {2024, 1, 5, 0, 3, 0}, "ampm 12:03"},  // 12-hour clock, no AM/PM text
      {"d/m/yyyy", {2024, 1, 5, 0, 0, 0}, "5.1.2024"},            // widths vary
      {"hh:nn ampm", {2024, 1, 5, 14, 3, 0}, "02:03 PM"},
  };
  // out starts as "x" to prove that Append adds after existing text rather than replacing it.
  for (const Case& c : cases) {
    std::string out = "x";
    MomentFormat(c.pattern, fs).Append(out, c.m);
    EXPECT_EQ(out, std::string("x") + c.text) << c.pattern;
  }
  // UsesDate reports whether the pattern has any date field, so a time-only pattern needs no
  // calendar date.
  EXPECT_TRUE(MomentFormat("dd/mm/yyyy", fs).UsesDate());
  EXPECT_FALSE(MomentFormat("hh:nn:ss", fs).UsesDate());
}

// Uppercase hex without a fixed width of eight: zeros are added only up to four digits.
TEST(ColumnText, Crc32KeepsAtLeastFourDigits) {
  EXPECT_EQ(Crc32Text(0), "0000");
  EXPECT_EQ(Crc32Text(0xABCu), "0ABC");
  EXPECT_EQ(Crc32Text(0x00ABCDEFu), "ABCDEF");  // two leading zero digits dropped
  EXPECT_EQ(Crc32Text(0xDEADBEEFu), "DEADBEEF");
}

}  // namespace
}  // namespace lw
