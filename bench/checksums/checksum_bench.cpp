// Reads every regular file below a folder once and prints its MD5, SHA-1 and CRC-32, as the
// three checksum columns of a listing compute them.
//   checksum_bench TREE [OUT]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>

#include "columns/Checksums.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: checksum_bench TREE [OUT]\n");
    return 2;
  }
  std::FILE* out = argc > 2 ? std::fopen(argv[2], "w") : stdout;
  if (!out) return 2;
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(argv[1]))
    if (e.is_regular_file()) files.push_back(e.path().string());

  lw::FileChecksummer sums;
  lw::ChecksumResult r;
  int failed = 0;
  for (const std::string& f : files) {
    if (!sums.Compute(AT_FDCWD, f.c_str(), lw::ckMD5 | lw::ckSHA1 | lw::ckCRC32, r)) {
      ++failed;
      continue;
    }
    std::fprintf(out, "%s %s %s  %s\n", r.MD5.c_str(), r.SHA1.c_str(), r.CRC32.c_str(), f.c_str());
  }
  if (out != stdout) std::fclose(out);
  return failed ? 1 : 0;
}
