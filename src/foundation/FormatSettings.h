#pragma once
// The date and number conventions every formatting call of the program uses. One object is
// filled at start from the process locale (SetLocalFormat); functions take it explicitly so
// that tests can pin the conventions.

#include <string>

namespace lw {

struct FormatSettings {
  /// Short date pattern; "/" stands for DateSeparator. Fixed to day.month.year at start.
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string DateSeparator = ".";
  /// Long time pattern (":" stands for TimeSeparator), as the locale gives it.
  std::string LongTimeFormat = "hh:nn:ss";
  std::string ShortTimeFormat = "hh:nn";
  std::string TimeSeparator = ":";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  /// Decimal and thousands separators (UTF-8, one character each).
  std::string DecimalSeparator = ",";
  std::string ThousandSeparator = ".";
  std::string CurrencyString = "€";

  /// German conventions: what the program uses when the locale offers nothing usable.
  static FormatSettings German() { return {}; }
};

/// Fills the settings from the process locale (LC_NUMERIC, LC_TIME) and applies the
/// program's fixed rules: short date day.month.year with ".", and when the locale has no
/// thousands separator or the same one as its decimal separator, "," decimal and "." thousands
/// with the time pattern "hh:nn:ss".
FormatSettings SetLocalFormat();

/// The same rules applied to explicitly given locale facts (what SetLocalFormat reads).
FormatSettings MakeFormatSettings(const std::string& decimalPoint,
                                  const std::string& thousandsSep,
                                  const std::string& strftimeTimeFormat);

/// The process-wide settings: set once at start, read everywhere else.
const FormatSettings& GlobalFormatSettings();
void SetGlobalFormatSettings(const FormatSettings& settings);

}  // namespace lw
