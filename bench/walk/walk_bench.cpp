// Walk benchmark: lists every file of a tree with name, size, modification date and time
// through the scan engine, in the same line form as a minimal C walker ("path;size;date time"),
// so the two can be timed side by side by run.sh.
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: walk_bench TREE [OUT]\n");
    return 2;
  }
  const int fd = argc > 2 ? ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644) : ::open("/dev/null", O_WRONLY);
  if (fd < 0) return 2;
  tzset();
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
      p += std::snprintf(p, 24, "%lld", static_cast<long long>(size));
      *p++ = ';';
      std::tm tm;
      const std::time_t t = static_cast<std::time_t>(e.Modified.Seconds);
      localtime_r(&t, &tm);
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
