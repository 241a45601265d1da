#pragma once
// The program keys of the section "Settings" in the program's own settings file: window and
// folder-page preferences that belong to the program, not to a listing.

#include <cstdint>
#include <string>

#include "foundation/IniFile.h"

namespace lw {

struct TProgramSettings {
  static constexpr const char* kSection = "Settings";
  static constexpr int kMinDirSelWidth = 240;

  /// Width of the folder page's left panel in pixels (never below 240).
  std::int32_t GbDirSelWidth = 240;
  /// N of the column "Die letzten X Ordner".
  std::int32_t DirRealDepth = 1;
  /// Depth of folders added by drag and drop.
  std::int32_t DropFilesListSubDirs = -1;
  /// Depth of folders given with "Dir" on the command line.
  std::int32_t ParamListSubDirs = -1;
  /// Esc ends the program.
  bool EscExit = true;
  /// No question before ending from the first page.
  bool HideExitMsg = false;
  /// Depth of newly added folders.
  std::int32_t TreeSubDirsNew = -1;
  /// Where "Ordner hinzufügen" takes the folder from.
  std::string AddDirFrom = "rbAddDirFormTree";
  /// The page of the options dialog shown last.
  std::int32_t LastOption = 0;

  void LoadFromIni(TCustomIniFile& ini);
  void SaveToIni(TCustomIniFile& ini) const;
};

}  // namespace lw
