#pragma once
// Local time of many file times in a row. localtime_r takes the C library's time-zone lock
// and converts every time anew; within a UTC day whose offset from UTC does not change, the
// local time is the UTC time moved by that offset, plain arithmetic. LocalTimeCache keeps the
// offset of the days it has met (1,024 of them): a day is trusted only when its first, middle
// and last second give the same offset and the arithmetic gives there exactly what
// localtime_r gives, so days with a change of the offset and zones that count leap seconds
// are converted by localtime_r, time by time. The time zone is the one in force when a day is
// first met (call tzset before).

#include <array>
#include <cstdint>
#include <ctime>

namespace lw {

class LocalTimeCache {
 public:
  /// The local date and time of `t` (tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec as
  /// localtime_r gives them; the other fields are not set); false where localtime_r fails.
  bool Convert(std::time_t t, std::tm& out);

 private:
  struct Day {
    std::int64_t Number = INT64_MIN;
    long Offset = 0;
    bool Plain = true;  ///< convert with localtime_r
  };
  std::array<Day, 1024> FDays{};
};

}  // namespace lw
