/*
 * Implements the size parser, the date-window test, the lower bound of "Innerhalb der letzten" and
 * the tri-state attribute tests. These are the file filters the scan engine applies.
 */
#include "scan/FileFilters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lw {

// Blanks and tabs are trimmed at both ends, and a sign is rejected.
std::optional<std::int64_t> TSizeFilter::ParseSize(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Checked before multiplying: "9223372036854775807" parses, while "9223372036854775808" fails
    // at its last digit.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<TDateTime> TDateFilter::EntryDate(const FileEntry& entry) const {
  const FileTime* t = nullptr;
  switch (Type) {
    case ftCreated:
      // Only the creation date can be missing; modified and accessed dates are always used.
      if (!entry.HasCreated) return std::nullopt;
      t = &entry.Created;
      break;
    case ftModified: t = &entry.Modified; break;
    case ftLastAccess: t = &entry.Accessed; break;
    case ftUnknown: return std::nullopt;
  }
  return UnixToLocalDateTime(t->Seconds, t->Nanoseconds);
}

bool TDateFilter::Matches(const FileEntry& entry) const {
  if (Type == ftUnknown) return true;
  // A window with no bound passes every entry; an entry without the date fails an active one.
  if (!MinUse && !MaxUse) return true;
  const auto date = EntryDate(entry);
  return date && MatchesDate(*date);
}

TDateTime PeriodStart(TDateTime now, int count, PeriodUnit unit) {
  const TDateTime today = std::floor(now);
  switch (unit) {
    // Minutes and hours are fractions of a day: 90 minutes is 90 / 1440 = 0.0625.
    case PeriodUnit::Minutes: return now - count / 1440.0;
    case PeriodUnit::Hours: return now - count / 24.0;
    case PeriodUnit::Days: return today - count;
    case PeriodUnit::Weeks: return today - 7.0 * count;
    case PeriodUnit::Months:
    case PeriodUnit::Years: {
      const DateParts d = DecodeDate(today);
      const long long months = unit == PeriodUnit::Months ? count : 12LL * count;
      // Counts in months since year 0. From 2024-03-31, one month back gives February 2024, and
      // the day is clipped to 29.
      long long index = static_cast<long long>(d.year) * 12 + (d.month - 1) - months;
      int year = static_cast<int>(index / 12);
      int month = static_cast<int>(index % 12) + 1;
      // An index below 12 means a year before 1, so the earliest date is used; a failed encoding
      // falls back to today.
      if (index < 12) year = 1, month = 1;  // before year 1: the earliest date there is
      const int day = std::min(d.day, DaysInMonth(year, month));
      return TryEncodeDate(year, month, day).value_or(today);
    }
  }
  // Reached only for a unit outside the enum.
  return now;
}

bool TAttrFilter::Active() const {
  for (const auto s : States)
    if (s != asIgnore) return true;
  return false;
}

bool TAttrFilter::NeedsDosAttributes() const {
  for (int i = 0; i < Count; ++i)
    if (States[static_cast<std::size_t>(i)] != asIgnore && (Bits[static_cast<std::size_t>(i)] & kDosXattrAttributes))
      return true;
  return false;
}

bool TAttrFilter::Matches(std::uint32_t attr) const {
  for (std::size_t i = 0; i < Count; ++i) {
    switch (States[i]) {
      case asIgnore: break;
      case asSet:
        if ((attr & Bits[i]) == 0) return false;
        break;
      case asNotSet:
        if ((attr & Bits[i]) != 0) return false;
        break;
      // A state other than 0, 1 or 2 rejects every entry.
      default: return false;
    }
  }
  return true;
}

}  // namespace lw
