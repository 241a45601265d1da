#pragma once
// Where the program keeps its settings: $XDG_CONFIG_HOME/Veltrum/Listwright/ (by default
// ~/.config/Veltrum/Listwright/), the program settings file Settings.ini in it, and the
// folder "Registry" that keeps the keys of the registry-style INI back end, one INI file per
// key path.

#include <string>
#include <string_view>

#include "foundation/AtomicFile.h"

namespace lw {

/// The settings folder for the given environment values (nullptr or empty: unset). A relative
/// XDG_CONFIG_HOME is ignored, as the XDG rules say. Ends with "/".
std::string SettingsFolderFor(const char* xdgConfigHome, const char* home);
/// The settings folder of this process (environment, else the user's home from the password
/// database). Ends with "/".
std::string SettingsFolder();
/// The user's cache folder: $XDG_CACHE_HOME when absolute, else ~/.cache. No "/" at the end.
std::string CacheHome();
/// SettingsFolder() + "Settings.ini".
std::string SettingsFileName();
/// SettingsFolder() + "Registry/".
std::string RegistryFolder();

/// The file name (no folder) that keeps a registry key path such as
/// "Software\Veltrum\Listwright\Window": letter case folded, backslashes and every character
/// that could leave the folder or confuse a shell ("/", "..", NUL, controls, ...) encoded as
/// %XX, overlong paths shortened with a checksum. Always a plain name ending in ".ini".
std::string RegistryKeyFileName(std::string_view keyPath);
/// RegistryFolder() + RegistryKeyFileName(keyPath).
std::string RegistryKeyPath(std::string_view keyPath);

/// Creates a folder and its missing parents (mode 0700 for new ones).
FileResult MakeFolders(const std::string& folder);

}  // namespace lw
