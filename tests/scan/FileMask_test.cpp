#include "scan/FileMask.h"

#include <gtest/gtest.h>

#include "scan/FileFilters.h"

namespace lw {
namespace {

struct MaskCase {
  const char* include;
  const char* exclude;
  std::string name;
  bool listed;
};

bool Listed(const MaskCase& c) {
  const auto inc = FileMaskList::Include(c.include);
  const auto exc = FileMaskList::Exclude(c.exclude);
  return inc.Matches(c.name) && (exc.Empty() || !exc.Matches(c.name));
}

TEST(FileMask, IncludeAndExcludeRules) {
  const MaskCase cases[] = {
      // "*.*" lists names without extension too; "*." only those.
      {"*.*", "", "README", true},
      {"*.*", "", "a.txt", true},
      {"*.", "", "README", true},
      {"*.", "", "a.txt", false},
      {"", "", "anything.bin", true},  // an empty include list means all files
      // A blank after ";" belongs to the next mask.
      {"*.txt; *.doc", "", "a.txt", true},
      {"*.txt; *.doc", "", "a.doc", false},
      {"*.txt; *.doc", "", " x.doc", true},
      {"*.txt;", "", "a.doc", false},  // an empty piece matches nothing
      // "?" is exactly one character, never none.
      {"a?.txt", "", "a.txt", false},
      {"a?.txt", "", "ab.txt", true},
      {"a?.txt", "", "abc.txt", false},
      {"?", "", "x", false},  // "x" is matched as "x."
      {"??", "", "x", true},
      // Letter case is ignored, also beyond ASCII.
      {"*.TXT", "", "notes.txt", true},
      {"*ä*", "", "ÄRGER.doc", true},
      {"straße*", "", "STRAßE.pdf", true},
      {"*.ЖУРНАЛ", "", "x.журнал", true},
      // "*" in the middle, several stars, backtracking.
      {"*sonne*.doc", "", "Die Sonne scheint.DOC", true},
      {"*sonne*.doc", "", "Mond.doc", false},
      {"a*b*c.txt", "", "aXbYbZc.txt", true},
      {"a*b*c.txt", "", "aXbYcZ.txt", false},
      {"a*b*c", "", "aXbYbZc", false},  // matched as "aXbYbZc."
      {"*.tar.gz", "", "x.tar.gz", true},
      {"*.gz", "", "x.tar.gz", true},
      {"*.txt", "", ".txt", true},
      // Exclude: "*" and "*.*" are ignored, other masks exclude.
      {"*.*", "*.*", "a.txt", true},
      {"*.*", "*", "a.txt", true},
      {"*.*", "*.*;*.tmp", "a.tmp", false},
      {"*.*", "*.*;*.tmp", "a.txt", true},
      {"*.*", "*.TMP", "b.tmp", false},
      {"*.*", "*.", "noext", false},
      // Bytes that are not UTF-8 are characters of their own.
      {"?.bin", "", std::string("\xff.bin"), true},
      {"*\xff*", "", std::string("a\xff" "b"), true},
      {"*.txt", "", std::string("\xc3.txt"), true},
      {"*line*", "", "a\nline", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Listed(c), c.listed) << "include '" << c.include << "' exclude '" << c.exclude
                                   << "' name '" << c.name << "'";
}

TEST(FileMask, WildcardCoreEdgeCases) {
  EXPECT_FALSE(WildcardMatch(U"", U"x"));
  EXPECT_TRUE(WildcardMatch(U"*", U"x"));
  EXPECT_TRUE(WildcardMatch(U"***", U"x"));
  EXPECT_FALSE(WildcardMatch(U"x?", U"x"));
  // Long names with many stars stay fast (no exponential backtracking).
  const std::u32string name(5000, U'a');
  EXPECT_FALSE(WildcardMatch(U"*a*a*a*a*a*a*a*a*b", name));
}

TEST(FileFilters, SizeIsStrictOnBothSides) {
  TSizeFilter f{true, 100, true, 100};
  EXPECT_FALSE(f.Matches(100));  // min 100 and max 100: nothing passes
  f = {true, 100, true, 200};
  EXPECT_FALSE(f.Matches(100));
  EXPECT_TRUE(f.Matches(101));
  EXPECT_TRUE(f.Matches(199));
  EXPECT_FALSE(f.Matches(200));
  f = {false, 0, true, 1};
  EXPECT_TRUE(f.Matches(0));
}

TEST(FileFilters, ParseSize) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"0", 0},
      {"1536", 1536},
      {" 42 ", 42},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"1.5", std::nullopt},
      {"12a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TSizeFilter::ParseSize(c.text), c.value) << c.text;
  EXPECT_EQ(TSizeFilter::SizeOrZero("x"), 0);
}

TEST(FileFilters, PeriodStart) {
  const TDateTime now = *TryEncodeDate(2024, 3, 31) + *TryEncodeTime(15, 30, 0);
  const TDateTime today = *TryEncodeDate(2024, 3, 31);
  struct Case {
    int count;
    PeriodUnit unit;
    TDateTime expected;
  } cases[] = {
      {30, PeriodUnit::Minutes, now - 30.0 / 1440},
      {2, PeriodUnit::Hours, now - 2.0 / 24},
      {2, PeriodUnit::Days, today - 2},  // 00:00 two days before today
      {1, PeriodUnit::Weeks, today - 7},
      {1, PeriodUnit::Months, *TryEncodeDate(2024, 2, 29)},  // day clipped, leap year
      {13, PeriodUnit::Months, *TryEncodeDate(2023, 2, 28)},
      {3, PeriodUnit::Months, *TryEncodeDate(2023, 12, 31)},
      {1, PeriodUnit::Years, *TryEncodeDate(2023, 3, 31)},
      {0, PeriodUnit::Days, today},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(PeriodStart(now, c.count, c.unit), c.expected, 1e-9)
        << c.count << " unit " << static_cast<int>(c.unit);
}

TEST(FileFilters, AttributeStates) {
  TAttrFilter f;
  EXPECT_TRUE(f.Matches(0));
  EXPECT_FALSE(f.Active());
  f.States[TAttrFilter::Hidden] = asSet;
  f.States[TAttrFilter::ReadOnly] = asNotSet;
  EXPECT_TRUE(f.Matches(faHidden));
  EXPECT_FALSE(f.Matches(faHidden | faReadOnly));
  EXPECT_FALSE(f.Matches(0));
  EXPECT_FALSE(f.NeedsDosAttributes());
  f.States[TAttrFilter::Archive] = asSet;
  EXPECT_TRUE(f.NeedsDosAttributes());
  // A state outside 0..2 rejects every entry.
  TAttrFilter bad;
  bad.States[TAttrFilter::Offline] = 3;
  EXPECT_FALSE(bad.Matches(0));
  EXPECT_FALSE(bad.Matches(faOffline));
}

TEST(FileFilters, DateWindowIsInclusiveInLocalTime) {
  // 2024-06-01 12:00:00 in Berlin (summer time) is 10:00:00 UTC.
  FileEntry e;
  e.Modified = {1717236000, 0};
  const TDateTime local = *TryEncodeDate(2024, 6, 1) + *TryEncodeTime(12, 0, 0);
  TDateFilter f{ftModified, true, local, true, local};
  EXPECT_TRUE(f.Matches(e));
  f.Min = local + 1.0 / 86400;
  EXPECT_FALSE(f.Matches(e));
  // A creation date the file system does not keep fails an active window.
  TDateFilter created{ftCreated, true, 0, false, 0};
  e.HasCreated = false;
  EXPECT_FALSE(created.Matches(e));
  e.HasCreated = true;
  e.Created = e.Modified;
  EXPECT_TRUE(created.Matches(e));
}

}  // namespace
}  // namespace lw
