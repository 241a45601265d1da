#pragma once
// A temporary folder for one test: files with set contents and modification times, removed
// again when the object goes.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace lw::test {

class TestDir {
 public:
  TestDir();
  ~TestDir();
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  /// Absolute path of the folder (no trailing "/").
  const std::string& Path() const { return FPath; }
  /// Path + "/" + relative.
  std::string operator/(std::string_view relative) const;

  /// Writes a file (creating parent folders); returns its absolute path.
  std::string WriteFile(std::string_view relative, std::string_view contents = {});
  /// Creates a folder (and its parents); returns its absolute path.
  std::string MakeDir(std::string_view relative);
  /// Sets the modification (and access) time, in seconds since the Unix epoch.
  void SetMTime(std::string_view relative, std::int64_t unixSeconds);
  /// Reads a whole file as bytes.
  std::string ReadFile(std::string_view relative) const;

 private:
  std::string FPath;
};

/// The source tree's root (for checked-in fixtures under tests/fixtures).
std::string SourceDir();

/// Everything written to a temporary stream (std::tmpfile) so far, read from its start.
std::string ReadStream(std::FILE* stream);

}  // namespace lw::test
