/*
 * Pins the exact text the workbook writer produces for column letters and cell references, numbers
 * under a foreign locale, the two XML escapings, truncation to UTF-16 units, colours and sheet
 * names. Each test pairs fixed inputs with the exact expected strings.
 */
#include "export/excel/XlsxText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace lw::xlsx {
namespace {

TEST(XlsxTextTest, ColumnLettersAreBijectiveBase26) {
  // Bijective base 26 has no zero digit, so column 26 is AA, not BA; 702 is 26 plus 26 times 26,
  // which gives AAA, and 16383 gives XFD.
  const std::pair<int, const char*> cases[] = {{0, "A"},    {25, "Z"},    {26, "AA"},   {27, "AB"},
                                               {51, "AZ"},  {52, "BA"},   {701, "ZZ"},  {702, "AAA"},
                                               {16383, "XFD"}};
  for (const auto& [col, letters] : cases) EXPECT_EQ(ColumnLetters(col), letters) << col;
  // The column comes first and the row is 0-based, so row 0 is written as 1.
  EXPECT_EQ(CellReference(26, 0), "AA1");
}

TEST(XlsxTextTest, NumbersAreWrittenTheSameInEveryLocale) {
  // A locale with a decimal comma, where one is installed, must not change anything.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // The previous locale was copied into a std::string because the pointer setlocale returns may be
  // overwritten by this call; when de_DE is not installed the call fails and the test runs in the
  // old locale.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  const struct {
    double value;
    // decimals is the number of places after the point, with trailing zeros and a bare point
    // dropped: 12.7124999999999988 at 8 places rounds to 12.71250000 and is written 12.7125, while
    // 1e-20 and -0.0 both become 0 and large values are spelled out without an exponent.
    int decimals;
    const char* text;
  } cases[] = {
      {-1.5, 15, "-1.5"},
      {1.0 / 3.0, 15, "0.333333333333333"},
      {2.0 / 3.0, 15, "0.666666666666667"},
      {0.1 + 0.2, 15, "0.3"},
      {1234567.1, 15, "1234567.1"},
      {42, 15, "42"},
      {1e15, 15, "1000000000000000"},
      {1e20, 15, "100000000000000000000"},
      {0.0123456789012345678, 15, "0.012345678901235"},
      {1e-20, 15, "0"},
      {-0.0, 15, "0"},
      {12.7124999999999988, 8, "12.7125"},
      {8.43, 8, "8.43"},
      {15, 8, "15"},
      {std::numeric_limits<double>::quiet_NaN(), 15, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.decimals), c.text) << c.value;
  // The locale is restored so later tests are not affected.
  std::setlocale(LC_ALL, previous.c_str());
}

TEST(XlsxTextTest, EscapingKeepsEveryTextValidXml) {
  // Plain escaping turns control characters other than tab, LF and CR, U+FFFE, U+FFFF and each
  // invalid UTF-8 sequence into U+FFFD, while the shared-string form writes such characters as
  // _xHHHH_ and protects a literal _x0041_ by writing its underscore as _x005F_; _x00_ and
  // uppercase _X are left as they are.
  const struct {
    std::string in;
    std::string plain;   // element content and attributes
    std::string shared;  // shared strings
  } cases[] = {
      {"A&B <c> \"d\" 'e'", "A&amp;B &lt;c&gt; &quot;d&quot; 'e'", "A&amp;B &lt;c&gt; &quot;d&quot; 'e'"},
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {"a\x01z\x1F", "a\uFFFDz\uFFFD", "a_x0001_z_x001F_"},
      {std::string("nul\0end", 7), "nul\uFFFDend", "nul_x0000_end"},
      {"\uFFFE\uFFFF", "\uFFFD\uFFFD", "_xFFFE__xFFFF_"},
      {"_x0041_ and _x00_ and _X0041_", "_x0041_ and _x00_ and _X0041_", "_x005F_x0041_ and _x00_ and _X0041_"},
      {"bad \xFF \xC3 \xED\xA0\x80 \xC0\xAF", "bad \uFFFD \uFFFD \uFFFD\uFFFD\uFFFD \uFFFD\uFFFD",
       "bad \uFFFD \uFFFD \uFFFD\uFFFD\uFFFD \uFFFD\uFFFD"},
      {"Grüße ✓ \U0001F600", "Grüße ✓ \U0001F600", "Grüße ✓ \U0001F600"},
  };
  for (const auto& c : cases) {
    std::string plain, shared;
    AppendEscaped(plain, c.in);
    AppendSharedStringText(shared, c.in);
    EXPECT_EQ(plain, c.plain) << c.in;
    EXPECT_EQ(shared, c.shared) << c.in;
  }
}

TEST(XlsxTextTest, TruncationCountsUtf16UnitsAndKeepsCharactersWhole) {
  // MaxCellTextUnits is expected to allow 32767 units, so 40000 ASCII characters are cut to 32767
  // bytes.
  EXPECT_EQ(TruncateToUtf16Units(std::string(40000, 'x'), MaxCellTextUnits).size(), 32767u);
  EXPECT_EQ(TruncateToUtf16Units(std::string(32767, 'x'), MaxCellTextUnits).size(), 32767u);
  // "ä" is one unit in two bytes; the emoji two units in four bytes and is never split.
  EXPECT_EQ(TruncateToUtf16Units("ääää", 3), "äää");
  // The emoji would take units 3 and 4, so a limit of 3 drops it entirely instead of splitting the
  // surrogate pair.
  EXPECT_EQ(TruncateToUtf16Units("ab\U0001F600", 3), "ab");
  EXPECT_EQ(TruncateToUtf16Units("ab\U0001F600", 4), "ab\U0001F600");
}

TEST(XlsxTextTest, ColoursAndSheetNames) {
  EXPECT_EQ(ColorHex(0x563412), "123456");      // stored blue-green-red
  EXPECT_EQ(ColorHex(0x1FFFFFFF), "000000");    // no colour: automatic
  EXPECT_EQ(ColorHex(0x80000005), "FFFFFF");    // system colour "window"
  EXPECT_EQ(SafeSheetName("A&B", "Tabelle 1"), "A&B");
  EXPECT_EQ(SafeSheetName("", "Tabelle 1"), "Tabelle 1");
  // Each of / : [ ] * ? and backslash becomes an underscore, while the space is kept.
  EXPECT_EQ(SafeSheetName("2024/25: [a]*?\\", "x"), "2024_25_ _a____");
  EXPECT_EQ(SafeSheetName("'quoted'", "x"), "_quoted_");
  // Names are cut to 31 characters.
  EXPECT_EQ(SafeSheetName(std::string(40, 'n'), "x"), std::string(31, 'n'));
}

}  // namespace
}  // namespace lw::xlsx
