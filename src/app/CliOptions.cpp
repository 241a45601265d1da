/*
 * Defines the command-line vocabulary (option table, output formats, layouts, column names) and
 * the parser that turns an argument vector into a CliRequest. The help text, a man page and a bash
 * completion script are generated from the same table. Parsing walks the words once: the first is
 * taken as the program name, the second may be a settings file, and each later word is read as a
 * long option, a short option or a key word. Each of these is routed through Apply into the
 * request. The first failure sets the result's error and stops the walk. Unknown words get a
 * suggestion picked by edit distance against the table's own names.
 */
#include "app/CliOptions.h"

#include <algorithm>

#include "foundation/CommandLine.h"
#include "foundation/NumberText.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextTools.h"

namespace lw {
namespace {

using K = CliValueKind;
using O = CliOptionId;

// Only A-Z are folded, so non-ASCII letters such as umlauts compare byte for byte.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

// Edits between two words, letter case ignored; swapping two neighbours counts as one.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Optimal string alignment: d[i][j] is the cost of turning the first i letters of a into the
  // first j of b. Row 0 and column 0 count pure insertions or deletions.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = LowerAscii(a[i - 1]) == LowerAscii(b[j - 1]);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same ? 0 : 1)});
      // An adjacent swap costs one. For "fromat" against "format", at i=j=3 the letters "ro" and
      // "or" match crosswise, so d[3][3] = d[1][1] + 1 = 1 and the total stays 1 instead of 2.
      if (i > 1 && j > 1 && LowerAscii(a[i - 1]) == LowerAscii(b[j - 2]) &&
          LowerAscii(a[i - 2]) == LowerAscii(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// A word of the command line in a message; bytes that are not UTF-8 show as U+FFFD.
std::string Quoted(std::string_view word) { return "\"" + SanitizeUtf8(word) + "\""; }

// Appends the German "did you mean" question only when a suggestion was found; an empty nearest
// leaves the text unchanged.
std::string WithSuggestion(std::string text, const std::string& nearest) {
  if (!nearest.empty()) text += " Meinten Sie " + Quoted(nearest) + "?";
  return text;
}

}  // namespace

// ------------------------------------------------------------------------------ the table

const std::vector<CliOption>& CliOptionTable() {
  // Built once, on the first call. Entries without an Arg are flags, and entries whose last field
  // is true are key words. All key words come after the options, which the help and man page rely
  // on to place their key heading.
  static const std::vector<CliOption> table = {
      {O::Dir, "dir", 'd', "ORDNER", K::Folder,
       "Listet diesen Ordner auf (mehrfach möglich).", "List this folder (may be repeated)."},
      {O::Depth, "depth", 0, "N", K::Number,
       "Unterordner-Tiefe: -1 alle Ebenen (Vorgabe), 0 keine, N Ebenen.",
       "Subfolder depth: -1 all levels (default), 0 none, N levels."},
      {O::Format, "format", 'f', "FORMAT", K::Format,
       "Ausgabeformat: txt, csv, html, xml, rtf, xlsx, json, pdf, png, jpg, bmp, gif, print "
       "(siehe --list-formats).",
       "Output format (see --list-formats)."},
      {O::Output, "output", 'o', "DATEI", K::File,
       "Zieldatei; \"-\" oder nicht angegeben: Standardausgabe (nur Textformate).",
       "Destination file; \"-\" or none: standard output (text formats only)."},
      {O::Columns, "columns", 'c', "SPALTE,...", K::Columns,
       "Spalten in dieser Reihenfolge: Bezeichner mit oder ohne \"fst\" oder deutsche "
       "Beschriftungen (siehe --list-columns).",
       "Columns in this order: identifiers with or without \"fst\", or the German captions."},
      {O::Sort, "sort", 0, "SPALTE", K::Column, "Sortiert nach dieser Spalte.",
       "Sort by this column."},
      {O::Layout, "layout", 0, "ART", K::Layout,
       "Aufbau: list (Dateiliste), tree (Ordnerbaum), folders (nur Ordner).",
       "Layout: list (file list), tree (folder tree), folders (folders only)."},
      {O::Mask, "mask", 0, "MASKE", K::Mask,
       "Nur Dateien, die auf diese Masken passen (mit \";\" getrennt, z. B. \"*.jpg;*.png\").",
       "Only files matching these masks (separated by \";\")."},
      {O::Exclude, "exclude", 0, "MASKE", K::Mask,
       "Dateien, die auf diese Masken passen, auslassen.", "Leave out files matching these masks."},
      {O::Template, "template", 0, "NAME", K::Template,
       "Export-Vorlage aus den Programmeinstellungen statt der eingebauten Vorlage des Formats.",
       "Export template from the program settings instead of the format's built-in one."},
      {O::Overwrite, "overwrite", 0, nullptr, K::None, "Überschreibt eine vorhandene Zieldatei.",
       "Overwrite an existing destination file."},
      {O::MakeDirs, "mkdir", 0, nullptr, K::None, "Legt fehlende Ordner der Zieldatei an.",
       "Create missing folders of the destination."},
      {O::OneFileSystem, "one-file-system", 0, nullptr, K::None,
       "Bleibt auf den Dateisystemen der gewählten Ordner.",
       "Stay on the file systems of the chosen folders."},
      {O::Quiet, "quiet", 'q', nullptr, K::None,
       "Keine Fortschrittszeile und keine Zusammenfassung (Fehler werden gemeldet).",
       "No progress line and no summary (errors are still reported)."},
      {O::ListTemplates, "list-templates", 0, nullptr, K::None,
       "Zeigt die gespeicherten Export-Vorlagen.", "List the stored export templates."},
      {O::ListColumns, "list-columns", 0, nullptr, K::None,
       "Zeigt alle Spalten: Bezeichner, Beschriftung, Kategorie, langsame Spalten.",
       "List all columns: identifier, caption, category, slow mark."},
      {O::ListFormats, "list-formats", 0, nullptr, K::None, "Zeigt die Ausgabeformate.",
       "List the output formats."},
      {O::Help, "help", 'h', nullptr, K::None, "Zeigt diese Hilfe.", "Show this help."},
      {O::Version, "version", 'V', nullptr, K::None, "Zeigt die Programmversion.",
       "Show the program version."},

      {O::KeyDir, "Dir", 0, "ORDNER[;ORDNER...]", K::Folder,
       "Fügt die Ordner der Ordnerliste hinzu.", "Add the folders to the folder list.", true},
      {O::KeySubDirs, "SubDirs", 0, "N", K::Number,
       "Unterordner-Tiefe für die Ordner von Dir: -1 alle Ebenen, 0 keine, N Ebenen.",
       "Subfolder depth of the folders of Dir.", true},
      {O::KeyExportTemplate, "ExportTemplate", 0, "NAME", K::Template,
       "Stapelbetrieb: sucht und exportiert mit dieser Export-Vorlage ohne Fenster.",
       "Batch mode: search and export with this export template, no window.", true},
      {O::KeyExportFileName, "ExportFileName", 0, "DATEI", K::File,
       "Zieldatei des Exports im Stapelbetrieb.", "Destination of the batch export.", true},
      {O::KeyImportTemplate, "ImportTemplate", 0, "DATEI", K::File,
       "Öffnet diese Einstellungs-Datei, wenn der erste Parameter keine Datei ist.",
       "Open this settings file when the first parameter is none.", true},
      {O::KeyFolderCmdInstall, "FolderCmdInstall", 0, "BESCHRIFTUNG", K::Text,
       "Richtet den Ordner-Befehl des Dateimanagers mit dieser Beschriftung ein und endet.",
       "Add the file manager's folder command with this caption, then end.", true},
      {O::KeyFolderCmdRemove, "FolderCmdRemove", 0, nullptr, K::None,
       "Entfernt den Ordner-Befehl des Dateimanagers und endet.",
       "Remove the file manager's folder command, then end.", true},
  };
  return table;
}

// ------------------------------------------------------------------------------ vocabulary

const std::vector<CliFormat>& CliFormats() {
  // The four image entries share efImage and differ only in Image; every other entry uses ifNone.
  static const std::vector<CliFormat> formats = {
      {"txt", efTXT, ifNone, "Text mit Spalten fester Breite"},
      {"csv", efCSV, ifNone, "CSV (Trennzeichen \";\", UTF-8)"},
      {"html", efHTML, ifNone, "HTML-Seite"},
      {"xml", efXML, ifNone, "XML-Datenpaket"},
      {"rtf", efRTF, ifNone, "RTF-Dokument (Word)"},
      {"xlsx", efExcel, ifNone, "Excel-Arbeitsmappe"},
      {"json", efJSON, ifNone, "JSON-Dokument, ein Objekt je Datei oder Ordner"},
      {"pdf", efPDF, ifNone, "PDF-Dokument"},
      {"png", efImage, ifPNG, "PNG-Bild je Seite"},
      {"jpg", efImage, ifJPG, "JPEG-Bild je Seite"},
      {"bmp", efImage, ifBMP, "BMP-Bild je Seite"},
      {"gif", efImage, ifGIF, "GIF-Bild je Seite"},
      {"print", efPrint, ifNone, "Druck auf dem Standarddrucker"},
  };
  return formats;
}

// The name is compared with SameTextAscii. The returned pointer points into the static table, so
// it stays valid for the whole run; nullptr means no such format.
const CliFormat* FindCliFormat(std::string_view name) {
  for (const CliFormat& f : CliFormats())
    if (SameTextAscii(f.Name, name)) return &f;
  return nullptr;
}

// Reverse lookup: Image only counts for efImage, so (efHTML, anything) gives "html" while
// (efImage, ifJPG) gives "jpg". No match gives an empty string.
std::string CliFormatName(TExpFormat format, TImageFormat image) {
  for (const CliFormat& f : CliFormats())
    if (f.Format == format && (format != efImage || f.Image == image)) return f.Name;
  return {};
}

std::optional<TListLayout> FindCliLayout(std::string_view name) {
  if (SameTextAscii(name, "list")) return TListLayout::List;
  if (SameTextAscii(name, "tree")) return TListLayout::Tree;
  if (SameTextAscii(name, "folders")) return TListLayout::FoldersOnly;
  return std::nullopt;
}

// Picks the candidate with the smallest distance, the first one on a tie, and accepts it only
// within half the word's length, at least 1. Example: "fromat" (6 letters) allows 3, and its
// distance to "format" is 1, so "format" is returned. An empty candidate list leaves bestDistance
// at npos, which is above any limit, so the result is empty.
std::string NearestWord(std::string_view word, const std::vector<std::string>& candidates) {
  std::string best;
  std::size_t bestDistance = std::string::npos;
  for (const std::string& c : candidates) {
    const std::size_t d = EditDistance(word, c);
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  const std::size_t limit = std::max<std::size_t>(1, word.size() / 2);
  return bestDistance <= limit ? best : std::string();
}

namespace {

// Short names people type for the everyday columns.
struct ColumnAlias {
  const char* Name;
  TFileSelType Value;
};
// Aliases are checked before identifiers and captions, so each of these words resolves to its
// column and never to an ambiguity.
constexpr ColumnAlias kColumnAliases[] = {
    {"Name", fstFileNameExtReal},      {"Dateiname", fstFileNameExtReal},
    {"Pfad", fstDirAndFileNameReal},   {"Path", fstDirAndFileNameReal},
    {"Größe", fstFileSizeBytes},       {"Size", fstFileSizeBytes},
    {"Datum", fstFileModifyDate},      {"Date", fstFileModifyDate},
    {"Uhrzeit", fstFileModifyTime},    {"Time", fstFileModifyTime},
    {"Endung", fstFileExt},            {"Extension", fstFileExt},
};

}  // namespace

// Lookup order: first the aliases; then each identifier, whole or without its first three letters
// (the "fst" part), which returns at once; then the catalog captions, collected because several
// columns may share one. One caption match wins. Several give an ambiguity error listing each
// identifier with its category, and none gives an unknown-column error with a suggestion. Every
// failure returns fstNone with error set.
TFileSelType FindColumn(std::string_view word, std::string& error) {
  const std::string w(TrimBlanks(word));
  for (const ColumnAlias& alias : kColumnAliases)
    if (SameTextAscii(alias.Name, w)) return alias.Value;
  std::vector<TFileSelType> byCaption;
  std::vector<std::string> names;
  for (int i = 1; i < FileSelTypeCount; ++i) {
    const auto value = static_cast<TFileSelType>(i);
    const std::string_view id = FileSelTypeToStr(value);
    if (SameTextAscii(id, w) || SameTextAscii(id.substr(3), w)) return value;
    if (SameTextAscii(FileSelTypeCatalogCaption(value), w)) byCaption.push_back(value);
    names.emplace_back(id.substr(3));
  }
  if (byCaption.size() == 1) return byCaption.front();
  if (byCaption.size() > 1) {
    error = "Die Spalte " + Quoted(w) + " ist mehrdeutig; bitte einen Bezeichner angeben:";
    for (std::size_t i = 0; i < byCaption.size(); ++i)
      error += (i ? ", " : " ") + std::string(FileSelTypeToStr(byCaption[i]).substr(3)) + " (" +
               std::string(FileSelTypeToCategory(byCaption[i])) + ")";
    error += ".";
    return fstNone;
  }
  // For the suggestion a typed "fst" prefix is dropped, since the candidate identifiers are listed
  // without it; captions and aliases join the candidates only at this point.
  std::string lookup = w;
  if (lookup.size() > 3 && SameTextAscii(lookup.substr(0, 3), "fst")) lookup = lookup.substr(3);
  for (int i = 1; i < FileSelTypeCount; ++i)
    names.emplace_back(FileSelTypeCatalogCaption(static_cast<TFileSelType>(i)));
  for (const ColumnAlias& alias : kColumnAliases) names.emplace_back(alias.Name);
  error = WithSuggestion("Unbekannte Spalte " + Quoted(w) + ".", NearestWord(lookup, names)) +
          " Siehe --list-columns.";
  return fstNone;
}

// Splitting keeps empty pieces, so "Name,,Size" yields three pieces and a trailing comma gives a
// final empty one. Blank pieces are skipped below.
std::vector<TFileSelType> ParseColumnList(std::string_view text, std::string& error) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    pieces.emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                           : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  std::vector<TFileSelType> out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (TrimBlanks(pieces[i]).empty()) continue;
    std::string firstError;
    TFileSelType value = FindColumn(pieces[i], firstError);
    // A caption may itself hold a comma ("Dateityp, beschreibend").
    for (std::size_t j = i + 1; value == fstNone && j < pieces.size() && j <= i + 2; ++j) {
      std::string joined = pieces[i];
      for (std::size_t k = i + 1; k <= j; ++k) joined += "," + pieces[k];
      std::string ignored;
      value = FindColumn(joined, ignored);
      if (value != fstNone) i = j;
    }
    // The error shown is the one for the piece alone, not for the joined attempts. The whole list
    // is rejected, so a partial column list is never returned.
    if (value == fstNone) {
      error = firstError;
      return {};
    }
    out.push_back(value);
  }
  // With only blank pieces the result is empty and error is set; Apply treats an empty list as
  // failure.
  if (out.empty()) error = "Die Spaltenliste " + Quoted(text) + " nennt keine Spalte.";
  return out;
}

// Quiet, the list/help/version flags and the key words do not count as listing options.
bool CliRequest::HasListingOptions() const {
  return !Dirs.empty() || Depth || Format || Output || Columns || Sort || Layout || Mask ||
         Exclude || Template || Overwrite || MakeDirs || OneFileSystem;
}

// ------------------------------------------------------------------------------ parsing

namespace {

// Fills R.Request (as Q) word by word. R.Ok guards the loop so parsing stops at the first failure,
// and FSeenKeys remembers which keys were already applied.
class Parser {
 public:
  explicit Parser(CliParseResult& result) : R(result), Q(result.Request) {}

