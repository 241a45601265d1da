/*
 * Converts between TDateTime day counts and calendar parts using Gregorian rules for every year
 * from 1. Encoding counts days from 0001-01-01 with DaysBeforeYear and month lengths, then shifts
 * the count by kDeltaToEpoch. Decoding goes through ToMilliseconds, which DecodeDate and
 * DecodeTime share, so a time that rounds up to the next day also advances the date. Local time
 * comes from the C library's localtime_r.
 */
#include "foundation/DateTime.h"

#include <chrono>
#include <cmath>

namespace lw {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// Days from 0001-01-01 to 1899-12-30.
constexpr std::int64_t kDeltaToEpoch = 693593;

std::int64_t DaysBeforeYear(std::int64_t y) {  // y >= 1
  const std::int64_t p = y - 1;
  // Adds the leap days before year y. y=2 gives p=1 and 365. y=1900 gives 693135 + 474 - 18 + 4 =
  // 693595.
  return p * 365 + p / 4 - p / 100 + p / 400;
}

}  // namespace

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return std::nullopt;
  std::int64_t days = DaysBeforeYear(year);
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  days += day - 1;
  // For example, 1900-01-01 gives 693595 + 0 - 693593 = 2.
  return static_cast<TDateTime>(days - kDeltaToEpoch);
}

std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond) {
  const bool endOfDay = hour == 24 && minute == 0 && second == 0 && millisecond == 0;
  if (!endOfDay && (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
                    second > 59 || millisecond < 0 || millisecond > 999))
    return std::nullopt;
  // 12:00 is 43,200,000 ms, which divided by 86,400,000 gives 0.5. The 24:00 case gives exactly
  // 1.0.
  const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<TDateTime>(ms) / kMsPerDay;
}

namespace {
// Whole milliseconds since 0001-01-01 00:00, the representation both decoders share.
std::int64_t ToMilliseconds(TDateTime value) {
  const double days = std::floor(value);
  const double frac = std::fabs(value - days);
  // Negative values keep their time of day as a positive fraction (1899-12-29 18:00 is -1.75).
  double whole = value < 0 ? std::ceil(value) : days;
  std::int64_t ms = static_cast<std::int64_t>(std::llround(
      (value < 0 ? std::fabs(value - whole) : frac) * kMsPerDay));
  std::int64_t d = static_cast<std::int64_t>(whole) + kDeltaToEpoch;
  // Rounding can reach a full day when the fraction is within half a millisecond of 1. It then
  // carries into the next day, and the time reads 00:00:00.000.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    d += 1;
  }
  return d * kMsPerDay + ms;
}
}  // namespace

DateParts DecodeDate(TDateTime value) {
  const std::int64_t total = ToMilliseconds(value);
  std::int64_t days = total / kMsPerDay;  // days since 0001-01-01
  if (days < 0) return {};
  // No year is longer than 366 days, so this first guess never overshoots and the loop only walks
  // forward.
  std::int64_t y = days / 366 + 1;
  while (DaysBeforeYear(y + 1) <= days) ++y;
  days -= DaysBeforeYear(y);
  int m = 1;
  while (days >= DaysInMonth(static_cast<int>(y), m)) {
    days -= DaysInMonth(static_cast<int>(y), m);
    ++m;
  }
  return {static_cast<int>(y), m, static_cast<int>(days) + 1};
}

TimeParts DecodeTime(TDateTime value) {
  std::int64_t ms = ToMilliseconds(value) % kMsPerDay;
  // total is negative only for days before year 1; this step keeps ms in 0..86,399,999.
  if (ms < 0) ms += kMsPerDay;
  TimeParts t;
  t.millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  t.second = static_cast<int>(ms % 60);
  ms /= 60;
  t.minute = static_cast<int>(ms % 60);
  t.hour = static_cast<int>(ms / 60);
  return t;
}

int DayOfTheWeek(TDateTime value) {
  // 1899-12-30 was a Saturday (6).
  const std::int64_t d = static_cast<std::int64_t>(std::floor(value));
  // d=0 gives 5, which becomes 6 (Saturday). d=2 gives 0, which becomes 1 (Monday).
  std::int64_t w = (d + 5) % 7;
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

TDateTime UnixToLocalDateTime(std::int64_t seconds, std::int32_t nanoseconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto date = TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  // tm_sec can be 60 on a leap second, which TryEncodeTime would reject.
  const auto time = TryEncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec,
                                  nanoseconds / 1'000'000);
  // A part that fails to encode counts as 0 rather than failing the whole call.
  return date.value_or(0) + time.value_or(0);
}

TDateTime Now() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  return UnixToLocalDateTime(ns / 1'000'000'000, static_cast<std::int32_t>(ns % 1'000'000'000));
}

}  // namespace lw
