#include "layout/LayoutOptions.h"

namespace lw {

std::string EscapeTreeSymbol(std::string_view symbol) {
  // Only the blanks at either end need the "#": the INI layer trims nothing inside a value.
  // Writing inner blanks as they are keeps runs of blanks ("  x" is "# x"); as "#" each,
  // two blanks would make "##" and read back as one "#".
  std::string out;
  out.reserve(symbol.size() + 4);
  for (std::size_t i = 0; i < symbol.size(); ++i) {
    const char c = symbol[i];
    if (c == '#') out += "##";
    else if (c == ' ' && (i == 0 || i + 1 == symbol.size())) out += '#';
    else out += c;
  }
  return out;
}

std::string UnescapeTreeSymbol(std::string_view stored) {
  std::string out;
  out.reserve(stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] != '#') {
      out += stored[i];
    } else if (i + 1 < stored.size() && stored[i + 1] == '#') {
      out += '#';
      ++i;
    } else {
      out += ' ';
    }
  }
  return out;
}

int ListStyleToInt(TListLayout layout) {
  switch (layout) {
    case TListLayout::FoldersOnly:
      return 1;
    case TListLayout::Tree:
      return 2;
    case TListLayout::List:
      break;
  }
  return 0;
}

TListLayout IntToListStyle(long long value) {
  if (value == 1) return TListLayout::FoldersOnly;
  if (value == 2) return TListLayout::Tree;
  return TListLayout::List;
}

bool TLayoutOptions::EffectiveShowEmptyDirs() const {
  return ListStyle == TListLayout::Tree || ShowEmptyDirs;
}

namespace {

std::string ReadSymbol(TCustomIniFile& ini, const std::string& section, const char* key,
                       const char* def) {
  const std::string stored = ini.ReadString(section, key, "");
  return stored.empty() ? std::string(def) : UnescapeTreeSymbol(stored);
}

}  // namespace

void TLayoutOptions::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  ini.WriteBool(section, "ShowDirFileCount", ShowDirFileCount);
  ini.WriteBool(section, "ShowDirSize", ShowDirSize);
  ini.WriteBool(section, "ShowDirSizeNice", ShowDirSizeNice);
  ini.WriteBool(section, "ShowEmptyDirs", ShowEmptyDirs);
  ini.WriteBool(section, "HeaderFooterCSVwithCols", HeaderFooterCSVwithCols);
  ini.WriteBool(section, "ShowVolumeName", ShowVolumeName);
  ini.WriteInteger(section, "DirFileSizeCountSubDirs", DirFileSizeCountSubDirs);
  ini.WriteInteger(section, "ListStyle", ListStyleToInt(ListStyle));
  ini.WriteString(section, "TreeDirSymbol", EscapeTreeSymbol(TreeDirSymbol));
  ini.WriteString(section, "TreeDirLastSymbol", EscapeTreeSymbol(TreeDirLastSymbol));
  ini.WriteString(section, "TreeLevelSymbol", EscapeTreeSymbol(TreeLevelSymbol));
  ini.WriteBool(section, "GroupHeader", GroupHeader);
  ini.WriteBool(section, "FooterFileCount", FooterFileCount);
  ini.WriteBool(section, "FooterFileSize", FooterFileSize);
}

void TLayoutOptions::LoadFromIni(TCustomIniFile& ini, const std::string& section) {
  ShowDirFileCount = ini.ReadBool(section, "ShowDirFileCount", true);
  ShowDirSize = ini.ReadBool(section, "ShowDirSize", true);
  ShowDirSizeNice = ini.ReadBool(section, "ShowDirSizeNice", true);
  ShowEmptyDirs = ini.ReadBool(section, "ShowEmptyDirs", true);
  HeaderFooterCSVwithCols = ini.ReadBool(section, "HeaderFooterCSVwithCols", false);
  ShowVolumeName = ini.ReadBool(section, "ShowVolumeName", true);
  const auto count = ini.ReadInteger(section, "DirFileSizeCountSubDirs", 0);
  DirFileSizeCountSubDirs = count == 1 ? dcSubDirsToLevel : count == 2 ? dcSubDirsAll : dcOwnFiles;
  ListStyle = IntToListStyle(ini.ReadInteger(section, "ListStyle", 0));
  TreeDirSymbol = ReadSymbol(ini, section, "TreeDirSymbol", kDefaultTreeDirSymbol);
  TreeDirLastSymbol = ReadSymbol(ini, section, "TreeDirLastSymbol", kDefaultTreeDirLastSymbol);
  TreeLevelSymbol = ReadSymbol(ini, section, "TreeLevelSymbol", kDefaultTreeLevelSymbol);
  GroupHeader = ini.ReadBool(section, "GroupHeader", true);
  FooterFileCount = ini.ReadBool(section, "FooterFileCount", true);
  FooterFileSize = ini.ReadBool(section, "FooterFileSize", true);
}

void TLayoutOptions::ApplyTo(TSearchRunSettings& settings) const {
  settings.Layout = ListStyle;
  settings.GroupHeader = GroupHeader;
  settings.ShowEmptyFolders = EffectiveShowEmptyDirs();
  settings.CountAllSubdirs = DirFileSizeCountSubDirs == dcSubDirsAll;
  settings.TreeLevelSymbol = TreeLevelSymbol;
  settings.TreeMiddleSymbol = TreeDirSymbol;
  settings.TreeLastSymbol = TreeDirLastSymbol;
}

TLayoutPageEnabling LayoutPageEnabling(const TLayoutOptions& o) {
  TLayoutPageEnabling e;
  const bool tree = o.ListStyle == TListLayout::Tree;
  e.TreeSymbols = tree;
  e.ShowEmptyDirs = !tree;
  e.ColumnsNoteVisible = o.ListStyle != TListLayout::List;
  e.ShowDirFileCount = o.GroupHeader;
  e.ShowDirSize = o.GroupHeader;
  e.HeaderFooterCSVwithCols = o.GroupHeader;
  e.ShowVolumeName = o.GroupHeader;
  e.ShowDirSizeNice = e.ShowDirSize && o.ShowDirSize;
  e.CountChoice = (e.ShowDirFileCount && o.ShowDirFileCount) || (e.ShowDirSize && o.ShowDirSize);
  return e;
}

}  // namespace lw
