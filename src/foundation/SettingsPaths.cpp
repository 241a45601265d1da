/*
 * Works out the settings, cache and registry-key locations from the environment and the password
 * database, turns registry key paths into single file names, and creates chains of folders.
 * SettingsFileName, RegistryFolder and RegistryKeyPath all build on SettingsFolderFor, so they
 * share one base folder.
 */
#include "foundation/SettingsPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "foundation/NaturalCompare.h"
#include "foundation/TextEncoding.h"

namespace lw {
namespace {

// Longest escaped name kept before the checksum suffix, so a shortened file name is at most 213
// bytes including ".ini".
constexpr std::size_t kMaxKeyNameBytes = 200;

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// An empty HOME counts as unset. The password-database home of the real user comes next, and
// "/tmp" when even that gives nothing.
std::string HomeFolder(const char* home) {
  if (home && *home) return home;
  std::string buffer(16384, '\0');
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir)
    return found->pw_dir;
  return "/tmp";
}

// FNV-1a, enough to tell shortened key names apart.
std::uint32_t Checksum(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

// Only these bytes stay as they are. "%" is not among them, so every "%" in a name starts an
// escape, and bytes from 0x80 up pass so UTF-8 stays readable.
bool IsPlainNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == ' ' || c == '.' || c >= 0x80;
}

}  // namespace

std::string CacheHome() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  return WithSlash(HomeFolder(std::getenv("HOME"))) + ".cache";
}

std::string SettingsFolderFor(const char* xdgConfigHome, const char* home) {
  std::string base;
  if (xdgConfigHome && xdgConfigHome[0] == '/')
    base = xdgConfigHome;
  else
    base = WithSlash(HomeFolder(home)) + ".config";
  return WithSlash(base) + "Veltrum/Listwright/";
}

std::string SettingsFolder() {
  return SettingsFolderFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string SettingsFileName() { return SettingsFolder() + "Settings.ini"; }

std::string RegistryFolder() { return SettingsFolder() + "Registry/"; }

std::string RegistryKeyFileName(std::string_view keyPath) {
  // Registry keys ignore letter case and surrounding separators.
  while (!keyPath.empty() && keyPath.front() == '\\') keyPath.remove_prefix(1);
  while (!keyPath.empty() && keyPath.back() == '\\') keyPath.remove_suffix(1);
  // For example, "\ab\c\" is trimmed to "ab\c" and, with its backslash escaped, becomes
  // "ab%5Cc.ini".
  const std::string folded = FoldCase(SanitizeUtf8(keyPath));
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const auto c = static_cast<unsigned char>(folded[i]);
    // A leading "." would hide the file or, as "..", name the parent folder.
    if (IsPlainNameByte(c) && !(c == '.' && name.empty())) {
      name += static_cast<char>(c);
    } else {
      name += '%';
      name += kHex[c >> 4];
      name += kHex[c & 15];
    }
  }
  // A path of separators only gets "%", which no escape produces.
  if (name.empty()) name = "%";
  if (name.size() > kMaxKeyNameBytes) {
    std::size_t cut = kMaxKeyNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string sum(8, '0');
    // The whole folded path's checksum tells apart long paths whose kept prefixes are equal.
    std::uint32_t h = Checksum(folded);
    for (int k = 7; k >= 0; --k, h >>= 4) sum[static_cast<std::size_t>(k)] = kDigits[h & 15];
    name = name.substr(0, cut) + "~" + sum;
  }
  return name + ".ini";
}

std::string RegistryKeyPath(std::string_view keyPath) {
  return RegistryFolder() + RegistryKeyFileName(keyPath);
}

FileResult MakeFolders(const std::string& folder) {
  if (folder.empty()) return FileResult::FromErrno(ENOENT, "mkdir", folder);
  std::string path;
  std::size_t pos = 0;
  while (pos <= folder.size()) {
    const auto slash = folder.find('/', pos);
    const std::size_t end = slash == std::string::npos ? folder.size() : slash;
    path = folder.substr(0, end);
    pos = end + 1;
    if (path.empty()) continue;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return FileResult::FromErrno(ENOTDIR, "mkdir", path);
      continue;
    }
    // EEXIST counts as success, since the folder may appear between the stat and this call.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
      return FileResult::FromErrno(errno, "mkdir", path);
  }
  return FileResult::Success();
}

}  // namespace lw
