#pragma once
// Date and time values as text: formatting with the classic pattern letters and parsing in the
// short date and long time forms of a FormatSettings object. Names of months and weekdays are
// German, as everywhere in the program.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/DateTime.h"
#include "foundation/FormatSettings.h"

namespace lw {

/// German month and weekday names; weekday arrays start with Sunday (index 0).
extern const std::array<const char*, 12> kShortMonthNames;  // "Jan", "Feb", "Mrz", ...
extern const std::array<const char*, 12> kLongMonthNames;   // "Januar", ..., "Dezember"
extern const std::array<const char*, 7> kShortDayNames;     // "So", "Mo", ...
extern const std::array<const char*, 7> kLongDayNames;      // "Sonntag", "Montag", ...

/// Formats `value` with a pattern. Pattern letters (letter case does not matter):
///   d dd      day without / with leading zero     ddd dddd  short / long weekday name
///   ddddd     short date (fs.ShortDateFormat)     c         short date + long time (the time
///                                                           only when it is not midnight)
///   m mm      month; minutes when directly after an hour (h, hh) with only separators between
///   mmm mmmm  short / long month name             yy yyyy   two- / four-digit year
///   h hh      hour                                 n nn      minute
///   s ss      second                               z zzz     millisecond
///   t tt      short / long time                   am/pm a/p ampm  12-hour clock marker
///   /         fs.DateSeparator                    :         fs.TimeSeparator
///   "..." '...'  literal text                     any other character is copied.
/// With am/pm, a/p or ampm in the pattern, hours use the 12-hour clock.
/// Example: FormatDateTime("dddd, d. mmmm yyyy", date, fs) -> "Montag, 2. Januar 2023".
std::string FormatDateTime(std::string_view pattern, TDateTime value, const FormatSettings& fs);

/// The date in the short date format ("31.12.2024").
std::string DateToStr(TDateTime value, const FormatSettings& fs);
/// The time in the long time format ("13:05:09").
std::string TimeToStr(TDateTime value, const FormatSettings& fs);
/// Short date and long time separated by a blank; the time is left out at midnight.
std::string DateTimeToStr(TDateTime value, const FormatSettings& fs);

/// Reads a date in the order of fs.ShortDateFormat (day, month, year for the program's
/// format) with fs.DateSeparator between the numbers. Blanks around the text are allowed; the
/// year may be left out (current year) or given with one or two digits (the nearest century
/// within 50 years of now). Nothing when the text is no valid date.
std::optional<TDateTime> TryStrToDate(std::string_view text, const FormatSettings& fs);
/// Reads a time "h:n[:s[.z]]" with fs.TimeSeparator, optionally followed by an AM/PM marker
/// (fs.TimeAMString / fs.TimePMString, "AM"/"PM" or "A"/"P"). Nothing when invalid.
std::optional<TDateTime> TryStrToTime(std::string_view text, const FormatSettings& fs);
/// A date, a date followed by blanks and a time, or a time alone (a value below 1).
std::optional<TDateTime> TryStrToDateTime(std::string_view text, const FormatSettings& fs);

}  // namespace lw
