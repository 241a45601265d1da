/*
 * Tests turning TDateTime values into text through pattern letters and the short date and time
 * forms, and parsing dates, times and combined text back into values. Every case starts from
 * FormatSettings::German(); changing ShortDateFormat, DateSeparator or TimeSeparator shows that
 * both directions take field order and separators from those settings.
 */
#include "foundation/DateTimeText.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

// Builds a value as the date serial plus the time-of-day fraction; the dereferences assume valid
// parts.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return *TryEncodeDate(y, mo, d) + *TryEncodeTime(h, mi, s, ms);
}

TEST(FormatDateTimeTest, PatternLetters) {
  const FormatSettings fs = FormatSettings::German();
  const TDateTime v = At(2023, 1, 2, 15, 4, 5, 7);  // a Monday
  struct Case {
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"d.m.yy", "2.1.23"},
      {"dd/mm/yyyy", "02.01.2023"},
      {"ddd dddd", "Mo Montag"},
      {"mmm mmmm", "Jan Januar"},
      {"hh:nn:ss.zzz", "15:04:05.007"},
      {"h:n:s z", "15:4:5 7"},
      {"hh:mm", "15:04"},            // m after an hour means minutes
      {"hh\"h\"mm", "15h04"},        // ... also across a literal
      {"h:nn am/pm", "3:04 pm"},
      {"hh:nn AM/PM", "03:04 PM"},
      {"h a/p", "3 p"},
      {"h ampm", "3 PM"},
      {"'Tag' d", "Tag 2"},
      {"yyyy-mm-dd\"T\"hh", "2023-01-02T15"},
      {"ddddd", "02.01.2023"},
      {"c", "02.01.2023 15:04:05"},
      {"t", "15:04"},
      {"tt", "15:04:05"},
      {"YYYY MM DD", "2023 01 02"},  // letter case does not matter
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, v, fs), c.expected) << c.pattern;
  // German names with umlauts, midnight and noon on the 12-hour clock
  EXPECT_EQ(FormatDateTime("mmmm", At(2024, 3, 1), fs), "März");
  // Hour 0 maps to 12 with am and hour 12 to 12 with pm, never to 0.
  EXPECT_EQ(FormatDateTime("h am/pm", At(2024, 3, 1), fs), "12 am");
  EXPECT_EQ(FormatDateTime("h am/pm", At(2024, 3, 1, 12), fs), "12 pm");
  EXPECT_EQ(FormatDateTime("yyyy", At(1, 1, 1), fs), "0001");
}

TEST(FormatDateTimeTest, ShortFormsFollowSettings) {
  FormatSettings fs = FormatSettings::German();
  const TDateTime v = At(2024, 12, 31, 8, 5, 9);
  EXPECT_EQ(DateToStr(v, fs), "31.12.2024");
  EXPECT_EQ(TimeToStr(v, fs), "08:05:09");
  EXPECT_EQ(DateTimeToStr(v, fs), "31.12.2024 08:05:09");
  EXPECT_EQ(DateTimeToStr(At(2024, 12, 31), fs), "31.12.2024");  // midnight: no time
  // The same value now prints month first with "/" and the time with ".", so DateTimeToStr builds
  // its text from these fields alone.
  fs.DateSeparator = "/";
  fs.ShortDateFormat = "mm/dd/yyyy";
  fs.TimeSeparator = ".";
  EXPECT_EQ(DateTimeToStr(v, fs), "12/31/2024 08.05.09");
}

TEST(ParseDateTimeTest, Dates) {
  const FormatSettings fs = FormatSettings::German();
  struct Case {
    const char* text;
    std::optional<TDateTime> expected;
  } cases[] = {
      {"31.12.2024", At(2024, 12, 31)},
      {" 1.2.2024 ", At(2024, 2, 1)},
      {"29.02.2024", At(2024, 2, 29)},
      {"29.02.2023", std::nullopt},
      {"31.12.24", At(2024, 12, 31)},
      {"31.12.2024x", std::nullopt},
      {"31.12.", std::nullopt},
      {"2024-12-31", std::nullopt},
      {"", std::nullopt},
      {"31.13.2024", std::nullopt},
      {"99999999999.1.2024", std::nullopt},
  };
  // Trailing text, a missing year after the last separator, another field order, month 13 and an
  // overlong day number each fail instead of being clamped; "31.12.24" becomes 2024 and
  // surrounding blanks are ignored.
  for (const auto& c : cases) EXPECT_EQ(TryStrToDate(c.text, fs), c.expected) << c.text;
  // Without a year: the current one.
  const auto noYear = TryStrToDate("1.2", fs);
  ASSERT_TRUE(noYear);
  EXPECT_EQ(DecodeDate(*noYear).year, DecodeDate(Now()).year);
  // Other orders follow the short date format.
  FormatSettings us = fs;
  us.ShortDateFormat = "mm/dd/yyyy";
  us.DateSeparator = "/";
  EXPECT_EQ(TryStrToDate("12/31/2024", us), At(2024, 12, 31));
  FormatSettings iso = fs;
  iso.ShortDateFormat = "yyyy/mm/dd";
  iso.DateSeparator = "-";
  EXPECT_EQ(TryStrToDate("2024-12-31", iso), At(2024, 12, 31));
}

TEST(ParseDateTimeTest, TimesAndDateTimes) {
  const FormatSettings fs = FormatSettings::German();
  struct Case {
    const char* text;
    std::optional<TDateTime> expected;
  } times[] = {
      {"13:05", *TryEncodeTime(13, 5, 0)},
      {"13:05:09", *TryEncodeTime(13, 5, 9)},
      {"13:05:09,5", *TryEncodeTime(13, 5, 9, 500)},
      {"1:05 PM", *TryEncodeTime(13, 5, 0)},
      {"12:00 am", *TryEncodeTime(0, 0, 0)},
      {"13:00 PM", std::nullopt},
      {"24:01", std::nullopt},
      {"13", std::nullopt},
      {"13:", std::nullopt},
  };
  // "13:05:09,5" gives 500 ms because the fraction follows the comma decimal separator; a marker
  // turns 1 PM into 13 and 12 am into 0, while an hour above 12 with a marker, 24:01 and text
  // without minutes fail.
  for (const auto& c : times) EXPECT_EQ(TryStrToTime(c.text, fs), c.expected) << c.text;
  EXPECT_EQ(TryStrToDateTime("31.12.2024 13:05:09", fs), At(2024, 12, 31, 13, 5, 9));
  EXPECT_EQ(TryStrToDateTime("31.12.2024", fs), At(2024, 12, 31));
  EXPECT_EQ(TryStrToDateTime("13:05", fs), *TryEncodeTime(13, 5, 0));
  // A blank must separate date and time; either part alone is accepted, but leftover text that is
  // no time fails the whole input.
  EXPECT_EQ(TryStrToDateTime("31.12.202413:05", fs), std::nullopt);
  EXPECT_EQ(TryStrToDateTime("31.12.2024 x", fs), std::nullopt);
  // Round trip through the program's own forms.
  const TDateTime v = At(2021, 7, 4, 23, 59, 58);
  EXPECT_EQ(TryStrToDateTime(DateTimeToStr(v, fs), fs), v);
}

}  // namespace
}  // namespace lw
