#include "app/BatchRun.h"

#include <algorithm>
#include <cerrno>

#include "app/BatchProgress.h"
#include "app/Listing.h"
#include "export/ExportRun.h"
#include "foundation/NumberText.h"
#include "foundation/SettingsPaths.h"
#include "platform/OpenFile.h"
#include "platform/PathStatus.h"
#include "foundation/PathText.h"

namespace lw {

namespace {

/// The format a destination's extension names ("liste.csv" -> csv), nullptr when none.
const CliFormat* FormatOfExtension(const std::string& destination) {
  const std::size_t slash = destination.rfind('/');
  const std::size_t dot = destination.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  const std::string ext = destination.substr(dot + 1);
  if (SameTextAscii(ext, "htm")) return FindCliFormat("html");
  if (SameTextAscii(ext, "jpeg")) return FindCliFormat("jpg");
  return FindCliFormat(ext);
}

/// Formats written as text, which standard output can carry.
bool IsTextFormat(TExpFormat format) {
  return format == efTXT || format == efCSV || format == efHTML || format == efXML ||
         format == efRTF || format == efJSON;
}

std::int64_t CountFolders(const TFolderInfo* node) {
  std::int64_t count = 0;
  std::vector<const TFolderInfo*> pending{node};
  while (!pending.empty()) {
    const TFolderInfo* n = pending.back();
    pending.pop_back();
    for (std::size_t i = 0; i < n->FChilds.Count(); ++i) {
      ++count;
      pending.push_back(n->FChilds[i]);
    }
  }
  return count;
}

bool CopyFileTo(const std::string& path, std::FILE* out) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  char buffer[65536];
  std::size_t n;
  bool ok = true;
  while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    ok = std::fwrite(buffer, 1, n, out) == n;
  ok = ok && !std::ferror(in);
  std::fclose(in);
  return std::fflush(out) == 0 && ok;
}

void Print(std::FILE* f, const std::string& text) {
  std::fputs(text.c_str(), f);
  std::fputc('\n', f);
  std::fflush(f);
}

/// The batch run's state between the steps.
class BatchRunner {
 public:
  BatchRunner(const CliRequest& request, const BatchOptions& options)
      : Q(request),
        O(options),
        FProgress(options.Err, options.ProgressLine && !request.Quiet),
        FMessages(options.Err, FProgress),
        FListing(FMessages, FProgress, options.SettingsFile, /*systemGroups=*/false) {
    // A file the readers could not read is no failure of the run: a line of its own, after
    // the progress line, and the status stays as it is.
    FListing.OnReaderWarning = [this](const std::string& line) {
      FProgress.EndLine();
      Print(O.Err, line);
    };
  }

  ExitCode Run();

 private:
  ExitCode CheckArguments();
  void ApplyListingOptions();
  bool Export(TExportAssi& assi);

  const CliRequest& Q;
  const BatchOptions& O;
  BatchProgress FProgress;
  BatchMessages FMessages;
  TListing FListing;
  DesktopFileLauncher FLauncher;

