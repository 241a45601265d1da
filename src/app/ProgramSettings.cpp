/*
 * Reads and writes the program keys of TProgramSettings::kSection and guards the values it loads:
 * integers outside 32 bits fall back to their defaults, the panel width never drops below
 * kMinDirSelWidth, and LastOption never drops below 0.
 */
#include "app/ProgramSettings.h"

#include <algorithm>
#include <limits>

namespace lw {
namespace {

// A stored value beyond the int32 range counts as missing: 5000000000 for gbDirSelWidth reads as
// the default 240.
std::int32_t ReadInt32(TCustomIniFile& ini, const char* key, std::int32_t def) {
  const std::int64_t v = ini.ReadInteger(TProgramSettings::kSection, key, def);
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return def;
  return static_cast<std::int32_t>(v);
}

bool IsAddDirSource(const std::string& name) {
  return name == "rbAddDirFromClipboard" || name == "rbAddDirFormField" ||
         name == "rbAddDirFormTree";
}

}  // namespace

void TProgramSettings::LoadFromIni(TCustomIniFile& ini) {
  GbDirSelWidth = std::max(ReadInt32(ini, "gbDirSelWidth", 240), kMinDirSelWidth);
  DirRealDepth = ReadInt32(ini, "DirRealDepth", 1);
  DropFilesListSubDirs = ReadInt32(ini, "DropFilesListSubDirs", -1);
  ParamListSubDirs = ReadInt32(ini, "ParamListSubDirs", -1);
  EscExit = ini.ReadBool(kSection, "EscExit", true);
  HideExitMsg = ini.ReadBool(kSection, "HideExitMsg", false);
  TreeSubDirsNew = ReadInt32(ini, "TreeSubDirsNew", -1);
  // A stored name that matches no source leaves the choice as it is.
  const std::string source = ini.ReadString(kSection, "AddDirFrom", "rbAddDirFormTree");
  if (IsAddDirSource(source)) AddDirFrom = source;
  // A negative stored page, such as -3, reads as 0.
  LastOption = std::max(ReadInt32(ini, "LastOption", 0), 0);
}

// Writes the keys in the order they are read, with no range checks; the values written are those
// held in memory.
void TProgramSettings::SaveToIni(TCustomIniFile& ini) const {
  ini.WriteInteger(kSection, "gbDirSelWidth", GbDirSelWidth);
  ini.WriteInteger(kSection, "DirRealDepth", DirRealDepth);
  ini.WriteInteger(kSection, "DropFilesListSubDirs", DropFilesListSubDirs);
  ini.WriteInteger(kSection, "ParamListSubDirs", ParamListSubDirs);
  ini.WriteBool(kSection, "EscExit", EscExit);
  ini.WriteBool(kSection, "HideExitMsg", HideExitMsg);
  ini.WriteInteger(kSection, "TreeSubDirsNew", TreeSubDirsNew);
  ini.WriteString(kSection, "AddDirFrom", AddDirFrom);
  ini.WriteInteger(kSection, "LastOption", LastOption);
}

}  // namespace lw
