#pragma once
// The options of the page "Layout": which layout the listing has, the tree symbols, the folder
// group headers with their statistics and the footer. They are stored as listing keys of a
// settings file, decide what a search run builds (ApplyTo) and how the record stream answers
// the export; the page's enabling rules are plain functions of them.

#include <string>
#include <string_view>

#include "foundation/IniFile.h"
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

struct TLayoutOptions {
  // --- group "Layout"
  TListLayout ListStyle = TListLayout::List;  ///< "ListStyle"
  bool ShowEmptyDirs = true;                  ///< "Leere Ordner ausgeben"
  std::string TreeLevelSymbol = kDefaultTreeLevelSymbol;      ///< "Ebene einrücken mit"
  std::string TreeDirSymbol = kDefaultTreeDirSymbol;          ///< "Ordnersymbol"
  std::string TreeDirLastSymbol = kDefaultTreeDirLastSymbol;  ///< "Ordnersymbol Ende"

  // --- group "Kopf-/Fußzeile"
  bool GroupHeader = true;       ///< "Kopfzeile mit Ordnername"
  bool ShowDirFileCount = true;  ///< "Dateianzahl im Ordner"
  bool ShowDirSize = true;       ///< "Ordnergröße"
  bool ShowDirSizeNice = true;   ///< "in größter Maßeinheit"
  TDirCountMode DirFileSizeCountSubDirs = dcOwnFiles;
  bool ShowVolumeName = true;            ///< "Laufwerksnamen anzeigen, ..."
  bool HeaderFooterCSVwithCols = false;  ///< "CSV mehrspaltig"
  bool FooterFileCount = true;           ///< "Anzahl aller Dateien"
  bool FooterFileSize = true;            ///< "Größe aller Dateien"

  /// Empty folders are listed: the box is ticked, or it is disabled (tree layout).
  bool EffectiveShowEmptyDirs() const;
  /// The statistics count the folders below as well (either "inkl. Unterordner" choice).
  bool CountsWithSubDirs() const { return DirFileSizeCountSubDirs != dcOwnFiles; }

  /// Writes the keys in the order of the listing section: "ShowDirFileCount", "ShowDirSize",
  /// "ShowDirSizeNice", "ShowEmptyDirs", "HeaderFooterCSVwithCols", "ShowVolumeName",
  /// "DirFileSizeCountSubDirs", "ListStyle", "TreeDirSymbol", "TreeDirLastSymbol",
  /// "TreeLevelSymbol", "GroupHeader", "FooterFileCount", "FooterFileSize".
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
  /// Reads the same keys; a missing key takes its default, a "ListStyle" or
  /// "DirFileSizeCountSubDirs" outside its choices reads as 0, an empty or missing symbol
  /// gives the default symbol.
  void LoadFromIni(TCustomIniFile& ini, const std::string& section);

  /// What a search run takes from the page: layout, folder grouping, whether empty folders
  /// are listed, counting in all levels, the tree symbols.
  void ApplyTo(TSearchRunSettings& settings) const;
};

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