  // Only the first failure's text is kept. Returning false lets callers write return Fail(...).
  bool Fail(std::string text) {
    if (R.Ok) {
      R.Ok = false;
      R.Error = std::move(text);
    }
    return false;
  }

  std::vector<std::string> LongNames() const {
    std::vector<std::string> names;
    for (const CliOption& o : CliOptionTable())
      if (!o.IsKey) names.push_back(std::string("--") + o.Name);
    return names;
  }
  // Keys that take a value are listed with a trailing "=", so they compare well against a typed
  // "Name=value" probe.
  std::vector<std::string> KeyNames() const {
    std::vector<std::string> names;
    for (const CliOption& o : CliOptionTable())
      if (o.IsKey) names.push_back(o.Arg ? std::string(o.Name) + "=" : std::string(o.Name));
    return names;
  }

  static std::string Spelled(const CliOption& o) {
    if (o.IsKey) return std::string(o.Name) + "=";
    return std::string("--") + o.Name;
  }

  // Accepts -1 and up, with blanks around the number allowed. Anything unparsable or below -1
  // fails with a message naming the option in its long or key form (e.g. "--depth" or "SubDirs=").
  bool Integer(const CliOption& o, const std::string& value, std::int32_t& out) {
    const auto n = TryStrToInt(TrimBlanks(value));
    if (!n || *n < -1) {
      return Fail("Der Wert " + Quoted(value) + " von " + Quoted(Spelled(o)) +
                  " ist keine gültige Tiefe (-1 für alle Ebenen, 0 oder eine positive Zahl).");
    }
    out = *n;
    return true;
  }

