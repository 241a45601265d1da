#pragma once
// Local time of many file times in a row. localtime_r takes the C library's time-zone lock
// and converts every time anew; within a UTC day whose offset from UTC does not change, the
// local time is the UTC time moved by that offset, plain arithmetic. LocalTimeCache keeps the
// offset of the days it has met: a day is trusted only when its first, middle
// and last second give the same offset and the arithmetic gives there exactly what
// localtime_r gives, so days with a change of the offset and zones that count leap seconds
// are converted by localtime_r, time by time. The time zone is the one in force when a day is
// first met (call tzset before).
//
// The days from 1900 to 2079 are kept one byte each (64 KiB): the offsets a zone uses are
// few, so a day holds the number of its offset in a short list. File times spread over
// decades (a tree of 200,000 files met 10,000 different days) touch only the part of the
// table that covers their years, a few kilobytes that stay in the processor's cache (eight
// bytes a day missed the cache on most files). Times outside these years go to localtime_r.

#include <cstddef>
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
  /// The offset from UTC in seconds of the day of `seconds` (probed on first meeting), or
  /// kPlain for a day that only localtime_r converts.
  std::int32_t OffsetOf(std::int64_t seconds);
  static constexpr std::int32_t kPlain = INT32_MIN;
  /// The first day kept (1900-01-01, counted from 1970-01-01) and the number of days kept.
  static constexpr std::int64_t kFirstDay = -25567;
  static constexpr std::size_t kDays = 65536;
  /// Per day: 0 not met yet, 1 converted with localtime_r, else 2 + the index of its offset
  /// in FOffsets. Made on first use.
  std::vector<std::uint8_t> FDays;
  std::vector<std::int32_t> FOffsets;
  /// The last time converted: a file's date and time columns ask for the same one in a row.
  std::time_t FLastTime = 0;
  std::tm FLast{};
  bool FHaveLast = false;
};

}  // namespace lw