  bool FLegacy = false;        // "ExportTemplate=" names the template
  std::string FTemplate;       // stored template, empty: the format's built-in one
  const CliFormat* FFormat = nullptr;  // chosen on the command line or by the extension
  std::string FDestination;    // empty: standard output
  bool FToStdout = false;
  std::string FTempFolder;
  std::string FWritten;        // the destination as written (extension completed)
  int FRecords = 0;
  int FMaximum = 0;
  bool FExported = false;
  bool FRefusedExisting = false;  // stopped before writing, the destination exists and was kept
  bool FRefusedFolder = false;    // stopped before writing, the destination's folder is missing
};

ExitCode BatchRunner::Run() {
  if (const ExitCode bad = CheckArguments(); bad != ExitCode::Ok) return bad;

  // What can be known before the search is checked before it: the template, the format.
  ExportServices& services = FListing.Export;
  TExpFormat format = FFormat ? FFormat->Format : efTXT;
  // The printers are asked for by the page formats only (the template's page setup is loaded
  // again, with them, before the export).
  FListing.AskPrinters(false);
  if (!FTemplate.empty()) {
    TExportAssi probe;
    probe.IniFileName = O.SettingsFile;
    TExportSettings stored;
    if (!LoadExportProfile(probe, FTemplate, stored, services))
      return FLegacy && !Q.Template ? ExitCode::Failed : ExitCode::BadArguments;
    if (!Q.Format) format = stored.ExpFormat;
  }
  if (FToStdout && !IsTextFormat(format)) {
    FMessages.Error("Das Format \"" + std::string(ExpFormatToCaption(format)) +
                    "\" kann nicht auf die Standardausgabe geschrieben werden. Bitte geben Sie mit "
                    "\"-o DATEI\" eine Zieldatei an.");
    return ExitCode::BadArguments;
  }
  if (!CanWriteFormat(format)) {
    FMessages.Error(FormatMessage(export_text::kFormatUnavailable, {ExpFormatToCaption(format)}));
    return ExitCode::Failed;
  }
  FListing.AskPrinters(format == efPrint || format == efPDF || format == efImage || format == efRTFImage);

  if (O.MayOpenFiles) services.Launcher = &FLauncher;
  FListing.LoadProgramSettings();
  // A listing made of plain options starts from the defaults, not from the window's last one.
  if (!FLegacy) FListing.LoadFromFile("", false);

  // The settings file and the folders of "Dir" are read as the program always has; the export
  // keys are left out, so the export below takes its settings from this run.
  std::vector<std::string> words;
  for (const std::string& word : Q.KeyWords) {
    const TCommandLine one(std::vector<std::string>{"", word});
    if (words.empty() || !(one.HasParamKey(1, FListing.ExportAssi.ParamTemplate) ||
                           one.HasParamKey(1, FListing.ExportAssi.ParamFileName)))
      words.push_back(word);
  }
  if (Q.Depth && !Q.KeySubDirs) words.push_back("SubDirs=" + std::to_string(*Q.Depth));
  FListing.InitForm(TCommandLine(words));
  ApplyListingOptions();
  if (!FLegacy && FListing.FoldersUser.Count() == 0) {
    FMessages.Error("Es ist kein Ordner angegeben. Ordner werden mit \"-d ORDNER\" angegeben.");
    return ExitCode::BadArguments;
  }

  FListing.OnShowExportDialog = [this](TExportAssi& assi) {
    FExported = Export(assi);
    return FExported;
  };
  bool done = FListing.ExportMenu();
  FProgress.EndLine();

  int unreadable = 0;
  for (const TFolderError& e : FListing.Search.FolderErrors) {
    if (e.Error == ELOOP) {
      Print(O.Err, "Ordner übersprungen (bereits aufgelistet, Ordnerschleife): " + e.Folder);
      continue;
    }
    ++unreadable;
    Print(O.Err, "Ordner konnte nicht gelesen werden: " + e.Folder + " (" + SystemErrorText(e.Error) + ")");
  }
  if (done && FToStdout && !CopyFileTo(FWritten, O.Out)) {
    Print(O.Err, "Die Ausgabe konnte nicht auf die Standardausgabe geschrieben werden.");
    done = false;
  }
  if (!FTempFolder.empty()) RemovePrivateTempFolder(FTempFolder);
  if (!done && FRefusedExisting)
    Print(O.Err, "Die vorhandene Datei wurde nicht ersetzt; mit --overwrite wird sie ersetzt.");
  if (!done && FRefusedFolder)
    Print(O.Err, "Der Ordner wurde nicht angelegt; mit --mkdir wird er angelegt.");
  if (!done) return ExitCode::Failed;

  if (!Q.Quiet) {
    const TFolderInfo* root = FListing.Search.Root();
    Print(O.Err, BatchSummary(root ? root->FFilesWithSubDirs : 0, root ? CountFolders(root) : 0,
                              FToStdout ? std::string("Standardausgabe") : AbsoluteFilePath(FWritten)));
  }
  if (unreadable > 0) {
    Print(O.Err, "Die Ausgabe ist unvollständig: " + std::to_string(unreadable) +
                     (unreadable == 1 ? " Ordner konnte" : " Ordner konnten") +
                     " nicht gelesen werden (Rückgabewert 3).");
    return ExitCode::Incomplete;
  }
  return ExitCode::Ok;
}

ExitCode BatchRunner::CheckArguments() {
  FLegacy = Q.KeyExportTemplate.has_value();
  if (Q.Template) FTemplate = *Q.Template;
  else if (FLegacy) FTemplate = *Q.KeyExportTemplate;

  const std::optional<std::string> destination = Q.Output ? Q.Output : Q.KeyExportFileName;
  if (FLegacy && !Q.Output && Q.KeyExportFileName.value_or("").empty()) {
    // Without a window the export cannot ask for its template or destination.
    FMessages.Error("Im Stapelbetrieb sind \"" + FListing.ExportAssi.ParamTemplate + "=NAME\" und \"" +
                    FListing.ExportAssi.ParamFileName + "=DATEI\" nötig.");
    return ExitCode::BadArguments;
  }
  if (FLegacy && FTemplate.empty()) {
    FMessages.Error("Der Schlüssel \"ExportTemplate\" braucht den Namen einer Export-Vorlage.");
    return ExitCode::BadArguments;
  }
  FToStdout = !destination || *destination == "-";
  if (!FToStdout) {
    FDestination = *destination;
    if (FDestination.back() == '/' || IsFolder(FDestination)) {
      FMessages.Error("Das Ziel \"" + FDestination +
                      "\" ist ein Ordner. Bitte geben Sie eine Datei an, zum Beispiel \"" +
                      (FDestination.back() == '/' ? FDestination : FDestination + "/") +
                      "liste.csv\".");
      return ExitCode::BadArguments;
    }
  }
  FFormat = Q.Format;
  if (!FFormat && FTemplate.empty())
    FFormat = FToStdout ? nullptr : FormatOfExtension(FDestination);
  if (!FFormat && FTemplate.empty()) FFormat = FindCliFormat("txt");
  return ExitCode::Ok;
}

void BatchRunner::ApplyListingOptions() {
  TListing& l = FListing;
  std::int32_t depth = l.Program.ParamListSubDirs;
  if (Q.KeySubDirs) depth = TryStrToInt(*Q.KeySubDirs).value_or(depth);
  if (Q.Depth) depth = *Q.Depth;
  for (const std::string& dir : Q.Dirs) l.FolderEditor.AddFolder(dir, depth);
  if (Q.Columns || Q.Sort) {
    const std::vector<TFileSelType> columns = Q.Columns ? *Q.Columns : l.Columns.ChosenValues();
    TFileSelType sort = Q.Sort ? *Q.Sort : l.Columns.SortField();
    l.Columns.Load(columns, sort, l.Columns.SortAsc());
  }
  if (Q.Layout) l.Layout.ListStyle = *Q.Layout;
  if (Q.Mask) {
    l.MaskChoice.IncludeTyped(*Q.Mask);
    l.Filters.FileMask = *Q.Mask;
  }
  if (Q.Exclude) {
    l.MaskChoice.ExcludeTyped(*Q.Exclude);
    l.Filters.FileMaskExclude = *Q.Exclude;
  }
  l.Search.Settings.OneFileSystem = Q.OneFileSystem;
}

bool BatchRunner::Export(TExportAssi& assi) {
  ExportServices& services = FListing.Export;
  TExportSettings settings;
  if (!FTemplate.empty()) {
    if (!LoadExportProfile(assi, FTemplate, settings, services)) return false;
  } else {
    settings = BuiltInExportTemplate(*FFormat);
  }
  if (Q.Format) {
    settings.ExpFormat = Q.Format->Format;
    if (Q.Format->Format == efImage) settings.ImageFormatIndex = ImageFormatListIndex(Q.Format->Image);
  }
  if (Q.Overwrite) settings.OverwritePrompt = false;
  if (!CanWriteFormat(settings.ExpFormat)) {
    FMessages.Error(FormatMessage(export_text::kFormatUnavailable,
                                  {ExpFormatToCaption(settings.ExpFormat)}));
    return false;
  }
  if (FToStdout) {
    if (!IsTextFormat(settings.ExpFormat)) {
      FMessages.Error("Das Format \"" + std::string(ExpFormatToCaption(settings.ExpFormat)) +
                      "\" kann nicht auf die Standardausgabe geschrieben werden. Bitte geben Sie "
                      "mit \"-o DATEI\" eine Zieldatei an.");
      return false;
    }
    FTempFolder = MakePrivateTempFolder();
    if (FTempFolder.empty()) {
      FMessages.Error(export_text::kCannotCreate);
      return false;
    }
    settings.Destination = FTempFolder + "/liste";
    settings.OverwritePrompt = false;
  } else {
    settings.Destination = FDestination;
    const std::string folder = FolderOf(AbsoluteFilePath(FDestination));
    if (Q.MakeDirs && !IsFolder(folder)) {
      if (FileResult made = MakeFolders(folder); !made) {
        FMessages.Error(FormatMessage(export_text::kFolderNotCreated,
                                      {export_text::kFileOption, folder}) +
                        "\n\n" + SystemErrorText(made.Errno));
        return false;
      }
    }
  }
  settings.CopyToClipBoard = false;
  if (!O.MayOpenFiles || FToStdout) settings.OpenAfterExport = settings.PrintAfterExport = false;

  if (assi.MaxRecords < 1)
    assi.MaxRecords = static_cast<std::int32_t>(
        std::min<std::int64_t>(FListing.Search.Files.RowCount(), 0x7fffffff));
  services.OnProgressStart = [this](int maximum) {
    FMaximum = maximum;
    FProgress.Writing(0, maximum);
  };
  // Asked after every record: without a progress line there is nobody to tell.
  if (FProgress.Enabled())
    services.OnProgress = [this](int position) { FProgress.Writing(position, FMaximum); };
  const ExportRunResult result = RunExport(assi, settings, false, services);
  FProgress.EndLine();
  FWritten = settings.Destination;
  FRecords = result.RecordsWritten;
  FRefusedExisting = !result.CheckPassed && settings.OverwritePrompt && !FToStdout &&
                     PathExists(FWritten);
  FRefusedFolder = !result.CheckPassed && !FToStdout && !IsFolder(FolderOf(AbsoluteFilePath(FWritten)));
  return result.Exported;
}

}  // namespace