  // Writes one recognised option into the request; value is empty for flags. A later option of the
  // same kind overwrites an earlier one, except --dir, which appends.
  bool Apply(const CliOption& o, const std::string& value) {
    switch (o.Id) {
      case O::Dir:
        if (value.empty()) return Fail("Die Option \"--dir\" braucht einen Ordner.");
        Q.Dirs.push_back(value);
        return true;
      case O::Depth: {
        std::int32_t depth = 0;
        if (!Integer(o, value, depth)) return false;
        Q.Depth = depth;
        return true;
      }
      case O::Format: {
        Q.Format = FindCliFormat(TrimBlanks(value));
        if (Q.Format) return true;
        std::vector<std::string> names;
        for (const CliFormat& f : CliFormats()) names.emplace_back(f.Name);
        return Fail(WithSuggestion("Unbekanntes Format " + Quoted(value) + ".",
                                   NearestWord(value, names)) +
                    " Siehe --list-formats.");
      }
      case O::Output:
        Q.Output = value;
        return true;
      case O::Columns: {
        std::string error;
        std::vector<TFileSelType> columns = ParseColumnList(value, error);
        if (columns.empty()) return Fail(error);
        Q.Columns = std::move(columns);
        return true;
      }
      case O::Sort: {
        std::string error;
        const TFileSelType column = FindColumn(value, error);
        if (column == fstNone) return Fail(error);
        Q.Sort = column;
        return true;
      }
      case O::Layout:
        Q.Layout = FindCliLayout(TrimBlanks(value));
        if (Q.Layout) return true;
        return Fail(WithSuggestion("Unbekannter Aufbau " + Quoted(value) + ".",
                                   NearestWord(value, {"list", "tree", "folders"})) +
                    " Möglich sind list, tree und folders.");
      case O::Mask: Q.Mask = value; return true;
      case O::Exclude: Q.Exclude = value; return true;
      case O::Template:
        if (value.empty()) return Fail("Die Option \"--template\" braucht einen Namen.");
        Q.Template = value;
        return true;
      case O::Overwrite: Q.Overwrite = true; return true;
      case O::MakeDirs: Q.MakeDirs = true; return true;
      case O::OneFileSystem: Q.OneFileSystem = true; return true;
      case O::Quiet: Q.Quiet = true; return true;
      case O::ListTemplates: Q.ListTemplates = true; return true;
      case O::ListColumns: Q.ListColumns = true; return true;
      case O::ListFormats: Q.ListFormats = true; return true;
      case O::Help: Q.Help = true; return true;
      case O::Version: Q.Version = true; return true;
      case O::KeyDir: Q.KeyDir = value; return true;
      case O::KeySubDirs: {
        std::int32_t depth = 0;
        if (!Integer(o, value, depth)) return false;
        // The number is only checked here; the text itself is stored as it came, after quote
        // stripping.
        Q.KeySubDirs = value;
        return true;
      }
      case O::KeyExportTemplate: Q.KeyExportTemplate = value; return true;
      case O::KeyExportFileName: Q.KeyExportFileName = value; return true;
      case O::KeyImportTemplate: Q.KeyImportTemplate = value; return true;
      case O::KeyFolderCmdInstall: Q.KeyFolderCmdInstall = value; return true;
      case O::KeyFolderCmdRemove: Q.KeyFolderCmdRemove = true; return true;
    }
    return true;
  }

