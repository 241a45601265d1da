/*
 * Converts the layout options to and from their stored INI form and derives run settings and page
 * enabling from them. The escape pair keeps blanks at the ends of tree symbols across the INI
 * layer; the ListStyle pair maps the enum to 0, 1 and 2; the Form structs plug both into the key
 * declarations.
 */
#include "layout/LayoutOptions.h"

namespace lw {

// Example: " a#b " is stored as "#a##b#" and reads back as " a#b "; a lone blank becomes "#". An
// empty symbol stays empty and reads back as the default.
std::string EscapeTreeSymbol(std::string_view symbol) {
  // Only the blanks at either end need the "#": the INI layer trims nothing inside a value.
  // Writing inner blanks as they are keeps runs of blanks ("  x" is "# x"); as "#" each,
  // two blanks would make "##" and read back as one "#".
  std::string out;
  out.reserve(symbol.size() + 4);
  for (std::size_t i = 0; i < symbol.size(); ++i) {
    const char c = symbol[i];
    // Every "#" is doubled, so a single "#" in the stored form always stands for a blank.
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
      // Breaks out to the 0 below, which also covers any value outside the enum.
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
  // The tree layout always lists empty folders, whatever the box says.
  return ListStyle == TListLayout::Tree || ShowEmptyDirs;
}

TListLayout ListStyleForm::Read(TCustomIniFile& ini, std::string_view section,
                                std::string_view key, TListLayout def) const {
  const std::int64_t value = ini.ReadInteger(section, key, ListStyleToInt(def));
  // A stored number outside 0 to 2, for example 7, gives `def` instead of IntToListStyle's file
  // list.
  return value == 0 || value == 1 || value == 2 ? IntToListStyle(value) : def;
}

void ListStyleForm::Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
                          TListLayout value) const {
  ini.WriteInteger(section, key, ListStyleToInt(value));
}

std::string TreeSymbolForm::Read(TCustomIniFile& ini, std::string_view section,
                                 std::string_view key, const std::string& def) const {
  const std::string stored = ini.ReadString(section, key, "");
  // A missing key or an empty value gives the default, so an empty symbol cannot be kept.
  return stored.empty() ? def : UnescapeTreeSymbol(stored);
}

void TreeSymbolForm::Write(TCustomIniFile& ini, std::string_view section,
                           std::string_view key, const std::string& value) const {
  ini.WriteString(section, key, EscapeTreeSymbol(value));
}

void TLayoutOptions::ApplyTo(TSearchRunSettings& settings) const {
  settings.Layout = ListStyle;
  settings.GroupHeader = GroupHeader;
  settings.ShowEmptyFolders = EffectiveShowEmptyDirs();
  // Only dcSubDirsAll counts here; dcSubDirsToLevel gives false.
  settings.CountAllSubdirs = DirFileSizeCountSubDirs == dcSubDirsAll;
  settings.TreeLevelSymbol = TreeLevelSymbol;
  settings.TreeMiddleSymbol = TreeDirSymbol;
  settings.TreeLastSymbol = TreeDirLastSymbol;
}

TLayoutPageEnabling LayoutPageEnabling(const TLayoutOptions& o) {
  TLayoutPageEnabling e;
  const bool tree = o.ListStyle == TListLayout::Tree;
  e.TreeSymbols = tree;
  // Disabled in the tree layout, since EffectiveShowEmptyDirs is then true anyway.
  e.ShowEmptyDirs = !tree;
  e.ColumnsNoteVisible = o.ListStyle != TListLayout::List;
  e.ShowDirFileCount = o.GroupHeader;
  e.ShowDirSize = o.GroupHeader;
  e.HeaderFooterCSVwithCols = o.GroupHeader;
  e.ShowVolumeName = o.GroupHeader;
  e.ShowDirSizeNice = e.ShowDirSize && o.ShowDirSize;
  // Example: GroupHeader on, file count off, size on gives true; with GroupHeader off both
  // statistics are disabled and so is the choice.
  e.CountChoice = (e.ShowDirFileCount && o.ShowDirFileCount) || (e.ShowDirSize && o.ShowDirSize);
  return e;
}

}  // namespace lw
