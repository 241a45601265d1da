#pragma once
// Text forms of the column values: sizes, dates and times as the listing shows them, and the
// sortable forms that go with them. Every function takes the format settings explicitly and
// appends to or fills a caller's string, so a row can reuse its buffers.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/FormatSettings.h"

namespace lw {

/// A moment split into local calendar fields.
struct LocalMoment {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Minute = 0, Second = 0;
};

/// The moment of a broken-down local time; a leap second shows as the 59th.
inline LocalMoment MomentOf(const std::tm& tm) {
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
          tm.tm_sec > 59 ? 59 : tm.tm_sec};
}

/// Appends an integer with thousands separators and no decimals ("1.234.567").
void AppendThousands(std::string& out, std::int64_t value, const FormatSettings& fs);
/// Appends an unsigned integer with thousands separators.
void AppendThousands(std::string& out, std::uint64_t value, const FormatSettings& fs);

/// Appends a number with thousands separators and at most one decimal, rounded half away
/// from zero; a zero decimal is left out ("1,5", "1.024", "0").
void AppendThousandsOneDecimal(std::string& out, double value, const FormatSettings& fs);

/// A size in the largest fitting binary unit: below 1024 " Bytes", then " KB", " MB", " GB",
/// " TB", " PB", " EB", each step 1024, with at most one decimal. A negative size keeps its
/// sign. Examples: 1023 -> "1.023 Bytes", 1536 -> "1,5 KB", 1048575 -> "1.024 KB".
std::string FormatSizeBiggestUnit(std::int64_t size, const FormatSettings& fs);
/// The same into a caller's string (replacing its content).
void FormatSizeBiggestUnitTo(std::string& out, std::int64_t size, const FormatSettings& fs);

/// Formats a moment with a pattern of the program's pattern letters: d dd m mm yy yyyy h hh
/// n nn s ss, "ampm" / "am/pm" / "a/p" (12-hour clock), "/" (date separator), ":" (time
/// separator), text in double or single quotes literally. Appends to `out`.
void AppendMoment(std::string& out, const LocalMoment& m, std::string_view pattern,
                  const FormatSettings& fs);

/// A pattern of AppendMoment read once, for formatting many moments with it: the same text as
/// AppendMoment, without reading the pattern again for every moment.
class MomentFormat {
 public:
  MomentFormat() = default;
  MomentFormat(std::string_view pattern, const FormatSettings& fs);
  void Append(std::string& out, const LocalMoment& m) const;
  /// Whether the text shows any of the year, month and day (else those fields are not read).
  bool UsesDate() const { return FUsesDate; }

 private:
  enum class Kind : std::uint8_t { Text, Choice, Day, Month, Year4, Year2, Hour, Minute, Second };
  /// A number field with its least number of digits, a text of the pattern, or one of two
  /// texts by the hour (before noon the first).
  struct Part {
    Kind kind = Kind::Text;
    std::uint8_t digits = 0;
    std::uint16_t first = 0, firstLength = 0, second = 0, secondLength = 0;
  };
  void AddText(std::string_view text);
  std::uint16_t Keep(std::string_view text);
  /// Prepares the fixed form where every field of the pattern has a fixed width.
  void MakeFixed();
  bool AppendFixed(std::string& out, const LocalMoment& m) const;

  std::vector<Part> FParts;
  std::string FTexts;
  bool FTwelveHour = false;
  bool FUsesDate = false;
  /// The fixed form: the whole text with zeros for the digits, and where each field's digits
  /// go. Empty where a field's width varies (one-digit fields, the 12-hour texts).
  std::string FFixed;
  struct FixedField {
    Kind kind;
    std::uint8_t at;
  };
  std::vector<FixedField> FFixedFields;
};

/// Short date in the settings' short date format ("31.01.2024").
void AppendShortDate(std::string& out, const LocalMoment& m, const FormatSettings& fs);
/// Time of day in the settings' long time format ("13:05:09").
void AppendLongTime(std::string& out, const LocalMoment& m, const FormatSettings& fs);
/// Sortable forms: "YYYY-MM-DD", "HH:NN:SS", "YYYY-MM-DD HH:NN:SS".
void AppendIsoDate(std::string& out, const LocalMoment& m);
void AppendIsoTime(std::string& out, const LocalMoment& m);
void AppendIsoDateTime(std::string& out, const LocalMoment& m);

/// Upper-case hexadecimal of a CRC-32 with at least four digits and no further leading
/// zeros ("0000", "ABCD", "1ABCD", "DEADBEEF").
std::string Crc32Text(std::uint32_t crc);

}  // namespace lw