  // Long and short names match case-sensitively, unlike keys, which FindKey compares with
  // SameTextAscii.
  const CliOption* FindLong(std::string_view name) const {
    for (const CliOption& o : CliOptionTable())
      if (!o.IsKey && name == o.Name) return &o;
    return nullptr;
  }
  const CliOption* FindShort(char letter) const {
    for (const CliOption& o : CliOptionTable())
      if (!o.IsKey && o.Short != 0 && o.Short == letter) return &o;
    return nullptr;
  }
  const CliOption* FindKey(std::string_view name) const {
    for (const CliOption& o : CliOptionTable())
      if (o.IsKey && SameTextAscii(name, o.Name)) return &o;
    return nullptr;
  }

  // KeyWords collects the program name (empty when args is empty), a leading settings file and
  // every accepted key word, in order.
  void Run(const std::vector<std::string>& args,
           const std::function<bool(const std::string&)>& isExistingFile) {
    Q.KeyWords.push_back(args.empty() ? std::string() : args[0]);
    bool onlyFolders = false;
    for (std::size_t i = 1; i < args.size() && R.Ok; ++i) {
      const std::string& word = args[i];
      if (onlyFolders) {
        Apply(*FindLong("dir"), word);
        continue;
      }
      // Only the first argument may name a settings file, and only when the caller supplies
      // isExistingFile and it accepts the word. This test runs before the "--" and option tests.
      if (i == 1 && !word.empty() && isExistingFile && isExistingFile(word)) {
        Q.SettingsFile = word;
        Q.KeyWords.push_back(word);
        continue;
      }
      // After "--", every remaining word is a folder, even one starting with "-". An empty word
      // there still fails as an empty --dir.
      if (word == "--") {
        onlyFolders = true;
        continue;
      }
      if (word == "-?" || word == "/?") {
        Q.Help = true;
        continue;
      }
      if (word.size() > 2 && word.starts_with("--")) {
        LongOption(args, i);
        continue;
      }
      // This branch takes exactly two characters, such as "-d". Longer single-dash words like
      // "-Dir=x" fall through to KeyWord.
      if (word.size() == 2 && word[0] == '-' && word[1] != '-') {
        ShortOption(args, i);
        continue;
      }
      KeyWord(word);
    }
  }

