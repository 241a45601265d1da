// Text forms of the typed INI values, checked on the in-memory INI so that the stored text is
// visible.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/IniFile.h"
#include "foundation/LmMemIniFile.h"

namespace lw {
namespace {

TDateTime Date(int y, int m, int d) { return *TryEncodeDate(y, m, d); }
TDateTime Time(int h, int n, int s) { return *TryEncodeTime(h, n, s); }

// Fixture over an in-memory INI with no file name and UTF-16LE text; Stored returns the raw text
// of a key in section S, or "<missing>".
class IniTypedValues : public ::testing::Test {
 protected:
  TLmMemIniFile ini{"", TextEncoding::Utf16LE};
  std::string Stored(const char* key) { return ini.ReadString("S", key, "<missing>"); }
};

TEST_F(IniTypedValues, WrittenTextForms) {
  ini.WriteInteger("S", "Int", -42);
  ini.WriteBool("S", "True", true);
  ini.WriteBool("S", "False", false);
  ini.WriteDate("S", "Date", Date(2024, 3, 7));
  ini.WriteDateTime("S", "DateTime", Date(2024, 3, 7) + Time(9, 5, 1));
  ini.WriteTime("S", "Time", Time(23, 59, 58));
  ini.WriteFloat("S", "Float", 12.5);
  ini.WriteFloat("S", "Big", 1234567.891);
  ini.WriteFloat("S", "NegZero", -0.001);
  EXPECT_EQ(Stored("Int"), "-42");
  EXPECT_EQ(Stored("True"), "1");
  EXPECT_EQ(Stored("False"), "0");
  EXPECT_EQ(Stored("Date"), "2024-03-07");
  EXPECT_EQ(Stored("DateTime"), "2024-03-07 09:05:01");
  EXPECT_EQ(Stored("Time"), "23:59:58");
  // Floats are written with a comma and two decimals by default, and no minus sign appears when
  // the rounded value is zero.
  EXPECT_EQ(Stored("Float"), "12,50");
  EXPECT_EQ(Stored("Big"), "1234567,89");  // no thousands grouping
  EXPECT_EQ(Stored("NegZero"), "0,00");

  // SetFloatPrecision governs later writes: 4 rounds 2/3 to 0,6667, and 0 turns 2.5 into "2", so a
  // half is not rounded up here.
  ini.SetFloatPrecision(4);
  ini.WriteFloat("S", "Float", 2.0 / 3.0);
  EXPECT_EQ(Stored("Float"), "0,6667");
  ini.SetFloatPrecision(0);
  ini.WriteFloat("S", "Float", 2.5);
  EXPECT_EQ(Stored("Float"), "2");
}

// Leading zeros and words such as True or yes read as false, while an absent key or section gives
// the caller's default.
TEST_F(IniTypedValues, BooleanIsTrueOnlyForOne) {
  const struct {
    const char* text;
    bool expected;
  } cases[] = {{"1", true}, {"0", false}, {"True", false}, {"true", false},
               {"yes", false}, {"01", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ini.WriteString("S", "B", c.text);
    EXPECT_EQ(ini.ReadBool("S", "B", true), c.expected);
  }
  EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
  EXPECT_FALSE(ini.ReadBool("Nowhere", "Missing", false));
}

// A sign is allowed, and "$" or "0x" introduce hex, so "$1F" is 31; a trailing letter, a comma,
// empty text or a value one past INT64_MAX gives the default.
TEST_F(IniTypedValues, IntegerReading) {
  const struct {
    const char* text;
    std::int64_t expected;
  } cases[] = {{"17", 17},      {"-5", -5},   {"+5", 5},      {"$1F", 31},
               {"0x10", 16},    {"12a", -1},  {"", -1},       {"1,5", -1},
               {"9223372036854775807", INT64_MAX}, {"9223372036854775808", -1},
               {"-9223372036854775808", INT64_MIN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ini.WriteString("S", "I", c.text);
    EXPECT_EQ(ini.ReadInteger("S", "I", -1), c.expected);
  }
}

TEST_F(IniTypedValues, FloatReading) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {{"12,50", 12.5}, {"1.234,5", 1234.5}, {"7", 7}, {"-0,25", -0.25},
               {"1.5", 15},  // "." is dropped as a thousands separator
               {"abc", -1},   {"", -1},  {"1,2,3", -1}, {"NAN", -1}};
  // The comma is the decimal separator and every period is skipped, so "1.234,5" is 1234.5; a
  // second comma or NAN text gives the default.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ini.WriteString("S", "F", c.text);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "F", -1), c.expected);
  }
}

// ReadDate and ReadDateTime accept both the dotted German form and the hyphenated ISO form; a
// missing key returns the default serial unchanged.
TEST_F(IniTypedValues, DatesReadInBothForms) {
  ini.WriteString("S", "German", "31.12.2024");
  ini.WriteString("S", "Iso", "2024-12-31");
  EXPECT_EQ(ini.ReadDate("S", "German", 0), Date(2024, 12, 31));
  EXPECT_EQ(ini.ReadDate("S", "Iso", 0), Date(2024, 12, 31));
  EXPECT_EQ(ini.ReadDate("S", "Missing", 5), 5);

  ini.WriteString("S", "DT1", "31.12.2024");
  ini.WriteString("S", "DT2", "31.12.2024 13:14:15");
  ini.WriteString("S", "DT3", "2024-12-31 13:14:15");
  EXPECT_EQ(ini.ReadDateTime("S", "DT1", 0), Date(2024, 12, 31));
  EXPECT_DOUBLE_EQ(ini.ReadDateTime("S", "DT2", 0), Date(2024, 12, 31) + Time(13, 14, 15));
  EXPECT_DOUBLE_EQ(ini.ReadDateTime("S", "DT3", 0), Date(2024, 12, 31) + Time(13, 14, 15));

  ini.WriteString("S", "T", "07:08:09");
  EXPECT_DOUBLE_EQ(ini.ReadTime("S", "T", 0), Time(7, 8, 9));
}

TEST_F(IniTypedValues, TypedValuesRoundTrip) {
  const TDateTime stamp = Date(1999, 1, 2) + Time(3, 4, 5);
  ini.WriteDateTime("S", "DT", stamp);
  ini.WriteDate("S", "D", stamp);
  ini.WriteTime("S", "T", stamp);
  EXPECT_DOUBLE_EQ(ini.ReadDateTime("S", "DT", 0), stamp);
  EXPECT_EQ(ini.ReadDate("S", "D", 0), Date(1999, 1, 2));
  EXPECT_DOUBLE_EQ(ini.ReadTime("S", "T", 0), Time(3, 4, 5));
  // Before 1899-12-30 the fraction is still the time of day (-1.75 is 1899-12-29 18:00).
  const TDateTime early = *TryEncodeDate(1850, 6, 1) - Time(18, 0, 0);
  ini.WriteDateTime("S", "Early", early);
  EXPECT_EQ(ini.ReadString("S", "Early", ""), "1850-06-01 18:00:00");
  EXPECT_DOUBLE_EQ(ini.ReadDateTime("S", "Early", 0), early);
}

// Malformed text throws EDateTimePatternError instead of yielding the default, and the message
// ends with the pattern of the form the text resembles: dotted text names DD.MM.YYYY, while
// "gestern" and hyphenated text name YYYY-MM-DD.
TEST_F(IniTypedValues, BadDatesRaiseThePatternError) {
  const struct {
    const char* text;
    const char* pattern;
  } cases[] = {{"2024-13-01", "YYYY-MM-DD"}, {"2024-02-30", "YYYY-MM-DD"},
               {"gestern", "YYYY-MM-DD"},    {"31.12.24", "DD.MM.YYYY"},
               {"2024-12-31x", "YYYY-MM-DD"}, {"32.01.2024", "DD.MM.YYYY"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ini.WriteString("S", "D", c.text);
    try {
      ini.ReadDate("S", "D", 0);
      ADD_FAILURE() << "no error";
    } catch (const EDateTimePatternError& e) {
      const std::string message = e.what();
      const std::string tail = std::string("Erwartetes Format: ") + c.pattern;
      EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
    }
  }
  ini.WriteString("S", "T", "25:00:00");
  EXPECT_THROW(ini.ReadTime("S", "T", 0), EDateTimePatternError);
  ini.WriteString("S", "DT", "2024-12-31");  // the time part is required in this form
  EXPECT_THROW(ini.ReadDateTime("S", "DT", 0), EDateTimePatternError);
}

// "YY" expands 24 to 2024, an all-zero date gives date part 0 but still adds the time, so 12:00
// yields 0.5, and "ZZZ" reads milliseconds.
TEST(IniPattern, YearRulesAndMilliseconds) {
  EXPECT_EQ(ParseDateTimePattern("24-12-31", "YY-MM-DD"), *TryEncodeDate(2024, 12, 31));
  EXPECT_EQ(ParseDateTimePattern("0000-00-00", "YYYY-MM-DD"), 0);  // year 0: date part zero
  EXPECT_DOUBLE_EQ(ParseDateTimePattern("0000-00-00 12:00:00", "YYYY-MM-DD HH:NN:SS"), 0.5);
  EXPECT_DOUBLE_EQ(ParseDateTimePattern("00:00:01.500", "HH:NN:SS.ZZZ"),
                   *TryEncodeTime(0, 0, 1, 500));
}

// Binary values are stored as Base64 text; ReadBinaryStream resizes the buffer to the decoded
// length and returns it, so six entries shrink to four, and empty or undecodable text returns 0.
TEST_F(IniTypedValues, BinaryStreamsAsBase64) {
  const std::vector<std::uint8_t> data = {0x00, 0xFF, 0x10, 'A'};
  ini.WriteBinaryStream("S", "Bin", data);
  EXPECT_EQ(Stored("Bin"), "AP8QQQ==");
  std::vector<std::uint8_t> back = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(ini.ReadBinaryStream("S", "Bin", back), 4u);
  EXPECT_EQ(back, data);

  ini.WriteBinaryStream("S", "Empty", {});
  EXPECT_EQ(Stored("Empty"), "");
  EXPECT_EQ(ini.ReadBinaryStream("S", "Empty", back), 0u);
  EXPECT_TRUE(back.empty());
  ini.WriteString("S", "Broken", "!!!");
  EXPECT_EQ(ini.ReadBinaryStream("S", "Broken", back), 0u);
}

}  // namespace
}  // namespace lw
