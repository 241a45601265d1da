// Walk benchmark: lists every file of a tree with name, size, modification date and time
// through the scan engine, in the same line form as a minimal C walker ("path;size;date time"),
// so the two can be timed side by side by run.sh. The lines are formatted the way the walker
// formats them (digits by hand, the date by arithmetic where the zone is UTC), so that what is
// timed beside the walker is the engine rather than printf and localtime_r.
//
//   walk_bench TREE [OUT]      (OUT defaults to /dev/null)

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "scan/FindFile.h"

namespace {

class Output {
 public:
  explicit Output(int fd) : FFd(fd) { FBuf.reserve(kSize + 8192); }
  ~Output() { Flush(); }
  void Append(const char* p, std::size_t n) {
    FBuf.append(p, n);
    if (FBuf.size() >= kSize) Flush();
  }
  void Flush() {
    std::size_t off = 0;
    while (off < FBuf.size()) {
      const ssize_t w = ::write(FFd, FBuf.data() + off, FBuf.size() - off);
      if (w <= 0) break;
      off += static_cast<std::size_t>(w);
    }
    FBuf.clear();
  }

 private:
  static constexpr std::size_t kSize = 1 << 20;
  int FFd;
  std::string FBuf;
};

char* Put2(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}

char* PutNumber(char* p, std::int64_t v) {
  if (v < 0) {
    *p++ = '-';
    v = -v;
  }
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) *p++ = digits[--n];
  return p;
}

// The calendar date of a day number counted from 1970-01-01 (proleptic Gregorian).
void CivilDate(std::int64_t days, int& year, int& month, int& day) {
  days += 719468;  // from 0000-03-01
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned m = (5 * dayOfYear + 2) / 153;  // March = 0
  day = static_cast<int>(dayOfYear - (153 * m + 2) / 5 + 1);
  month = static_cast<int>(m < 10 ? m + 3 : m - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0));
}

// The local time of a moment as the C walker takes it: its own arithmetic where the zone is
// UTC without daylight saving, localtime_r otherwise.
void LocalTime(std::int64_t seconds, bool utc, std::tm& tm) {
  if (!utc) {
    const auto t = static_cast<std::time_t>(seconds);
    localtime_r(&t, &tm);
    return;
  }
  const std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  const std::int64_t rest = seconds - days * 86400;
  int year, month, day;
  CivilDate(days, year, month, day);
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = static_cast<int>(rest / 3600);
  tm.tm_min = static_cast<int>(rest / 60 % 60);
  tm.tm_sec = static_cast<int>(rest % 60);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: walk_bench TREE [OUT]\n");
    return 2;
  }
  const int fd = argc > 2 ? ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644) : ::open("/dev/null", O_WRONLY);
  if (fd < 0) return 2;
  tzset();
  const bool utc = timezone == 0 && daylight == 0;
  std::uint64_t files = 0;
  const auto start = std::chrono::steady_clock::now();
  {
    Output out(fd);
    lw::TFindFile ff;
    ff.Locations.Add(argv[1], -1);
    ff.OnFound = [&](lw::TFindFile&, const std::string& folder, lw::FileEntry& e, std::int64_t size) {
      ++files;
      char line[96];
      char* p = line;
      *p++ = ';';
      p = PutNumber(p, size);
      *p++ = ';';
      std::tm tm;
      LocalTime(e.Modified.Seconds, utc, tm);
      const int year = tm.tm_year + 1900;
      p = Put2(p, year / 100);
      p = Put2(p, year % 100);
      *p++ = '-';
      p = Put2(p, tm.tm_mon + 1);
      *p++ = '-';
      p = Put2(p, tm.tm_mday);
      *p++ = ' ';
      p = Put2(p, tm.tm_hour);
      *p++ = ':';
      p = Put2(p, tm.tm_min);
      *p++ = ':';
      p = Put2(p, tm.tm_sec);
      *p++ = '\n';
      out.Append(folder.data(), folder.size());
      out.Append("/", 1);
      out.Append(e.Name.data(), e.Name.size());
      out.Append(line, static_cast<std::size_t>(p - line));
    };
    ff.Execute();
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "walk_bench: %llu files in %.3f s\n", static_cast<unsigned long long>(files), secs);
  ::close(fd);
  return 0;
}
