#include "foundation/LocalTimeCache.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <string>

namespace lw {
namespace {

/// Sets TZ for the life of the object.
class Zone {
 public:
  explicit Zone(const char* zone) {
    if (const char* old = std::getenv("TZ")) FOld = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~Zone() {
    setenv("TZ", FOld.c_str(), 1);
    tzset();
  }

 private:
  std::string FOld;
};

// The cache must give what localtime_r gives for every second, in zones with summer time, with
// offsets of half and three quarters of an hour, with a change by half an hour, with a skipped
// day, and in a zone that counts leap seconds.
TEST(LocalTimeCache, GivesWhatLocaltimeGivesInEveryKindOfZone) {
  const char* zones[] = {"UTC", "Europe/Berlin", "America/St_Johns", "Asia/Kathmandu", "Australia/Lord_Howe",
                         "Pacific/Apia", "right/Europe/Berlin", "<+0530>-5:30"};
  for (const char* name : zones) {
    const Zone zone(name);
    LocalTimeCache cache;
    int unsteady = 0;
    // 1969 to 2040 in uneven steps, so the probes fall on every hour and minute of the day,
    // around each change of the offset too; then the same days again (from the cache). Then
    // the years around the first and the last day the cache keeps (1900, 2079): times beyond
    // go to localtime_r.
    const struct {
      std::int64_t from, to;
      bool kept;
    } ranges[] = {{-86400LL * 400, 2200000000LL, true},
                  {-2300000000LL, -2100000000LL, false},
                  {3400000000LL, 3500000000LL, false}};
    for (int pass = 0; pass < 2; ++pass) {
      for (const auto& range : ranges) {
        for (std::int64_t t = range.from; t < range.to; t += 7919 * 13 + pass) {
          const auto tt = static_cast<std::time_t>(t);
          std::tm expected{}, got{};
          ASSERT_NE(localtime_r(&tt, &expected), nullptr);
          ASSERT_TRUE(cache.Convert(tt, got));
          ASSERT_TRUE(expected.tm_year == got.tm_year && expected.tm_mon == got.tm_mon &&
                      expected.tm_mday == got.tm_mday && expected.tm_hour == got.tm_hour &&
                      expected.tm_min == got.tm_min && expected.tm_sec == got.tm_sec)
              << name << " at " << t;
          // Where the day is steady, its split gives the same day and second of the day.
          std::int64_t day = 0;
          std::int32_t second = -1;
          if (cache.Split(tt, day, second)) {
            std::tm fromDay{};
            const auto midnight = static_cast<std::time_t>(day * 86400);
            ASSERT_NE(gmtime_r(&midnight, &fromDay), nullptr);
            ASSERT_TRUE(fromDay.tm_year == expected.tm_year && fromDay.tm_mon == expected.tm_mon &&
                        fromDay.tm_mday == expected.tm_mday &&
                        second == expected.tm_hour * 3600 + expected.tm_min * 60 + expected.tm_sec)
                << name << " at " << t;
          } else if (range.kept) {
            ++unsteady;
          }
        }
      }
    }
    // Only days with a change of the offset (and every day where leap seconds count) are left
    // to localtime_r.
    if (std::string(name) == "UTC" || std::string(name) == "<+0530>-5:30") {
      EXPECT_EQ(unsteady, 0) << name;
    }
    // The seconds around Berlin's changes of 2021 (28 March 01:00 UTC, 31 October 01:00 UTC).
    for (const std::int64_t change : {1616893200LL, 1635642000LL})
      for (std::int64_t t = change - 3; t <= change + 3; ++t) {
        const auto tt = static_cast<std::time_t>(t);
        std::tm expected{}, got{};
        ASSERT_NE(localtime_r(&tt, &expected), nullptr);
        ASSERT_TRUE(cache.Convert(tt, got));
        EXPECT_EQ(got.tm_hour * 3600 + got.tm_min * 60 + got.tm_sec,
                  expected.tm_hour * 3600 + expected.tm_min * 60 + expected.tm_sec)
            << name << " at " << t;
      }
  }
}

}  // namespace
}  // namespace lw
