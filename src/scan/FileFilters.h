#pragma once
// The file tests of a search besides the name masks: size window, date window, attribute
// states. Each is a small value with a predicate; the scan engine builds them once per run
// and asks the cheapest first.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/DateTime.h"
#include "platform/DirEnum.h"

namespace lw {

/// Which file date a date window tests.
enum TFileDateType { ftUnknown, ftCreated, ftModified, ftLastAccess };

/// Size window with strict bounds: size > Min (when MinUse) and size < Max (when MaxUse).
struct TSizeFilter {
  bool MinUse = false;
  std::int64_t Min = 0;
  bool MaxUse = false;
  std::int64_t Max = 0;

  bool Active() const { return MinUse || MaxUse; }
  bool Matches(std::int64_t size) const {
    if (MinUse && !(size > Min)) return false;
    if (MaxUse && !(size < Max)) return false;
    return true;
  }
  /// A typed byte count: digits only (surrounding blanks allowed), fitting a signed 64-bit
  /// integer; nothing otherwise.
  static std::optional<std::int64_t> ParseSize(std::string_view text);
  /// ParseSize, with 0 for an empty or invalid text (how a search reads the size fields).
  static std::int64_t SizeOrZero(std::string_view text) { return ParseSize(text).value_or(0); }
};

/// Date window with inclusive bounds on the chosen file date in local time.
struct TDateFilter {
  TFileDateType Type = ftUnknown;
  bool MinUse = false;
  TDateTime Min = 0;
  bool MaxUse = false;
  TDateTime Max = 0;

  bool Active() const { return Type != ftUnknown && (MinUse || MaxUse); }
  /// The tested date of an entry, in local time; nothing when the entry has no such date (a
  /// creation date where the file system keeps none). Such an entry fails an active window.
  std::optional<TDateTime> EntryDate(const FileEntry& entry) const;
  bool Matches(const FileEntry& entry) const;
  bool MatchesDate(TDateTime localDate) const {
    if (MinUse && !(localDate >= Min)) return false;
    if (MaxUse && !(localDate <= Max)) return false;
    return true;
  }
};

/// Units of "Innerhalb der letzten": "Minuten", "Stunden", "Tage", "Wochen", "Monate",
/// "Jahre" (their index in the unit choice).
enum class PeriodUnit { Minutes = 0, Hours = 1, Days = 2, Weeks = 3, Months = 4, Years = 5 };

/// The lower bound of "within the last `count` units" seen from `now` (local time): minutes
/// and hours back from now; days and weeks back from today 00:00; months and years as
/// calendar months back from today 00:00, the day clipped to the month's length.
TDateTime PeriodStart(TDateTime now, int count, PeriodUnit unit);

/// A tri-state attribute choice: 0 no test, 1 must be set, 2 must not be set.
enum TAttrState : std::uint8_t { asIgnore = 0, asSet = 1, asNotSet = 2 };

/// The ten attribute tests, in the order the engine applies them.
struct TAttrFilter {
  enum Index { Archive, ReadOnly, Hidden, System, Compressed, Encrypted, Offline, Temporary,
               SparseFile, ReparsePoint, Count };
  /// The FileAttr bit of each index.
  static constexpr std::array<std::uint32_t, Count> Bits = {
      faArchive, faReadOnly, faHidden, faSystem, faCompressed, faEncrypted, faOffline,
      faTemporary, faSparseFile, faReparsePoint};

  std::array<std::uint8_t, Count> States{};

  bool Active() const;
  /// A test of an attribute that only extended attributes can tell.
  bool NeedsDosAttributes() const;
  /// Every state 1 has its bit, every state 2 lacks it; a state other than 0, 1, 2 rejects.
  bool Matches(std::uint32_t attr) const;
};

}  // namespace lw
