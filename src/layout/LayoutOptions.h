#pragma once
// The options of the page "Layout": which layout the listing has, the tree symbols, the folder
// group headers with their statistics and the footer. They are stored as listing keys of a
// settings file, decide what a search run builds (ApplyTo) and how the record stream answers
// the export; the page's enabling rules are plain functions of them.

#include <string>
#include <string_view>

#include "foundation/IniFile.h"
#include "foundation/SettingsKeys.h"
#include "scan/SearchRun.h"

namespace lw {

/// What the folder statistics count ("DirFileSizeCountSubDirs"; stored as 0, 1, 2).
enum TDirCountMode {
  dcOwnFiles = 0,         ///< "Ordner ohne Unterordner"
  dcSubDirsToLevel = 1,   ///< "Ordner inkl. Unterordner bis zur eingestellten Ebene"
  dcSubDirsAll = 2,       ///< "Ordner inkl. Unterordner aller Ebenen"
};

/// Default tree symbols: a blank followed by a heavy box-drawing line.
inline constexpr const char* kDefaultTreeLevelSymbol = " \u2503";    // " ┃"
inline constexpr const char* kDefaultTreeDirSymbol = " \u2523";      // " ┣"
inline constexpr const char* kDefaultTreeDirLastSymbol = " \u2517";  // " ┗"

/// The stored form of a tree symbol: every "#" doubled and a blank at either end written as
/// "#", so leading and trailing blanks survive the INI layer's trimming. Blanks inside stay
/// blanks (a stored "#" for each of them would turn two blanks into one "#" when read).
std::string EscapeTreeSymbol(std::string_view symbol);
/// Reads the stored form back: "##" gives "#", a single "#" a blank, everything else stays.
std::string UnescapeTreeSymbol(std::string_view stored);

/// "ListStyle" as stored: 0 file list, 1 folder list, 2 tree.
int ListStyleToInt(TListLayout layout);
/// Any value other than 1 and 2 gives the file list.
TListLayout IntToListStyle(long long value);

/// "ListStyle": 0 file list, 1 folder list, 2 tree; any other number reads as the default.
struct ListStyleForm {
  TListLayout Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                   TListLayout def) const;
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             TListLayout value) const;
};

/// A tree symbol in its stored form (EscapeTreeSymbol); an empty stored value reads as the
/// default.
struct TreeSymbolForm {
  std::string Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                   const std::string& def) const;
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             const std::string& value) const;
};

struct TLayoutOptions {
  /// Every option at its default.
  TLayoutOptions() { ResetKeys(*this); }

  // --- group "Layout"
  TListLayout ListStyle;          ///< "ListStyle"
  bool ShowEmptyDirs;             ///< "Leere Ordner ausgeben"
  std::string TreeLevelSymbol;    ///< "Ebene einrücken mit"
  std::string TreeDirSymbol;      ///< "Ordnersymbol"
  std::string TreeDirLastSymbol;  ///< "Ordnersymbol Ende"

  // --- group "Kopf-/Fußzeile"
  bool GroupHeader;       ///< "Kopfzeile mit Ordnername"
  bool ShowDirFileCount;  ///< "Dateianzahl im Ordner"
  bool ShowDirSize;       ///< "Ordnergröße"
  bool ShowDirSizeNice;   ///< "in größter Maßeinheit"
  TDirCountMode DirFileSizeCountSubDirs;
  bool ShowVolumeName;           ///< "Laufwerksnamen anzeigen, ..."
  bool HeaderFooterCSVwithCols;  ///< "CSV mehrspaltig"
  bool FooterFileCount;          ///< "Anzahl aller Dateien"
  bool FooterFileSize;           ///< "Größe aller Dateien"

  /// Empty folders are listed: the box is ticked, or it is disabled (tree layout).
  bool EffectiveShowEmptyDirs() const;
  /// The statistics count the folders below as well (either "inkl. Unterordner" choice).
  bool CountsWithSubDirs() const { return DirFileSizeCountSubDirs != dcOwnFiles; }

  /// The keys in the order of the listing section, with their defaults; a number outside
  /// the choices reads as 0.
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys);

  void SaveToIni(TCustomIniFile& ini, const std::string& section) const {
    SaveKeys(*this, ini, section);
  }
  void LoadFromIni(TCustomIniFile& ini, const std::string& section) {
    LoadKeys(*this, ini, section);
  }

  /// What a search run takes from the page: layout, folder grouping, whether empty folders
  /// are listed, counting in all levels, the tree symbols.
  void ApplyTo(TSearchRunSettings& settings) const;
};

template <class Self, class Keys>
void TLayoutOptions::DeclareKeys(Self& self, Keys& keys) {
  keys.Bool("ShowDirFileCount", self.ShowDirFileCount, true);
  keys.Bool("ShowDirSize", self.ShowDirSize, true);
  keys.Bool("ShowDirSizeNice", self.ShowDirSizeNice, true);
  keys.Bool("ShowEmptyDirs", self.ShowEmptyDirs, true);
  keys.Bool("HeaderFooterCSVwithCols", self.HeaderFooterCSVwithCols, false);
  keys.Bool("ShowVolumeName", self.ShowVolumeName, true);
  keys.Key("DirFileSizeCountSubDirs", self.DirFileSizeCountSubDirs, dcOwnFiles,
           OrdinalForm<TDirCountMode>{3});
  keys.Key("ListStyle", self.ListStyle, TListLayout::List, ListStyleForm{});
  keys.Key("TreeDirSymbol", self.TreeDirSymbol, std::string(kDefaultTreeDirSymbol),
           TreeSymbolForm{});
  keys.Key("TreeDirLastSymbol", self.TreeDirLastSymbol, std::string(kDefaultTreeDirLastSymbol),
           TreeSymbolForm{});
  keys.Key("TreeLevelSymbol", self.TreeLevelSymbol, std::string(kDefaultTreeLevelSymbol),
           TreeSymbolForm{});
  keys.Bool("GroupHeader", self.GroupHeader, true);
  keys.Bool("FooterFileCount", self.FooterFileCount, true);
  keys.Bool("FooterFileSize", self.FooterFileSize, true);
}

/// Which controls of the page are enabled (and whether the note of the columns page shows).
struct TLayoutPageEnabling {
  bool TreeSymbols = false;          ///< the three symbol fields and their "..." buttons
  bool ShowEmptyDirs = false;        ///< "Leere Ordner ausgeben"
  bool ColumnsNoteVisible = false;   ///< "Diese Spalten werden nicht genutzt, ..." on "Spalten"
  bool ShowDirFileCount = false;     ///< "Dateianzahl im Ordner"
  bool ShowDirSize = false;          ///< "Ordnergröße"
  bool ShowDirSizeNice = false;      ///< "in größter Maßeinheit"
  bool CountChoice = false;          ///< the three counting choices
  bool ShowVolumeName = false;       ///< the volume-name option
  bool HeaderFooterCSVwithCols = false;  ///< "CSV mehrspaltig"
};

/// The enabling rules of the page for the current options.
TLayoutPageEnabling LayoutPageEnabling(const TLayoutOptions& options);

}  // namespace lw
