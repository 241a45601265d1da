/*
 * Finds the label of the file system a folder lives on. It scans the udev links in
 * /dev/disk/by-label for a block device whose device number equals the folder's st_dev, then
 * decodes the escaped link name. The result is empty when the folder cannot be stat'ed, the
 * directory is missing, or no labelled device matches.
 */
#include "platform/VolumeLabel.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace lw {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// udev writes blanks and other unsafe bytes of a label as "\x20" and so on.
std::string DecodeUdevName(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // An escape needs all four characters "\xHH". For example, "My\x20Disk" becomes "My Disk". A
    // backslash without two valid hex digits is copied as it is.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
      const int hi = HexValue(name[i + 2]);
      const int lo = HexValue(name[i + 3]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
        continue;
      }
    }
    out += name[i];
  }
  return out;
}

}  // namespace

std::string FileSystemLabel(const std::string& folder) {
  static constexpr const char* kByLabel = "/dev/disk/by-label";
  struct stat target {};
  if (::stat(folder.c_str(), &target) != 0) return {};
  DIR* dir = ::opendir(kByLabel);
  if (!dir) return {};
  std::string label;
  // stat follows each link to its device node. The first match wins.
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = std::string(kByLabel) + "/" + entry->d_name;
    struct stat device {};
    if (::stat(path.c_str(), &device) == 0 && S_ISBLK(device.st_mode) &&
        device.st_rdev == target.st_dev) {
      label = DecodeUdevName(entry->d_name);
      break;
    }
  }
  ::closedir(dir);
  return label;
}

}  // namespace lw
