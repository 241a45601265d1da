/*
 * Tests MakeFormatSettings, which takes a locale's decimal and thousands separators and its
 * strftime time format. The pair is kept only when the thousands separator is non-empty and
 * differs from the decimal one; otherwise comma and period are used. A 12-hour %r adds "ampm" to
 * the long time, and the date fields stay fixed.
 */
#include "foundation/FormatSettings.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

TEST(FormatSettings, LocaleFactsAndTheFixedRules) {
  struct Case {
    const char* decimal;
    const char* thousands;
    const char* timeFormat;
    const char* wantDecimal;
    const char* wantThousands;
    const char* wantLongTime;
  } cases[] = {
      {".", "", "%H:%M:%S", ",", ".", "hh:nn:ss"},               // C locale: German rules
      {",", ",", "%H:%M:%S", ",", ".", "hh:nn:ss"},              // both separators the same
      {",", ".", "%T", ",", ".", "hh:nn:ss"},                    // de_DE
      {".", ",", "%r", ".", ",", "hh:nn:ss ampm"},               // en_US
      {",", "\u202f", "%H:%M:%S", ",", "\u202f", "hh:nn:ss"},  // fr_FR narrow no-break space
      {".", ",", "%Ec", ".", ",", "hh:nn:ss"},                   // unknown directive: default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.decimal) + "|" + c.thousands + "|" + c.timeFormat);
    const FormatSettings fs = MakeFormatSettings(c.decimal, c.thousands, c.timeFormat);
    EXPECT_EQ(fs.DecimalSeparator, c.wantDecimal);
    EXPECT_EQ(fs.ThousandSeparator, c.wantThousands);
    EXPECT_EQ(fs.LongTimeFormat, c.wantLongTime);
    EXPECT_EQ(fs.ShortDateFormat, "dd/mm/yyyy");  // whatever the locale
    EXPECT_EQ(fs.DateSeparator, ".");
  }
}

}  // namespace
}  // namespace lw