  // "--name VALUE" or "--name=VALUE"
  void LongOption(const std::vector<std::string>& args, std::size_t& i) {
    const std::string& word = args[i];
    const std::size_t eq = word.find('=');
    // The name is the text between "--" and the first "=", so "--format=csv" gives "format" and
    // the value "csv".
    const std::string name = word.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const CliOption* o = FindLong(name);
    if (!o) {
      // One leading "-" may precede a key ("-Dir=..."); two may not, but say which was meant.
      std::string nearest = NearestWord("--" + name, LongNames());
      // The key form is offered only when no long option is close enough.
      if (nearest.empty() && FindKey(name)) nearest = name + "=";
      Fail(WithSuggestion("Unbekannte Option " + Quoted(word.substr(0, eq)) + ".", nearest) +
           " Siehe --help.");
      return;
    }
    if (!o->Arg) {
      if (eq != std::string::npos)
        Fail("Die Option " + Quoted("--" + name) + " erwartet keinen Wert.");
      else
        Apply(*o, {});
      return;
    }
    // The value is the text after "=", even an empty one, or else the next word. That next word is
    // consumed whatever it looks like, so "--output --quiet" writes to a file named "--quiet".
    if (eq != std::string::npos) {
      Apply(*o, word.substr(eq + 1));
    } else if (i + 1 < args.size()) {
      Apply(*o, args[++i]);
    } else {
      Fail("Die Option " + Quoted("--" + name) + " braucht einen Wert (" + o->Arg + ").");
    }
  }

