#pragma once
// The program keys of the section "Settings" in the program's own settings file: window and
// folder-page preferences that belong to the program, not to a listing. This object is the
// one owner of these values; the folder editor asks it for the depths of new folders.

#include <cstdint>
#include <string>

#include "foundation/IniFile.h"
#include "foundation/SettingsKeys.h"

namespace lw {

struct TProgramSettings {
  static constexpr const char* kSection = "Settings";
  static constexpr int kMinDirSelWidth = 240;

  /// Every key at its default.
  TProgramSettings() { ResetKeys(*this); }

  /// Width of the folder page's left panel in pixels (never below 240).
  std::int32_t GbDirSelWidth;
  /// N of the column "Die letzten X Ordner".
  std::int32_t DirRealDepth;
  /// Depth of folders added by drag and drop.
  std::int32_t DropFilesListSubDirs;
  /// Depth of folders given with "Dir" on the command line.
  std::int32_t ParamListSubDirs;
  /// Esc ends the program.
  bool EscExit;
  /// No question before ending from the first page.
  bool HideExitMsg;
  /// Depth of newly added folders.
  std::int32_t TreeSubDirsNew;
  /// Where "Ordner hinzufügen" takes the folder from: "rbAddDirFromClipboard",
  /// "rbAddDirFormField" or "rbAddDirFormTree".
  std::string AddDirFrom;
  /// The page of the options dialog shown last.
  std::int32_t LastOption;

  /// The keys in the order of the file, with their defaults.
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys);

  void LoadFromIni(TCustomIniFile& ini) { LoadKeys(*this, ini, kSection); }
  void SaveToIni(TCustomIniFile& ini) const { SaveKeys(*this, ini, kSection); }
};

/// One of the three source names; a stored name that is none of them reads as the default.
struct AddDirSourceForm : StringForm {
  std::string Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                   const std::string& def) const {
    std::string name = ini.ReadString(section, key, def);
    return name == "rbAddDirFromClipboard" || name == "rbAddDirFormField" ||
                   name == "rbAddDirFormTree"
               ? name
               : def;
  }
};

template <class Self, class Keys>
void TProgramSettings::DeclareKeys(Self& self, Keys& keys) {
  keys.Int("gbDirSelWidth", self.GbDirSelWidth, kMinDirSelWidth, kMinDirSelWidth);
  keys.Int("DirRealDepth", self.DirRealDepth, 1);
  keys.Int("DropFilesListSubDirs", self.DropFilesListSubDirs, -1);
  keys.Int("ParamListSubDirs", self.ParamListSubDirs, -1);
  keys.Bool("EscExit", self.EscExit, true);
  keys.Bool("HideExitMsg", self.HideExitMsg, false);
  keys.Int("TreeSubDirsNew", self.TreeSubDirsNew, -1);
  keys.Key("AddDirFrom", self.AddDirFrom, std::string("rbAddDirFormTree"), AddDirSourceForm{});
  keys.Int("LastOption", self.LastOption, 0, 0);
}

}  // namespace lw
