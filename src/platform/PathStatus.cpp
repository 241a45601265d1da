/*
 * Each question is answered by one lstat or stat call (plus access for the executable test), with
 * an empty path counting as absent; AbsoluteFilePath puts the current folder in front of a
 * relative path.
 */
#include "platform/PathStatus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace lw {

bool PathExists(const std::string& path) {
  struct stat st {};
  // lstat looks at a symbolic link itself, so a link whose target is missing still counts.
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsExecutableFile(const std::string& path) {
  return IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsWriteProtected(const std::string& path) {
  struct stat st {};
  // Only the owner's write bit is read; group and other bits, and whether this process may write,
  // are not checked.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

std::string AbsoluteFilePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  // getcwd with no buffer allocates one as long as the folder's name needs.
  const std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
  std::string folder = current ? current.get() : "";
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + path;
}

}  // namespace lw