  // "-d VALUE"
  void ShortOption(const std::vector<std::string>& args, std::size_t& i) {
    const std::string& word = args[i];
    // There is no attached form: the value is always the next word.
    const CliOption* o = FindShort(word[1]);
    if (!o) {
      Fail("Unbekannte Option " + Quoted(word) + ". Siehe --help.");
      return;
    }
    if (!o->Arg) {
      Apply(*o, {});
    } else if (i + 1 < args.size()) {
      Apply(*o, args[++i]);
    } else {
      Fail("Die Option " + Quoted(word) + " (--" + o->Name + ") braucht einen Wert (" + o->Arg +
           ").");
    }
  }

  // "Key=Value" or a bare key word, letter case ignored, with one optional "-" or "/".
  void KeyWord(const std::string& word) {
    std::string_view w = word;
    // One leading "-" or "/" is dropped, so "Dir=x", "-Dir=x" and "/dir=x" name the same key.
    if (!w.empty() && (w.front() == '-' || w.front() == '/')) w.remove_prefix(1);
    const std::size_t eq = w.find('=');
    const std::string_view name = w.substr(0, eq);
    const CliOption* o = name.empty() ? nullptr : FindKey(name);
    if (!o) {
      std::vector<std::string> candidates = KeyNames();
      for (std::string& n : LongNames()) candidates.push_back(std::move(n));
      // With a value, the probe ends in "=" to match the "Name=" candidates of KeyNames. If
      // nothing is near enough but the lower-cased name is a long option, "--" plus that name is
      // offered instead.
      const std::string probe = eq == std::string_view::npos ? std::string(name) : std::string(name) + "=";
      std::string nearest = NearestWord(probe, candidates);
      if (nearest.empty() && FindLong(Lower(name))) nearest = "--" + Lower(name);
      // Only the text up to and including "=" is quoted back, so the value never appears in the
      // message.
      const std::string shown(eq == std::string_view::npos ? word : word.substr(0, word.find('=') + 1));
      // A bare word containing "/" or "." that was not taken as a settings file gets a longer
      // message, since it looks like a path.
      if (eq == std::string_view::npos && (word.find('/') != std::string::npos || word.find('.') != std::string::npos))
        Fail("Unbekannter Parameter " + Quoted(word) +
             ": keine vorhandene Datei (eine Einstellungs-Datei kann nur der erste Parameter sein), "
             "kein Schlüssel und keine Option. Ordner werden mit \"-d ORDNER\" angegeben.");
      else
        Fail(WithSuggestion(std::string(eq == std::string_view::npos ? "Unbekannter Parameter "
                                                                     : "Unbekannter Schlüssel ") +
                                Quoted(shown) + ".",
                            nearest) +
             " Siehe --help.");
      return;
    }
    if (o->Arg && eq == std::string_view::npos) {
      Fail("Der Schlüssel " + Quoted(o->Name) + " braucht einen Wert: " + o->Name + "=" + o->Arg +
           ".");
      return;
    }
    if (!o->Arg && eq != std::string_view::npos) {
      Fail("Der Parameter " + Quoted(o->Name) + " erwartet keinen Wert.");
      return;
    }
    if (Seen(o->Id)) return;  // the first of a repeated key counts, as the program reads it
    // The original word, prefix and quotes included, is recorded only for the first occurrence.
    Q.KeyWords.push_back(word);
    // The program reads key values unquoted; TCommandLine does the same for the words kept.
    std::string value = eq == std::string_view::npos ? std::string() : std::string(w.substr(eq + 1));
    // Matching outer quotes of one kind are removed: Dir="/a b" gives /a b, while a lone or
    // mismatched quote stays.
    if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                              (value.front() == '\'' && value.back() == '\'')))
      value = value.substr(1, value.size() - 2);
    Apply(*o, value);
  }

