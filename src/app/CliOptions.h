#pragma once
// The command line as people and scripts write it: the program's keys ("Dir=...",
// "ExportTemplate=..."), a settings file as first parameter, and the plain options
// ("-d DIR", "--format csv", ...). One table describes every option and key; it drives the
// parser, --help, the man page and the shell completion.
//
// Parsing happens in two stages. ParseCliArguments (this file) reads the words into a
// CliRequest, checks every name and every value that can be checked without looking at the
// system, and names the offending word in German when something is wrong. The batch run then
// resolves what needs the system (settings file, export templates, folders).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "columns/FileSelType.h"
#include "export/ExpTypes.h"
#include "scan/SearchRun.h"

namespace lw {

/// What an option or key stands for.
enum class CliOptionId {
  // plain options
  Dir, Depth, Format, Output, Columns, Sort, Layout, Mask, Exclude, Template, Overwrite,
  MakeDirs, OneFileSystem, Quiet, ListTemplates, ListColumns, ListFormats, Help, Version,
  // the program's keys
  KeyDir, KeySubDirs, KeyExportTemplate, KeyExportFileName, KeyImportTemplate,
  KeyFolderCmdInstall, KeyFolderCmdRemove,
};

/// What the completion offers for an option's value.
enum class CliValueKind { None, Folder, File, Number, Format, Columns, Column, Layout, Mask, Template, Text };

/// One row of the option table.
struct CliOption {
  CliOptionId Id;
  /// Plain option: the long name without "--" ("dir"). Key: the key name ("Dir").
  const char* Name;
  /// The short letter of a plain option ("d" for -d), 0 when it has none.
  char Short;
  /// The value's placeholder ("ORDNER"); nullptr for a switch or a bare key word.
  const char* Arg;
  CliValueKind Values;
  /// German help line (what --help prints).
  const char* HelpDe;
  /// English help line (for the English man page section and translators).
  const char* HelpEn;
  /// True for the program's keys ("Key=Value", letter case ignored, one optional leading
  /// "-" or "/"); false for the plain options.
  bool IsKey = false;
};

/// Every plain option and every key, in the order --help shows them.
const std::vector<CliOption>& CliOptionTable();

/// An output format as the command line names it.
struct CliFormat {
  const char* Name;  ///< "csv"
  TExpFormat Format;
  TImageFormat Image;  ///< for the page-image formats, else ifNone
  const char* Description;  ///< German
};
/// The formats in the order --list-formats shows them.
const std::vector<CliFormat>& CliFormats();
/// The format named `name` (letter case ignored); nullptr when none.
const CliFormat* FindCliFormat(std::string_view name);
/// The command-line name of a format ("xlsx" for efExcel); empty when it has none.
std::string CliFormatName(TExpFormat format, TImageFormat image = ifNone);

/// The layouts: "list", "tree", "folders".
std::optional<TListLayout> FindCliLayout(std::string_view name);

/// Looks up a column by its identifier with or without "fst" ("FileSizeBytes",
/// "fstFileSizeBytes") or by its German caption ("Größe in Bytes"), letter case ignored.
/// Returns fstNone and fills `error` (German, naming the word) when none or several match.
TFileSelType FindColumn(std::string_view word, std::string& error);
/// A comma-separated list of columns; captions holding a comma ("Dateityp, beschreibend")
/// are recognised. Empty with `error` filled when a word is unknown.
std::vector<TFileSelType> ParseColumnList(std::string_view text, std::string& error);

/// The nearest of `candidates` to `word` (letter case ignored), empty when none is near.
std::string NearestWord(std::string_view word, const std::vector<std::string>& candidates);

/// The command line after the first stage: validated values, nothing resolved yet.
struct CliRequest {
  bool Help = false, Version = false;
  bool ListTemplates = false, ListColumns = false, ListFormats = false;

  // --- plain options (set means given)
  std::vector<std::string> Dirs;
  std::optional<std::int32_t> Depth;
  const CliFormat* Format = nullptr;
  std::optional<std::string> Output;
  std::optional<std::vector<TFileSelType>> Columns;
  std::optional<TFileSelType> Sort;
  std::optional<TListLayout> Layout;
  std::optional<std::string> Mask, Exclude, Template;
  bool Overwrite = false, MakeDirs = false, OneFileSystem = false, Quiet = false;

  // --- the program's keys
  /// The first parameter when it names an existing file (a listing settings file).
  std::string SettingsFile;
  std::optional<std::string> KeyDir, KeySubDirs, KeyExportTemplate, KeyExportFileName,
      KeyImportTemplate, KeyFolderCmdInstall;
  bool KeyFolderCmdRemove = false;

  /// The words of the program's keys and the settings file, as given (parameter 0 first), for
  /// the parts of the program that read the keys themselves.
  std::vector<std::string> KeyWords;

  /// Any plain option that asks for a listing (folders, format, destination, columns, ...).
  bool HasListingOptions() const;
  /// A listing without a window: an export template key or any listing option.
  bool IsBatch() const { return KeyExportTemplate.has_value() || HasListingOptions(); }
};

struct CliParseResult {
  bool Ok = true;
  /// German, naming the offending word (and the nearest valid one where it helps).
  std::string Error;
  CliRequest Request;
};

/// Reads the parameters (argument 0 is the program). `isExistingFile` tells whether the first
/// parameter names an existing file (the only look at the system this stage makes).
CliParseResult ParseCliArguments(const std::vector<std::string>& args,
                                 const std::function<bool(const std::string&)>& isExistingFile);

/// The option part of --help: one entry per row of the table.
std::string CliOptionsHelp();
/// The manual page (roff) made from the table.
std::string CliManPage();
/// The bash completion script made from the table, the formats, layouts and columns.
std::string CliBashCompletion();

}  // namespace lw
