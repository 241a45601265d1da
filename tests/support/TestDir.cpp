/*
 * Gives each test its own folder made by mkdtemp under the system temp directory and builds every
 * other path by joining a relative part onto it. The writers create missing parent folders first.
 * The destructor restores owner rights on subfolders, then removes the whole tree and ignores
 * errors.
 */
#include "support/TestDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace lw::test {

TestDir::TestDir() {
  // mkdtemp fills in the six X's in place, so the template must be a writable buffer, which
  // string::data() gives since C++17.
  std::string tmpl = (fs::temp_directory_path() / "lwtest-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  FPath = tmpl;
}

TestDir::~TestDir() {
  std::error_code ec;
  // Restore permissions that tests took away, so that everything can be removed.
  for (auto it = fs::recursive_directory_iterator(FPath, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // A symlink to a folder is skipped, so rights on its target outside the tree stay unchanged.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The iterator never yields the root itself, so the root's rights are restored here.
  chmod(FPath.c_str(), 0700);
  fs::remove_all(FPath, ec);
}

std::string TestDir::operator/(std::string_view relative) const {
  return FPath + "/" + std::string(relative);
}

std::string TestDir::WriteFile(std::string_view relative, std::string_view contents) {
  const fs::path p = *this / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
  return p.string();
}

std::string TestDir::MakeDir(std::string_view relative) {
  const fs::path p = *this / relative;
  fs::create_directories(p);
  return p.string();
}

void TestDir::SetMTime(std::string_view relative, std::int64_t unixSeconds) {
  const std::string p = *this / relative;
  struct timespec times[2];
  // Access and modification time get the same whole second; AT_SYMLINK_NOFOLLOW changes a link
  // itself, not its target.
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unixSeconds);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw std::runtime_error("cannot set time of " + p);
}

std::string TestDir::ReadFile(std::string_view relative) const {
  // Absolute paths are read as given, so fixtures under SourceDir work too; a file that cannot be
  // opened reads as an empty string.
  const std::string p = relative.starts_with('/') ? std::string(relative) : *this / relative;
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string SourceDir() {
  const char* dir = std::getenv("LW_SOURCE_DIR");
  return dir ? dir : ".";
}

std::string ReadStream(std::FILE* stream) {
  // Flushing before rewinding makes buffered writes visible to the reads; afterwards the position
  // is at the end, so later writes append.
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, stream)) > 0) text.append(buf, n);
  return text;
}

}  // namespace lw::test
