/*
 * Tests the content-type helpers: name round trips, alignment, XML type text, validation of
 * separator-split values, and CompareContent with its null-order choices, all under German format
 * settings.
 */
#include "foundation/LmTypes.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

TEST(ContentTypeTest, FixedOrderAndIdentifiers) {
  // These pin the enumerators' numeric values, so reordering or inserting enumerators fails here.
  EXPECT_EQ(ctUnknown, 0);
  EXPECT_EQ(ctTimeStamp, 7);
  EXPECT_EQ(ctDateInterval, 12);
  EXPECT_EQ(noLast, 2);
  // Every type's name must map back to the same type.
  for (int i = 0; i < kContentTypeCount; ++i) {
    const auto type = static_cast<TContentType>(i);
    EXPECT_EQ(ContentTypeFromName(ContentTypeName(type)), type);
  }
  // Lookup by name ignores case; an unknown name gives nullopt.
  EXPECT_EQ(ContentTypeFromName("ctdatetime"), ctDateTime);
  EXPECT_EQ(ContentTypeFromName("ctNothing"), std::nullopt);
  EXPECT_EQ(NullOrderFromName(NullOrderName(noFirst)), noFirst);
}

TEST(ContentTypeTest, AlignmentAndXml) {
  EXPECT_EQ(ContentTypeToAlignment(ctInteger), taRightJustify);
  EXPECT_EQ(ContentTypeToAlignment(ctCurrency), taRightJustify);
  EXPECT_EQ(ContentTypeToAlignment(ctBool), taCenter);
  EXPECT_EQ(ContentTypeToAlignment(ctTime), taCenter);
  EXPECT_EQ(ContentTypeToAlignment(ctDateTime), taLeftJustify);
  EXPECT_EQ(ContentTypeToAlignment(ctString), taLeftJustify);
  EXPECT_EQ(ContentTypeToXML(ctDate), "\"date\"");
  EXPECT_EQ(ContentTypeToXML(ctCurrency), "\"r8\" SubType=\"money\"");
  EXPECT_EQ(ContentTypeToXML(ctBool), "\"boolean\"");
  // Integers map to the XML string type, unlike currency and the other types checked here.
  EXPECT_EQ(ContentTypeToXML(ctInteger), "\"string\"");
}

TEST(ContentTypeTest, Validation) {
  const FormatSettings fs = FormatSettings::German();
  struct Case {
    const char* value;
    TContentType type;
    bool valid;
  } cases[] = {
      {"1;x", ctInteger, false},  {"1;2", ctInteger, true},   {"1.234", ctInteger, false},
      {" 1", ctInteger, false},   {"", ctInteger, false},     {"", ctString, true},
      {"x", ctUnknown, true},     {"1,5;2", ctFloat, true},   {"1.5", ctFloat, false},
      {"3,25", ctCurrency, true}, {"31.12.2024", ctDate, true}, {"31.12.2024 10:00", ctDateTime, true},
      {"10:00:00", ctTime, true}, {"32.12.2024", ctDate, false}, {"true;0", ctBool, true},
      {"Falsch", ctBool, true},   {"ja", ctBool, false},
  };
  // Each value is split at ";" and every part has to parse, so "1;x" fails on "x". Validation is
  // strict: "1.234" and " 1" are no integers even though comparison accepts thousands separators.
  // An empty value fails for integers but passes for strings, and ctUnknown accepts anything.
  // "Falsch" passes as a bool while "ja" fails.
  for (const auto& c : cases)
    EXPECT_EQ(IsValidContentType(c.value, c.type, ";", fs), c.valid)
        << c.value << " as " << ContentTypeName(c.type);
}

TEST(CompareContentTest, NumbersDatesAndTexts) {
  const FormatSettings fs = FormatSettings::German();
  auto asc = [&](const char* a, const char* b, TContentType t) {
    return CompareContent(a, b, t, noAuto, true, fs);
  };
  // The thousands separator is dropped before comparing, so 1234 is compared with 999.
  EXPECT_EQ(asc("1.234", "999", ctInteger), 1);  // "." is the thousands separator
  EXPECT_EQ(asc("-5", "3", ctInteger), -1);
  EXPECT_EQ(asc("1.000", "1000", ctInteger), 0);
  EXPECT_EQ(asc("1.234,5", "999,75", ctFloat), 1);
  // Currency compares by value, so 0,1 and 0,10 are equal.
  EXPECT_EQ(asc("0,1", "0,10", ctCurrency), 0);
  EXPECT_EQ(asc("01.02.2024", "31.01.2024", ctDate), 1);
  EXPECT_EQ(asc("Datei2", "Datei10", ctString), -1);
  // Natural order takes the digit runs as numbers, so 10 is above 9.
  EXPECT_EQ(asc("10:00:00", "9:00:00", ctTime), 1);  // times compare as natural text
  // Descending only flips the sign of the result.
  EXPECT_EQ(CompareContent("Datei2", "Datei10", ctString, noAuto, false, fs), 1);
}

// Unreadable values: first in both directions with noFirst, last in both with noLast, at the
// low end with noAuto.
TEST(CompareContentTest, NullOrders) {
  const FormatSettings fs = FormatSettings::German();
  for (const TContentType type : {ctInteger, ctFloat, ctCurrency, ctDate}) {
    // "-1.000" is -1000, so with noAuto the unreadable value still sorts below a negative number.
    const char* value = type == ctDate ? "01.01.2000" : "-1.000";
    for (const bool ascending : {true, false}) {
      SCOPED_TRACE(std::string(ContentTypeName(type)) + (ascending ? " asc" : " desc"));
      // < 0: the empty value comes first in that direction.
      EXPECT_LT(CompareContent("", value, type, noFirst, ascending, fs), 0);
      EXPECT_GT(CompareContent("", value, type, noLast, ascending, fs), 0);
      // Two unreadable values compare equal whatever the order.
      EXPECT_EQ(CompareContent("", "x", type, noFirst, ascending, fs), 0);
      const int autoResult = CompareContent("", value, type, noAuto, ascending, fs);
      EXPECT_EQ(autoResult, ascending ? -1 : 1);
    }
  }
}

}  // namespace
}  // namespace lw
