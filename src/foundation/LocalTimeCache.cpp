/*
 * Converts time_t values to local broken-down time by caching one UTC offset per day over a fixed
 * range of days. A day counts as steady when localtime_r gives the same offset at three moments of
 * it and a plain UTC breakdown shifted by that offset reproduces its results. Each day holds a
 * one-byte code: 0 means not yet examined, 1 means use localtime_r, and 2 or more indexes a shared
 * table of distinct offsets. Convert also remembers its last result, and Split yields a local day
 * number and second of the day for days that have a cached offset.
 */
#include "foundation/LocalTimeCache.h"

#include <algorithm>

namespace lw {
namespace {

constexpr std::int64_t kDay = 86400;
// Far beyond every file time; outside, localtime_r decides alone.
constexpr std::int64_t kLimit = std::int64_t{1} << 40;

// Rounds toward negative infinity, so FloorDiv(-1, 86400) is -1 rather than 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

/// The UTC breakdown of `s` seconds since 1970.
void Breakdown(std::int64_t s, std::tm& out) {
  const std::int64_t days = FloorDiv(s, kDay);
  // Because of the floor, secs is always in 0..86399, even for times before 1970.
  const std::int64_t secs = s - days * kDay;
  int year = 0, month = 0, day = 0;
  CivilDate(days, year, month, day);
  out.tm_year = year - 1900;
  out.tm_mon = month - 1;
  out.tm_mday = day;
  out.tm_hour = static_cast<int>(secs / 3600);
  out.tm_min = static_cast<int>(secs / 60 % 60);
  out.tm_sec = static_cast<int>(secs % 60);
}

bool SameMoment(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
         a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

}  // namespace

void CivilDate(std::int64_t day, int& year, int& month, int& dayOfMonth) {
  // Shifts day 0 so that years start in March, which puts the leap day last, and splits the count
  // into 146097-day eras of 400 years. Traced for day 0: z=719468, era=4, doe=135080, yoe=369,
  // doy=306, mp=10, d=1, m=1, y=1970, giving 1970-01-01.
  const std::int64_t z = day + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
  year = static_cast<int>(y);
  month = static_cast<int>(m);
  dayOfMonth = static_cast<int>(d);
}

std::int32_t LocalTimeCache::OffsetOf(std::int64_t seconds) {
  const std::int64_t number = FloorDiv(seconds, kDay);
  // The unsigned cast makes days before kFirstDay wrap to huge values, so one comparison rejects
  // both ends of the range.
  const auto index = static_cast<std::uint64_t>(number - kFirstDay);
  if (index >= kDays) return kPlain;
  // The table is allocated on first use.
  if (FDays.empty()) FDays.resize(kDays);
  std::uint8_t& code = FDays[index];
  if (code == 0) {
    // Marked plain before probing, so a failing probe leaves the day on localtime_r.
    code = 1;
    bool steady = true;
    long offset = 0;
    // The three probes are the start of the day, midday and the day's last second. The offset
    // taken at the start must hold at the other two probes as well.
    for (const std::int64_t probe : {number * kDay, number * kDay + kDay / 2, number * kDay + kDay - 1}) {
      const auto pt = static_cast<std::time_t>(probe);
      std::tm local{}, computed{};
      if (localtime_r(&pt, &local) == nullptr) {
        steady = false;
        break;
      }
      if (probe == number * kDay) offset = local.tm_gmtoff;
      Breakdown(probe + offset, computed);
      if (local.tm_gmtoff != offset || !SameMoment(local, computed)) {
        steady = false;
        break;
      }
    }
    // An offset beyond a day is no offset of a time zone: such a day goes by localtime_r.
    if (steady && offset > -kDay && offset < kDay) {
      const auto found = std::find(FOffsets.begin(), FOffsets.end(), static_cast<std::int32_t>(offset));
      if (found != FOffsets.end()) code = static_cast<std::uint8_t>(2 + (found - FOffsets.begin()));
      else if (FOffsets.size() < 254) {
        FOffsets.push_back(static_cast<std::int32_t>(offset));
        code = static_cast<std::uint8_t>(1 + FOffsets.size());
      }
    }
  }
  return code == 1 ? kPlain : FOffsets[code - 2u];
}

bool LocalTimeCache::Convert(std::time_t t, std::tm& out) {
  const auto seconds = static_cast<std::int64_t>(t);
  // Times beyond ±2^40 seconds bypass the cache entirely.
  if (seconds <= -kLimit || seconds >= kLimit) return localtime_r(&t, &out) != nullptr;
  // Repeating the same time returns the remembered result. Only results computed from a cached
  // offset are remembered.
  if (FHaveLast && t == FLastTime) {
    out = FLast;
    return true;
  }
  const std::int32_t offset = OffsetOf(seconds);
  if (offset == kPlain) return localtime_r(&t, &out) != nullptr;
  Breakdown(seconds + offset, out);
  FLastTime = t;
  FLast = out;
  FHaveLast = true;
  return true;
}

// Returns false when the time is out of range or its day has no cached offset; the outputs are
// then left untouched. For example, with offset 3600 and t = 82800, local is 86400, so localDay is
// 1 and second is 0.
bool LocalTimeCache::Split(std::time_t t, std::int64_t& localDay, std::int32_t& second) {
  const auto seconds = static_cast<std::int64_t>(t);
  if (seconds <= -kLimit || seconds >= kLimit) return false;
  const std::int32_t offset = OffsetOf(seconds);
  if (offset == kPlain) return false;
  const std::int64_t local = seconds + offset;
  localDay = FloorDiv(local, kDay);
  second = static_cast<std::int32_t>(local - localDay * kDay);
  return true;
}

}  // namespace lw