TExportSettings BuiltInExportTemplate(const CliFormat& format) {
  TExportSettings settings;
  settings.ExpFormat = format.Format;
  if (format.Format == efImage) settings.ImageFormatIndex = ImageFormatListIndex(format.Image);
  // A run without a user starts no viewer; a destination that exists is not replaced unless
  // asked (--overwrite).
  settings.OpenAfterExport = false;
  return settings;
}

std::string BatchSummary(std::int64_t files, std::int64_t folders, const std::string& destination) {
  const FormatSettings& fs = GlobalFormatSettings();
  return IntToStrThousands(files, fs) + (files == 1 ? " Datei in " : " Dateien in ") +
         IntToStrThousands(folders, fs) + (folders == 1 ? " Ordner" : " Ordnern") + " → " +
         destination;
}

ExitCode RunBatch(const TCommandLine& cl, const BatchOptions& options) {
  const CliParseResult parsed = ParseCliArguments(cl.Params(), IsRegularFile);
  if (!parsed.Ok) {
    Print(options.Err, "listwright: " + parsed.Error);
    return ExitCode::BadArguments;
  }
  return RunBatch(parsed.Request, options);
}

ExitCode RunBatch(const CliRequest& request, const BatchOptions& options) {
  if (options.LeaveMemoryToSystem) {
    // Freeing a listing of many files row by row, and its blocks, costs milliseconds that
    // the end of the process spends anyway: the runner is left as it is.
    auto* runner = new BatchRunner(request, options);
    return runner->Run();
  }
  BatchRunner runner(request, options);
  return runner.Run();
}

}  // namespace lw
