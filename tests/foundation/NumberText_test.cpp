/*
 * Tests strict parsing of integers, floats and fixed-point currency, and number output with German
 * separators.
 */
#include "foundation/NumberText.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

TEST(NumberTextTest, StrictIntegers) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"0", 0},
      {"-17", -17},
      {"+17", 17},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.234", std::nullopt},
      {"0x10", std::nullopt},
      {"12a", std::nullopt},
  };
  // Parsing is strict: no blanks, separators, hex or trailing letters, an optional sign, and the
  // full int64 range with overflow rejected.
  for (const auto& c : cases) EXPECT_EQ(TryStrToInt64(c.text), c.expected) << c.text;
  EXPECT_EQ(TryStrToInt("2147483648"), std::nullopt);
  // The 32-bit variant rejects 2147483648 but accepts INT32_MIN.
  EXPECT_EQ(TryStrToInt("-2147483648"), INT32_MIN);
}

TEST(NumberTextTest, FloatsAndCurrencyUseTheDecimalSeparator) {
  const FormatSettings fs = FormatSettings::German();
  // "," is the decimal separator and "." is rejected. Unlike integers, floats allow surrounding
  // blanks and exponents; underflow gives 0, while overflow, nan and inf fail.
  EXPECT_EQ(TryStrToFloat("1,5", fs), 1.5);
  EXPECT_EQ(TryStrToFloat(" -2,25E2 ", fs), -225.0);
  EXPECT_EQ(TryStrToFloat(",5", fs), 0.5);
  EXPECT_EQ(TryStrToFloat("1e-400", fs), 0.0);
  for (const char* bad : {"1.5", "1.234,5", "", ",", "1,5,5", "1e", "1e999", "nan", "inf"})
    EXPECT_EQ(TryStrToFloat(bad, fs), std::nullopt) << bad;

  // Currency is counted in ten-thousandths: 12,34567 is 123456.7 units, rounded to 123457; 1E2 is
  // 1,000,000 units.
  EXPECT_EQ(TryStrToCurrency("12,34567", fs), 123457);  // rounded half away from zero
  EXPECT_EQ(TryStrToCurrency("-0,00005", fs), -1);
  EXPECT_EQ(TryStrToCurrency("1E2", fs), 1'000'000);
  EXPECT_EQ(TryStrToCurrency("0,1", fs), 1000);  // exact, no binary rounding
  EXPECT_EQ(TryStrToCurrency("922337203685477,5807", fs), INT64_MAX);
  EXPECT_EQ(TryStrToCurrency("922337203685478", fs), std::nullopt);
  EXPECT_EQ(TryStrToCurrency("abc", fs), std::nullopt);
}

TEST(NumberTextTest, Output) {
  const FormatSettings fs = FormatSettings::German();
  EXPECT_EQ(IntToStrThousands(1234567, fs), "1.234.567");
  EXPECT_EQ(IntToStrThousands(-1234, fs), "-1.234");
  EXPECT_EQ(IntToStrThousands(999, fs), "999");
  EXPECT_EQ(IntToStrThousands(INT64_MIN, fs), "-9.223.372.036.854.775.808");
  EXPECT_EQ(RemoveThousandSeparators("1.234.567", fs), "1234567");

  // The last argument adds thousands separators; rounding is decimal, so 9.999 carries to 10,00
  // and -0.001 loses its sign.
  EXPECT_EQ(FloatToStrFixed(1234.5, 2, fs, true), "1.234,50");
  EXPECT_EQ(FloatToStrFixed(2.675, 2, fs), "2,68");  // decimal, not binary, rounding
  EXPECT_EQ(FloatToStrFixed(0.125, 2, fs), "0,13");
  EXPECT_EQ(FloatToStrFixed(-0.001, 2, fs), "0,00");
  EXPECT_EQ(FloatToStrFixed(9.999, 2, fs), "10,00");
  EXPECT_EQ(FloatToStrFixed(-1234567.891, 0, fs, true), "-1.234.568");
  EXPECT_EQ(FloatToStrFixed(1e-7, 3, fs), "0,000");

  // Gives the shortest text that reads back, so 0.1+0.2 prints "0,3", whole numbers have no
  // fraction and 1e20 uses an exponent.
  EXPECT_EQ(FloatToStr(0.1, fs), "0,1");
  EXPECT_EQ(FloatToStr(0.1 + 0.2, fs), "0,3");
  EXPECT_EQ(FloatToStr(3, fs), "3");
  EXPECT_EQ(FloatToStr(-12.5, fs), "-12,5");
  EXPECT_EQ(FloatToStr(1e20, fs), "1E20");

  // 123456 units are 12,3456, rounded to 12,35; 5 units are 0,0005, which is 0 with no decimals.
  EXPECT_EQ(CurrToStrFixed(123456, 2, fs), "12,35");
  EXPECT_EQ(CurrToStrFixed(-123456789, 4, fs, true), "-12.345,6789");
  EXPECT_EQ(CurrToStrFixed(5, 0, fs), "0");
}

}  // namespace
}  // namespace lw
