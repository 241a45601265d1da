#pragma once
// Calendar values as the program's files and formats need them: TDateTime counts days since
// 1899-12-30 with the time of day as the fraction, as spreadsheet and settings files do.

#include <cstdint>
#include <ctime>
#include <optional>

namespace lw {

using TDateTime = double;

struct DateParts {
  int year = 0, month = 0, day = 0;
};
struct TimeParts {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

/// Days since 1899-12-30 for a valid date (year 1..9999), nothing otherwise.
std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
/// Fraction of a day for a valid time (hour 0..23, or 24:00:00.000), nothing otherwise.
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond = 0);
/// Splits a value into its date and time parts (the time rounded to the millisecond).
DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);
/// Monday = 1 ... Sunday = 7.
int DayOfTheWeek(TDateTime value);

/// Seconds since the Unix epoch (UTC) to a local-time TDateTime, honouring TZ.
TDateTime UnixToLocalDateTime(std::int64_t seconds, std::int32_t nanoseconds = 0);
/// The current local time.
TDateTime Now();

}  // namespace lw
