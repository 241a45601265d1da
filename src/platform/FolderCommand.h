#pragma once
// The file manager's folder command: a freedesktop desktop entry for folders (offered in the
// "Open with" menus) and a KDE service menu, both in the user's data folder, whose command
// starts the program with the clicked folder. Installing needs no elevation; removing deletes
// exactly the files installing wrote.

#include <string>
#include <vector>

namespace lw {

struct FolderCommandFiles {
  std::string DesktopEntry;  ///< $XDG_DATA_HOME/applications/<name>-folder.desktop
  std::string ServiceMenu;   ///< $XDG_DATA_HOME/kio/servicemenus/<name>-folder.desktop
};

/// Where the command's files live for the given key name (characters other than letters,
/// digits, "-" and "_" are replaced, so the name never leaves those folders).
FolderCommandFiles FolderCommandPaths(const std::string& uniqueName);

/// Writes both files. Command is the argument vector; the word "%f" in it stands for the
/// clicked folder (it may be part of an argument, as in "Dir=%f"). Returns an empty text on
/// success, else a German error message.
std::string FolderCmdInstall(const std::string& uniqueName, const std::string& caption,
                             const std::vector<std::string>& command);
/// Deletes both files (missing ones are fine). Returns an empty text or a German error message.
std::string FolderCmdRemove(const std::string& uniqueName);
/// The caption written by FolderCmdInstall, empty when the command is not installed.
std::string FolderCmdGetCaption(const std::string& uniqueName);

/// Quoting of one argument for a desktop entry's Exec key (before the key's own escaping).
std::string DesktopExecQuote(const std::string& argument);
/// Escaping of a desktop entry string value (newlines, tabs, backslashes; control characters
/// dropped).
std::string DesktopEscapeValue(const std::string& value);
std::string DesktopUnescapeValue(const std::string& value);

/// The running program's absolute path (from /proc/self/exe), or Fallback when unknown.
std::string ProgramPath(const std::string& fallback);

}  // namespace lw
