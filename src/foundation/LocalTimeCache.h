#pragma once
// Local time of many file times in a row. localtime_r takes the C library's time-zone lock
// and converts every time anew; within a UTC day whose offset from UTC does not change, the
// local time is the UTC time moved by that offset, plain arithmetic. LocalTimeCache keeps the
// offset of the days it has met (1,024 of them): a day is trusted only when its first, middle
// and last second give the same offset and the arithmetic gives there exactly what
// localtime_r gives, so days with a change of the offset and zones that count leap seconds
// are converted by localtime_r, time by time. The time zone is the one in force when a day is
// first met (call tzset before).
//
// The days are kept by their number modulo 16,384 (some 45 years, 128 KiB): file times spread
// over decades (a tree of 200,000 files met 10,000 different days) then meet each day's three
// probes once, where a smaller table made every other file a miss.

#include <cstdint>
#include <ctime>
#include <vector>

namespace lw {

/// The civil date of a day counted from 1970-01-01 (proleptic Gregorian calendar).
void CivilDate(std::int64_t day, int& year, int& month, int& dayOfMonth);

class LocalTimeCache {
 public:
  /// The local date and time of `t` (tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec as
  /// localtime_r gives them; the other fields are not set); false where localtime_r fails.
  bool Convert(std::time_t t, std::tm& out);
  /// The local day of `t` (days since 1970-01-01, counted in local time) and the second of
  /// that day, where the day's offset is steady: the same moment as Convert gives, without
  /// the calendar. False where only localtime_r can tell (use Convert then).
  bool Split(std::time_t t, std::int64_t& localDay, std::int32_t& second);

 private:
  /// One day: its number (days since 1970-01-01; far file times never come here) and the
  /// offset from UTC in seconds, kPlain for a day converted with localtime_r.
  struct Day {
    std::int32_t Number = INT32_MIN;
    std::int32_t Offset = 0;
  };
  static constexpr std::int32_t kPlain = INT32_MIN;
  /// The day of `seconds` (within the limits), its offset probed on first meeting.
  const Day& DayOf(std::int64_t seconds);
  static constexpr std::size_t kDays = 16384;
  std::vector<Day> FDays;  ///< kDays entries, made on first use
  /// The last time converted: a file's date and time columns ask for the same one in a row.
  std::time_t FLastTime = 0;
  std::tm FLast{};
  bool FHaveLast = false;
};

}  // namespace lw
