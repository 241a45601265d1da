#pragma once
// The state of one listing and the road from chosen folders to a written export, without a
// window: the chosen folders, the file filters, the chosen columns, the layout options, the
// settings-file controller, the column templates, the search run and the export component. The
// wizard window shows these objects and forwards its commands here; batch mode drives the same
// object without a window.

#include <functional>
#include <memory>
#include <string>

#include "app/ColumnTemplates.h"
#include "app/FileLoaderSaver.h"
#include "app/ProgramSettings.h"
#include "columns/ColumnPicker.h"
#include "columns/DefaultColumnServices.h"
#include "export/ExportAssi.h"
#include "export/ExportRun.h"
#include "export/print/PageModule.h"
#include "export/print/LmPrintTool.h"
#include "foundation/CommandLine.h"
#include "foundation/Messages.h"
#include "layout/LayoutOptions.h"
#include "layout/RecordStream.h"
#include "scan/FileFilterSettings.h"
#include "scan/FolderList.h"
#include "scan/SearchRun.h"

namespace lw {

class TListing {
 public:
  static constexpr const char* kProgramName = "Veltrum Listwright";
  /// Section of the listing keys in a settings file; "Template0" in the program's own file.
  static constexpr const char* kListingSection = "Settings";
  static constexpr const char* kLastListingSection = "Template0";
  static constexpr const char* kFileLSSection = "FileLS";

  /// `settingsFile` is the program's own settings file (empty: nothing is read or written).
  /// `systemGroups`: the built-in file-type groups ("Bild-Dateien", ... : the picture list
  /// asks every image plugin of Qt for its formats, which loads them all). Batch mode, which
  /// shows no group and saves no settings, goes without them; its masks are the stored ones
  /// either way.
  TListing(IMessages& messages, ISearchProgress& progress, std::string settingsFile,
           bool systemGroups = true);
  ~TListing();
  TListing(const TListing&) = delete;
  TListing& operator=(const TListing&) = delete;

  // --- what the listing consists of
  TDirFolderList FoldersUser;
  TFolderListEditor FolderEditor;
  TFileFilterSettings Filters;
  TFileExtList FileExtensions;
  TFileMaskChoice MaskChoice;
  ColumnPicker Columns;
  TLayoutOptions Layout;
  TProgramSettings Program;
  TFileLoaderSaver FileLS;
  TColumnTemplates ColTemplates;
  TSearchRun Search;
  TExportAssi ExportAssi;
  TRecordStream Records;

  /// Services of the export runs (messages are set by the listing).
  ExportServices Export;
  /// Page setup, PDF options and the output of the page formats (printers through CUPS).
  TLmPrintTool PrintTool;
  /// Shows the export window; none: a run without a window needs both batch keys.
  TExportAssi::ShowDialogEvent OnShowExportDialog;
  /// The window caption changed.
  std::function<void(const std::string& caption)> OnCaptionChanged;
  /// A file whose properties could not be read (its reader worker crashed or passed a
  /// limit): one line of warning, from the search's thread. Standard error when unset.
  std::function<void(const std::string& line)> OnReaderWarning;
  /// The local time ("today", "now") the defaults of date fields take.
  std::function<TDateTime()> Now;

  const std::string& SettingsFile() const { return FSettingsFile; }
  /// Whether the print tool asks the system's printers (the default). A batch run that
  /// prints nothing turns it off, so loading a template's page setup never loads the
  /// printers module nor asks CUPS.
  void AskPrinters(bool ask) { PrintTool.SetPrinterSystem(ask ? FPrinters.get() : nullptr); }
  std::string Caption() const { return FileLS.Caption(kProgramName); }

  // --- settings
  /// What the program does at start: controller state, a reset, the program keys, the column
  /// templates, the last listing (without folders), AfterLoadSettings.
  void LoadProgramSettings();
  /// Writes the program settings file: program keys, the current listing into "Template0"
  /// (folders included), the controller state and the column templates.
  void SaveSettings();
  /// Writes the listing keys: the four mask keys into "Settings", the others into `section`,
  /// then the folders ("Folder") and the user's file-type groups ("FileExt").
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
  /// Reads the listing keys with their defaults; the folders only with `loadFolders`.
  void LoadFromIni(TCustomIniFile& ini, const std::string& section, bool loadFolders);
  /// Opens a settings file (empty name: every key takes its default) and applies it.
  void LoadFromFile(const std::string& fileName, bool loadFolders);
  /// After settings were loaded: the column lists and dependent states follow.
  void AfterLoadSettings();

  // --- the road of one listing
  /// The command-line part of the start: a settings file (first parameter or
  /// "ImportTemplate"), the folders of "Dir" with the depth of "SubDirs"; with an export
  /// template, the search and the export. Returns true when an export template was given.
  bool InitForm(const TCommandLine& commandLine);
  /// Checks, searches and fills the listing table; true when the export may follow.
  bool StartSearchPre();
  /// Builds the export fields from the chosen columns (or the folder fields) and runs the
  /// export component. True when something was exported.
  bool StartExport();
  /// "Drucken/Speichern...": the search, then the export.
  bool ExportMenu();

  /// The command line the listing was started with (the export window reads its keys).
  const TCommandLine& CommandLine() const { return FCommandLine; }

  /// The outcome of the last export started from InitForm or ExportMenu.
  bool LastExportDone() const { return FLastExportDone; }

 private:
  void ApplyRunSettings();
  void AddColumnFields(TExpFieldList& fields) const;

  IMessages& FMessages;
  std::string FSettingsFile;
  bool FSystemGroups = true;
  std::unique_ptr<IPrinterSystem> FPrinters;
  // Type names, icons and property readers, made when the first search needs them.
  std::unique_ptr<DefaultColumnServices> FColumnServices;
  // Tree lines, icons and picture previews of the page formats.
  TPageCellPictures FCellPictures;
  TCommandLine FCommandLine;
  bool FAllowFileNew = true;
  bool FLastExportDone = false;
};

}  // namespace lw