  // Marks the key as seen and reports whether it already was.
  bool Seen(O id) {
    if (std::find(FSeenKeys.begin(), FSeenKeys.end(), id) != FSeenKeys.end()) return true;
    FSeenKeys.push_back(id);
    return false;
  }

 private:
  CliParseResult& R;
  CliRequest& Q;
  std::vector<O> FSeenKeys;
};

}  // namespace

// The result carries the request and, on failure, Ok false with the first error. When
// isExistingFile is empty, no settings file is recognised.
CliParseResult ParseCliArguments(const std::vector<std::string>& args,
                                 const std::function<bool(const std::string&)>& isExistingFile) {
  CliParseResult result;
  Parser parser(result);
  parser.Run(args, isExistingFile);
  return result;
}

// ------------------------------------------------------------------------------ help texts

namespace {

// Options print as "-d, --dir ORDNER" (the short name only when set), and keys print as
// "Dir=ORDNER[;ORDNER...]".
std::string OptionForm(const CliOption& o) {
  std::string form;
  if (o.IsKey) {
    form = o.Name;
    if (o.Arg) form += std::string("=") + o.Arg;
    return form;
  }
  if (o.Short) form += std::string("-") + o.Short + ", ";
  form += std::string("--") + o.Name;
  if (o.Arg) form += std::string(" ") + o.Arg;
  return form;
}

// Escapes for roff: a backslash becomes \e and every hyphen becomes \-. A leading "." or "'" gets
// \& so the line is not read as a request.
std::string RoffEscape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

// The key heading, with its settings-file entry, is inserted once, before the first key entry of
// the table.
std::string CliOptionsHelp() {
  std::string text = "Optionen:\n";
  bool keys = false;
  for (const CliOption& o : CliOptionTable()) {
    if (o.IsKey && !keys) {
      text +=
          "\nSchlüssel (Groß-/Kleinschreibung egal, ein führendes \"-\" oder \"/\" ist erlaubt):\n"
          "  EINSTELLUNGEN.lwset\n      Öffnet die Auflistungs-Einstellungen dieser Datei (nur "
          "als erster Parameter).\n";
      keys = true;
    }
    text += "  " + OptionForm(o) + "\n      " + o.HelpDe + "\n";
  }
  return text;
}

// Same order as the help: the options, then a SCHLÜSSEL section at the first key, then the formats
// and the exit status values 0 to 3.
std::string CliManPage() {
  std::string m;
  m += ".TH LISTWRIGHT 1 \"\" \"Veltrum Listwright 9.0\" \"Benutzerbefehle\"\n";
  m += ".SH NAME\nlistwright \\- druckt und exportiert Auflistungen von Ordnerinhalten\n";
  m += ".SH ÜBERSICHT\n.B listwright\n[\\fIEINSTELLUNGEN.lwset\\fR] [\\fIOPTIONEN\\fR] "
       "[\\fISchlüssel\\fR=\\fIWert\\fR ...]\n";
  m += ".SH BESCHREIBUNG\nOhne Parameter öffnet sich der Assistent. Mit Ordnern, einem Format, "
       "einer Zieldatei oder einer Export-Vorlage läuft eine Auflistung ohne Fenster "
       "(Stapelbetrieb); jede Meldung geht auf die Standardfehlerausgabe.\n";
  m += ".SH OPTIONEN\n";
  bool keys = false;
  for (const CliOption& o : CliOptionTable()) {
    if (o.IsKey && !keys) {
      m += ".SH SCHLÜSSEL\nGroß-/Kleinschreibung egal, ein führendes \"\\-\" oder \"/\" ist "
           "erlaubt. Ein erster Parameter, der eine vorhandene Datei nennt, wird als "
           "Einstellungs-Datei geöffnet.\n";
      keys = true;
    }
    m += ".TP\n.B " + RoffEscape(OptionForm(o)) + "\n" + RoffEscape(o.HelpDe) + "\n";
  }
  m += ".SH FORMATE\n";
  for (const CliFormat& f : CliFormats())
    m += ".TP\n.B " + RoffEscape(f.Name) + "\n" + RoffEscape(f.Description) + "\n";
  m += ".SH RÜCKGABEWERTE\n.TP\n.B 0\nDie Ausgabe wurde geschrieben.\n"
       ".TP\n.B 1\nEtwas hat sie verhindert (ein Fehler, eine abgelehnte Frage, nichts gefunden, "
       "ein Format, das diese Ausgabe noch nicht schreibt); es wurde nichts geschrieben.\n"
       ".TP\n.B 2\nDie Parameter sind unbrauchbar; es wurde nichts geschrieben.\n"
       ".TP\n.B 3\nDie Ausgabe wurde geschrieben, ist aber unvollständig: Ordner konnten nicht "
       "gelesen werden (jeder wird auf der Standardfehlerausgabe genannt).\n";
  m += ".SH DATEIEN\n.I $XDG_CONFIG_HOME/Veltrum/Listwright/Settings.ini\n"
       "Programmeinstellungen und Export-Vorlagen.\n";
  return m;
}

// Only non-key options are offered. Each list is built with a leading blank that substr(1)
// removes, and column names are the identifiers without their first three letters.
std::string CliBashCompletion() {
  std::string options, formats, columns;
  for (const CliOption& o : CliOptionTable()) {
    if (o.IsKey) continue;
    options += std::string(" --") + o.Name;
    if (o.Short) options += std::string(" -") + o.Short;
  }
  for (const CliFormat& f : CliFormats()) formats += std::string(" ") + f.Name;
  for (int i = 1; i < FileSelTypeCount; ++i)
    columns += " " + std::string(FileSelTypeToStr(static_cast<TFileSelType>(i)).substr(3));
  std::string s;
  s += "# bash completion for listwright\n";
  s += "_listwright() {\n";
  s += "  local cur prev\n";
  s += "  cur=\"${COMP_WORDS[COMP_CWORD]}\"\n";
  s += "  prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n";
  s += "  case \"$prev\" in\n";
  s += "    -f|--format) COMPREPLY=($(compgen -W \"" + formats.substr(1) + "\" -- \"$cur\")); return;;\n";
  s += "    --layout) COMPREPLY=($(compgen -W \"list tree folders\" -- \"$cur\")); return;;\n";
  s += "    --sort) COMPREPLY=($(compgen -W \"" + columns.substr(1) + "\" -- \"$cur\")); return;;\n";
  // For --columns, the text up to the last comma is kept as a prefix and only the last piece is
  // completed. No trailing space is added, so another comma can follow.
  s += "    -c|--columns)\n";
  s += "      local head=\"\" last=\"$cur\"\n";
  s += "      if [[ \"$cur\" == *,* ]]; then head=\"${cur%,*},\"; last=\"${cur##*,}\"; fi\n";
  s += "      COMPREPLY=($(compgen -P \"$head\" -W \"" + columns.substr(1) + "\" -- \"$last\"))\n";
  s += "      compopt -o nospace 2>/dev/null; return;;\n";
  s += "    -d|--dir) COMPREPLY=($(compgen -d -- \"$cur\")); return;;\n";
  s += "    -o|--output) COMPREPLY=($(compgen -f -- \"$cur\")); return;;\n";
  // These take free values, so no completion is offered.
  s += "    --depth|--mask|--exclude|--template) return;;\n";
  s += "  esac\n";
  s += "  if [[ \"$cur\" == -* ]]; then\n";
  s += "    COMPREPLY=($(compgen -W \"" + options.substr(1) + "\" -- \"$cur\"))\n";
  s += "  else\n";
  s += "    COMPREPLY=($(compgen -f -- \"$cur\"))\n";
  s += "  fi\n";
  s += "}\n";
  s += "complete -F _listwright listwright\n";
  return s;
}

}  // namespace lw
