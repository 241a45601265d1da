/*
 * Checks the standalone text parsers from DocFormats with tables of inputs and expected results:
 * editing durations in seconds, PDF and XML timestamps as TDateTime, page sizes as millimetre
 * text, and integers with a fallback. Invalid or out-of-range input gives 0 or the given default
 * instead of an error.
 */
#include "columns/readers/DocFormats.h"

#include <gtest/gtest.h>

namespace lw::readers {
namespace {

// PT2H5M30S is 7200 + 300 + 30 = 7530. P99999D is 8,639,913,600 seconds, above the 32-bit maximum,
// so it is clamped, while an hour count that does not fit at all gives 0.
TEST(DocFormatsTest, EditingDuration) {
  const struct {
    const char* text;
    std::int32_t seconds;
  } cases[] = {
      {"PT2H5M30S", 7530},
      {"P1DT1S", 86401},
      {"PT1.5S", 0},        // not an integer
      {"P1M", 60},          // a month before "T" counts as minutes
      {"PT90M", 5400},
      {"", 0},
      {"garbage", 0},
      {"PT99999999999999999999H", 0},
      {"P99999D", 2147483647},  // clamped, never wrapped
  };
  for (const auto& c : cases) EXPECT_EQ(ParseEditingDuration(c.text), c.seconds) << c.text;
}

TEST(DocFormatsTest, PdfDates) {
  const auto at = [](int y, int mo, int d, int h, int mi, int s) {
    return *TryEncodeDate(y, mo, d) + *TryEncodeTime(h, mi, s);
  };
  // Missing month, day, hour, minute and second all default to 1, and the two digits "19" give
  // year 1900.
  const struct {
    const char* text;
    TDateTime value;
  } cases[] = {
      {"D:20240131", at(2024, 1, 31, 1, 1, 1)},             // date only: parts default to 01
      {"D:20220429171908Z", at(2022, 4, 29, 17, 19, 8)},
      {"D:20121115195358-05'00'", at(2012, 11, 15, 19, 53, 58)},  // zone ignored
      {"D:2024", at(2024, 1, 1, 1, 1, 1)},
      {"D:19", at(1900, 1, 1, 1, 1, 1)},
      {"20240131", 0},                                     // no "D:"
      {"D:20241331", 0},                                   // no 13th month
      {"D:2024AB31", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParsePdfDate(c.text), c.value) << c.text;
}

TEST(DocFormatsTest, XmlTimestampsWithoutZoneAreTakenAsWritten) {
  EXPECT_DOUBLE_EQ(ParseXmlTimestamp("2023-05-06T07:08:09"),
                   *TryEncodeDate(2023, 5, 6) + *TryEncodeTime(7, 8, 9));
  // Fractional seconds are dropped and a space may stand in for the T.
  EXPECT_DOUBLE_EQ(ParseXmlTimestamp("2023-05-06 07:08:09.123456"),
                   *TryEncodeDate(2023, 5, 6) + *TryEncodeTime(7, 8, 9));
  EXPECT_DOUBLE_EQ(ParseXmlTimestamp("2023-05-06"), *TryEncodeDate(2023, 5, 6));
  EXPECT_EQ(ParseXmlTimestamp(""), 0);
  EXPECT_EQ(ParseXmlTimestamp("yesterday"), 0);
  EXPECT_EQ(ParseXmlTimestamp("2023-02-30T00:00:00"), 0);
}

TEST(DocFormatsTest, XmlTimestampsInUtcBecomeLocalTime) {
  // CTest runs the tests with TZ=Europe/Berlin: UTC+1 in winter, UTC+2 in summer.
  EXPECT_DOUBLE_EQ(ParseXmlTimestamp("2024-01-31T09:00:00Z"),
                   *TryEncodeDate(2024, 1, 31) + *TryEncodeTime(10, 0, 0));
  EXPECT_DOUBLE_EQ(ParseXmlTimestamp("2024-07-01T09:00:00Z"),
                   *TryEncodeDate(2024, 7, 1) + *TryEncodeTime(11, 0, 0));
  EXPECT_DOUBLE_EQ(ParseXmlTimestamp("2024-01-31T09:00:00+01:00"),
                   *TryEncodeDate(2024, 1, 31) + *TryEncodeTime(9, 0, 0));
}

// 595.28 points are 595.28 / 72 * 25.4 = 210.0 mm, and 612 by 792 points round to 216 by 279. A
// rotation of 90 or -90 swaps width and height, 180 does not, and duplicates are listed once in
// first-seen order.
TEST(DocFormatsTest, PageSizesInMillimetresListedOnce) {
  EXPECT_EQ(PageSizesText({{595.28, 841.89, 0}, {595.28, 841.89, 0}, {841.89, 595.28, 0}}),
            "210 x 297, 297 x 210");
  EXPECT_EQ(PageSizesText({{595.28, 841.89, 90}, {595.28, 841.89, -90}, {612, 792, 180}}),
            "297 x 210, 216 x 279");
  EXPECT_EQ(PageSizesText({}), "");
}

TEST(DocFormatsTest, Integers) {
  EXPECT_EQ(ParseInteger(" 42 ", 0), 42);
  EXPECT_EQ(ParseInteger("-7", 0), -7);
  EXPECT_EQ(ParseInteger("4x", -1), -1);
  EXPECT_EQ(ParseInteger("", -1), -1);
  EXPECT_EQ(ParseInteger("99999999999999999999", -1), -1);
}

}  // namespace
}  // namespace lw::readers
