#include "export/ExportRun.h"

#include <cstdio>
#include <stdexcept>

#include "export/ExportDialogRules.h"
#include "export/LinesAhead.h"
#include "export/MarkupWriters.h"
#include "export/RowTexts.h"
#include "export/TextWriters.h"
#include "foundation/LmIni.h"
#include "foundation/LmProfile.h"
#include "foundation/Messages.h"
#include "foundation/PathText.h"
#include "foundation/SettingsPaths.h"
#include "foundation/TextEncoding.h"
#include "platform/Clipboard.h"
#include "platform/OpenFile.h"
#include "platform/PathStatus.h"
#include "platform/WorkerPool.h"

namespace lw {

namespace txt = export_text;

std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string> args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
      if (next != args.end()) out += *next++;
      ++i;
      continue;
    }
    out += pattern[i];
  }
  return out;
}

std::string BuildHtmlClipboardData(std::string_view html) {
  static constexpr std::string_view kHead =
      "Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\nStartFragment:000081\r\nEndFragment:";
  const std::size_t total = kHead.size() + 6 + 2 + html.size() + 2;  // == 81 + html + CR LF
  char number[32];
  std::snprintf(number, sizeof number, "%06zu", total);
  std::string data;
  data.reserve(total + 1);
  data += kHead;
  data += number;
  data += "\r\n";
  data += html;
  data += "\r\n";
  data += '\0';
  return data;
}

std::string PreviewExtension(TExpFormat format) {
  return IsReportFormat(format) ? std::string(".bmp") : ExpFormatExtension(format);
}

std::string PreviewFileName(const std::string& folder, const std::string& extension) {
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  base += "Preview";
  std::string name = base + extension;
  for (int n = 0; PathExists(name); ++n) name = base + "~" + std::to_string(n) + ".tmp" + extension;
  return name;
}

std::string DestinationWithExtension(const std::string& destination,
                                     const std::string& extension) {
  if (destination.empty() || extension.empty()) return destination;
  // "folder/" names a folder, not a file called ".csv" inside it: the check refuses it.
  if (destination.back() == '/') return destination;
  const std::string ext = ExtensionOf(destination);
  if (!ext.empty() && ext != ".") return destination;
  std::string out = destination;
  if (ext == ".") out.pop_back();
  return out + extension;
}

namespace {

/// The checks of a destination file before anything is written.
class DestinationCheck {
 public:
  DestinationCheck(IMessages& messages, const TExportSettings& settings, TExpFormat format)
      : FMessages(messages), FSettings(settings), FFormat(format) {}

  bool Run(const std::string& fileName, bool& focusDestination) {
    const std::string name = NameOf(fileName);
    if (fileName.empty() || name.empty() || name == "." || name == "..") {
      FMessages.Error(FormatMessage(txt::kFillField, {txt::kFileOption}));
      focusDestination = true;
      return false;
    }
    const std::string folder = FolderOf(fileName);
    const bool folderExists = IsFolder(folder.empty() ? "." : folder);
    if (folderExists) {
      if (!WaitWritable(folder)) return false;
      if (IsFolder(fileName)) {
        FMessages.Error(std::string(txt::kCannotCreate) + "\n\n" + SystemErrorText(EISDIR));
        return false;
      }
      if (!WaitNotInUse(fileName)) return false;
    }
    if (FSettings.OverwritePrompt && FFormat != efImage && PathExists(fileName)) {
      if (FMessages.Show(MsgKind::Warning, FormatMessage(txt::kOverwrite, {fileName}),
                         mbYes | mbNo, mbNo) != mbYes)
        return false;
    }
    if (!folderExists) {
      if (!ValidFolderName(folder)) return false;
      if (!FMessages.Ask(FormatMessage(txt::kCreateFolder, {folder}), mbNo)) return false;
      if (!MakeFolders(folder) || !IsFolder(folder)) {
        FMessages.Error(FormatMessage(txt::kFolderNotCreated, {txt::kFileOption, folder}));
        return false;
      }
    }
    return true;
  }

 private:
  bool WaitWritable(const std::string& folder) {
    for (;;) {
      const FileResult result = CheckFolderWritable(folder.empty() ? "." : folder);
      if (result) return true;
      const std::string text = std::string(txt::kCannotCreate) + "\n\n" +
                               SystemErrorText(result.Errno) + "." + txt::kGrantRights;
      if (FMessages.Show(MsgKind::Error, text, mbRetry | mbCancel, mbCancel) != mbRetry)
        return false;
    }
  }

  bool WaitNotInUse(const std::string& fileName) {
    while (FileInUseByOtherProgram(fileName)) {
      const std::string text = std::string(txt::kCannotCreate) + "\n\n" +
                               FormatMessage(txt::kFileInUse, {fileName});
      if (FMessages.Show(MsgKind::Error, text, mbRetry | mbCancel, mbCancel) != mbRetry)
        return false;
    }
    return true;
  }

  /// A folder name holds no character a path cannot carry (NUL).
  bool ValidFolderName(const std::string& folder) {
    const std::size_t bad = folder.find('\0');
    if (bad == std::string::npos) return true;
    FMessages.Error(FormatMessage(txt::kInvalidChar, {txt::kFileOption, folder,
                                                      std::to_string(bad + 1), "\\0"}));
    return false;
  }

  IMessages& FMessages;
  const TExportSettings& FSettings;
  TExpFormat FFormat;
};

OutputEncoding FileEncodingFor(TExpFormat format, const TExportSettings& settings) {
  if (format == efRTF) return OutputEncoding::Ascii;
  if (format == efJSON) return OutputEncoding::Utf8;  // JSON forbids a byte-order mark
  if (format == efCSV) {
    switch (settings.Encoding) {
      case CsvEncoding::Utf8: return OutputEncoding::Utf8Bom;
      case CsvEncoding::Utf8NoBom: return OutputEncoding::Utf8;
      case CsvEncoding::Ansi: return OutputEncoding::Ansi;
    }
  }
  return OutputEncoding::Utf8Bom;
}

std::unique_ptr<ExportWriter> MakeWriter(TExpFormat format, const TExportSettings& settings,
                                         TExportAssi& assi, bool toClipboard,
                                         ExportServices& services) {
  if (format == efTXT) {
    TxtWriterSettings s;
    s.BlankBetweenCols = settings.TxtBlankBetweenCols;
    s.FieldNamesDisplay = settings.FieldNamesDisplayType;
    return std::make_unique<TxtWriter>(s);
  }
  if (format == efCSV) {
    const TCsvSepFrame& frame = toClipboard ? settings.CsvClipboard : settings.CsvFile;
    CsvWriterSettings s;
    s.SepField = frame.GetSepField();
    s.SepText = frame.GetSepText();
    s.ReplaceLineBreaks = settings.CsvReplaceLB;
    s.LineBreakReplacement = settings.CsvReplaceLbWith;
    s.FieldNamesDisplay = settings.FieldNamesDisplayType;
    return std::make_unique<CsvWriter>(std::move(s));
  }
  if (services.WriterFactory) return services.WriterFactory(format, settings, assi);
  return MakeMarkupWriter(format, settings, assi);
}

/// One run, step by step: each step either prepares the next or ends the run with `Result`
/// as it stands.
class ExportRunner {
 public:
  ExportRunner(TExportAssi& assi, TExportSettings& settings, bool preview,
               ExportServices& services)
      : FAssi(assi),
        FSettings(settings),
        FPreview(preview),
        FServices(services),
        FMessages(*services.Messages),
        FFormat(settings.ExpFormat) {}

  ExportRunResult Run() {
    if (!ApplyFormatOptions()) return Result;
    ResolveFileName();
    if (!CheckDestination()) return Result;
    StartRun();
    if (!ChooseFields()) return Result;
    if (!StartRecords()) return Result;
    if (IsReportFormat(FFormat))
      ReportPages();
    else
      WriteRecords();
    OpenOrPrint();
    return Result;
  }

  ExportRunResult Result;

 private:
  /// The format, link and preview options go to the component. The Word format is stored
  /// but never written.
  bool ApplyFormatOptions() {
    if (FFormat == efWord && !FPreview) {
      FMessages.Error(FormatMessage(txt::kFormatUnavailable, {ExpFormatToCaption(FFormat)}));
      return false;
    }
    FAssi.ExpFormat = FFormat;
    FAssi.IsPreview = FPreview;
    FAssi.CreateLinks1 = !FAssi.CreateLinks1Caption.empty() && FSettings.CreateLinks1;
    FAssi.CreateLinks2 = !FAssi.CreateLinks2Caption.empty() && FSettings.CreateLinks2;
    FToClipboard = !FPreview && FSettings.CopyToClipBoard && ClipboardAllowed(FFormat);
    FAssi.PreviewMaxRecords = 20;
    if (FAssi.OnHighlightGroupHeader) FAssi.OnHighlightGroupHeader(FAssi, FHighlight);
    return true;
  }

  /// The destination gets the format's extension; a preview of a file-bound format writes a
  /// new file in the preview folder instead; the clipboard and the printer need no file.
  void ResolveFileName() {
    const std::string extension = ExpFormatExtension(FFormat, FSettings.ImageFormat());
    if (!FToClipboard && FFormat != efPrint)
      FSettings.Destination = DestinationWithExtension(FSettings.Destination, extension);
    const bool needsPreviewFile =
        FPreview && (IsReportFormat(FFormat) || FFormat == efRTF || FFormat == efExcel);
    if (needsPreviewFile) {
      if (FServices.PreviewFolder.empty()) FServices.PreviewFolder = MakePrivateTempFolder();
      FFileName = PreviewFileName(FServices.PreviewFolder, PreviewExtension(FFormat));
    } else if (!FPreview && !FToClipboard) {
      FFileName = FSettings.Destination;
    }
  }

  bool CheckDestination() {
    if (FPreview || FToClipboard || FFormat == efPrint) return true;
    DestinationCheck check(FMessages, FSettings, FFormat);
    return check.Run(FFileName, Result.FocusDestination);
  }

  /// From here on the run writes: the host's events must be there, a real export enters its
  /// destination into the history and starts the progress.
  void StartRun() {
    if (!FAssi.OnHasNextRecord) throw std::logic_error("OnHasNextRecord must be assigned.");
    if (!FAssi.OnGetValue) throw std::logic_error("OnGetValue must be assigned.");
    Result.CheckPassed = true;
    if (FPreview) return;
    if (!FToClipboard && FFormat != efPrint)
      FSettings.AddDestinationToHistory(FSettings.Destination);
    if (FServices.OnProgressStart) FServices.OnProgressStart(FAssi.MaxRecords);
  }

  /// The output fields and the counters of the run; without a field nothing is written.
  bool ChooseFields() {
    ChooseOutputFields(FAssi.Fields, FAssi.ConfigFields, FFormat, FOutput);
    FState.Messages = &FMessages;
    FState.IsPreview = FPreview;
    FState.ToClipboard = FToClipboard;
    FState.HighlightGroupHeader = FHighlight;
    FState.UseLinesOdd = FSettings.UseLinesOdd;
    FState.LineSpacingTopBottom = FAssi.LineSpacingEnabled ? FSettings.LineSpacing / 10.0 : 0.0;
    FState.FileName = FFileName;
    FAssi.IsLineEven = !FState.IsLineOdd();
    if (FOutput.Fields.Count() > 0) return true;
    const std::string text = FormatMessage(txt::kNoFields, {txt::kFieldsPage});
    if (FPreview) {
      Result.Preview = PreviewKind::Message;
      Result.PreviewText = text;
    } else {
      FMessages.Info(text);
    }
    return false;
  }

  /// The host moves to its first record and may still call the run off.
  bool StartRecords() {
    FAssi.RecNo = 0;
    bool doIt = true;
    if (FAssi.OnFirstRecord) FAssi.OnFirstRecord(FAssi, FFormat, doIt);
    FAssi.SkipNotSelRecords();
    return doIt;
  }

  /// The page formats: the report lays out and outputs the pages.
  void ReportPages() {
    ReportRequest request{FAssi,
                          FSettings,
                          FOutput,
                          FFormat,
                          FPreview ? pefImage
                                   : ExpFormatToPrintExport(FFormat, FSettings.CopyToClipBoard),
                          FPreview,
                          FFileName,
                          {}};
    if (!FServices.RunReport && !FPreview)
      FMessages.Error(FormatMessage(txt::kFormatUnavailable, {ExpFormatToCaption(FFormat)}));
    const bool reported = FServices.RunReport && FServices.RunReport(request);
    Result.Exported = reported;
    if (FPreview) {
      Result.Preview = PreviewKind::Image;
      Result.PreviewFile = FFileName;
    } else if (reported && !FSettings.CopyToClipBoard && !request.FileToOpen.empty()) {
      Result.FileToOpen = request.FileToOpen;
    }
  }

  /// The other formats: their writer, fed record by record into the chosen sink.
  void WriteRecords() {
    FWriter = MakeWriter(FFormat, FSettings, FAssi, FToClipboard, FServices);
    if (!FWriter) throw std::logic_error(std::string("No writer for ") + ExpFormatToStr(FFormat));
    if (!OpenSink()) return;
    FWriter->Begin(FState);
    const bool stoppedAtLimit = RecordLoop();
    FWriter->AfterLastRecord(FState);
    WriteFooter(stoppedAtLimit);
    bool complete = FWriter->Finish(FState);
    Result.RecordsWritten = FState.RecNoInternal;
    complete = CommitFile(complete);
    if (complete && FPreview)
      TakePreview();
    else if (complete && FToClipboard)
      complete = PutOnClipboard();
    Result.Exported = complete;
    if (complete && !FPreview && !FToClipboard) Result.FileToOpen = FFileName;
  }

  /// Lines go to the destination's temporary file, or gathered in memory for the clipboard
  /// and the preview. Writers that build their own document need no sink.
  bool OpenSink() {
    if (!FWriter->UsesLineSink()) return true;
    if (FFileName.empty()) {
      FState.Sink = &FLines;
      return true;
    }
    FFile = std::make_unique<FileLineSink>(FFileName, FileEncodingFor(FFormat, FSettings));
    if (FileResult opened = FFile->Open(); !opened) {
      FMessages.Error(std::string(txt::kCannotCreate) + "\n\n" + opened.Message);
      return false;
    }
    FState.Sink = FFile.get();
    return true;
  }

  /// One output line per record or printed group header; true when a preview stopped at
  /// its limit.
  bool RecordLoop() {
    ChooseTextFields();
    if (!RenderAhead()) return false;
    std::vector<std::string> cells;
    std::string line;
    TExpCellValue cell;
    const bool asksGroups = FWriter->AsksGroupHeaders();
    while (FAssi.OnHasNextRecord(FAssi)) {
      if (FPreview && FState.RecNoInternal >= FAssi.PreviewMaxRecords) return true;
      std::size_t valueLength = 0;
      bool isNewGroup = false;
      bool printBand = false;
      bool incRecNo = true;
      cells.clear();
      if (asksGroups && FAssi.OnGetGroupHeader)
        FAssi.OnGetGroupHeader(FAssi, cells, isNewGroup, printBand, incRecNo);
      // File names are bytes; what people read is valid UTF-8 (links keep the raw bytes).
      for (std::string& c : cells) MakeValidUtf8(c);
      FState.HasGroupHeader = FState.HasGroupHeader || !cells.empty();

      line.clear();
      const bool groupLine = isNewGroup && printBand;
      FWriter->LineBegin(FState, line, groupLine);
      if (groupLine) {
        FState.OddEvenIndicator = 0;
        FAssi.IsLineEven = !FState.IsLineOdd();
        FWriter->GroupHeader(FState, line, cells);
        valueLength += cells.size();
      }
      if (FState.HasGroupHeader && !isNewGroup) FWriter->LeadingCells(FState, line);
      if (!isNewGroup) {
        valueLength += DataCells(line, cell);
        ++FState.RecNoInternal;
      }
      if (valueLength > 0) {
        FWriter->LineEnd(FState, line);
        if (FState.Sink) FState.Sink->OutputLn(line);
      }
      EndPass(incRecNo);
    }
    return false;
  }

  /// The output fields in order, and those whose values the host's table gives (asked once
  /// per run, after the first record).
  void ChooseTextFields() {
    FFieldList.clear();
    for (TExpField* field : FOutput.Fields) FFieldList.push_back(field);
    FIsText.assign(FFieldList.size(), 0);
    FTextFields.clear();
    const IRecordTable* table = FAssi.RecordTable;
    if (!table) return;
    for (std::size_t i = 0; i < FFieldList.size(); ++i) {
      if (!table->IsTextField(*FFieldList[i])) continue;
      FIsText[i] = 1;
      FTextFields.push_back(FFieldList[i]);
    }
    if (!FTextFields.empty()) FRowTexts = std::make_unique<RowTexts>(*table, FTextFields);
  }

  /// The data cells of the current record: the texts of the table's fields in one read, the
  /// other fields value by value through OnGetValue. Returns the values' length.
  std::size_t DataCells(std::string& line, TExpCellValue& cell) {
    std::size_t length = 0;
    if (!FRowTexts) {
      for (TExpField* field : FFieldList) length += HostCell(line, *field, cell);
      return length;
    }
    const std::span<const std::string_view> texts = FRowTexts->Read(FAssi.RecNo);
    for (const std::string_view text : texts) length += text.size();
    if (FTextFields.size() == FFieldList.size()) {
      FAssi.CellFontColor = clNone;
      FWriter->TextCells(FState, line, FFieldList, texts);
      return length;
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < FFieldList.size(); ++i) {
      if (FIsText[i]) {
        FAssi.CellFontColor = clNone;
        FWriter->TextCells(FState, line, std::span(FFieldList).subspan(i, 1), texts.subspan(next++, 1));
      } else {
        length += HostCell(line, *FFieldList[i], cell);
      }
    }
    return length;
  }

  /// One data cell asked from the host.
  std::size_t HostCell(std::string& line, TExpField& field, TExpCellValue& cell) {
    FAssi.CellFontColor = clNone;
    cell.Reset();
    FAssi.OnGetValue(FAssi, field, cell);
    MakeValidUtf8(cell.Value);
    FWriter->Cell(FState, line, field, cell);
    return cell.Value.size();
  }

  /// The end of a pass of the record loop: the next record (when the pass used its record),
  /// the progress and the line counters.
  void EndPass(bool incRecNo) {
    if (incRecNo) {
      if (FAssi.OnNextRecord) FAssi.OnNextRecord(FAssi);
      ++FAssi.RecNo;
      FAssi.SkipNotSelRecords();
      if (!FPreview && FServices.OnProgress) FServices.OnProgress(FAssi.RecNo);
    }
    ++FState.LineNoInternal2;
    ++FState.OddEvenIndicator;
    FAssi.IsLineEven = !FState.IsLineOdd();
  }

  /// Tables of at least this many records are rendered ahead on two threads.
  static constexpr std::int64_t kRenderAheadMinRecords = 20000;

  /// Where every record left is one data line of the host's table (and the writer's lines
  /// depend on nothing before them), the lines of a large table are rendered on two threads
  /// (LinesAhead) while this thread writes them and passes the records as the record loop
  /// does: the same events in the same order, without the values' events. Otherwise nothing
  /// happens here. False when the host ended the records.
  bool RenderAhead() {
    if (FPreview || !FRowTexts || FTextFields.size() != FFieldList.size() || !FState.Sink ||
        FState.HasGroupHeader)
      return true;
    if (FAssi.OnGetRecordKey && !FAssi.SelectedKeys.empty()) return true;  // records skipped
    const std::int64_t end = FAssi.RecordTable->LineRecordCount();
    if (end - FAssi.RecNo < kRenderAheadMinRecords || UsableCores() < 2) return true;
    std::unique_ptr<ExportWriter> copy = FWriter->LineCopy();
    if (!copy) return true;

    if (!FAssi.OnHasNextRecord(FAssi)) return false;
    LinesAhead ahead(*FWriter, std::move(copy), FState, *FAssi.RecordTable, FTextFields,
                     FAssi.RecNo, end);
    bool asked = true;  // the host's answer for the first record is known
    for (int b = 0; b < ahead.BlockCount(); ++b) {
      const LinesAhead::Block& block = ahead.Wait(b);
      std::size_t written = 0;
      int lines = 0;
      bool more = true;
      for (const std::size_t lineEnd : block.Ends) {
        if (!asked && !FAssi.OnHasNextRecord(FAssi)) {
          more = false;
          break;
        }
        asked = false;
        if (lineEnd > written) ++lines;
        written = lineEnd;
        FAssi.CellFontColor = clNone;
        ++FState.RecNoInternal;
        EndPass(true);
      }
      if (lines > 0) FState.Sink->OutputLines(std::string_view(block.Text).substr(0, written), lines);
      ahead.Release(b);
      if (!more) return false;
    }
    return true;
  }

  /// The host's footer, with the preview's note when the preview was cut.
  void WriteFooter(bool stoppedAtLimit) {
    std::string footer;
    if (FWriter->AsksFooter() && FAssi.OnGetFooter) FAssi.OnGetFooter(FAssi, footer);
    MakeValidUtf8(footer);
    if (stoppedAtLimit) {
      const std::string note =
          FormatMessage(txt::kPreviewNote, {std::to_string(FAssi.PreviewMaxRecords)});
      footer = footer.empty() ? note : footer + "\r\n" + note;
    }
    FWriter->Footer(FState, footer);
  }

  /// A complete file replaces the destination; an incomplete one is dropped and the
  /// destination stays as it was.
  bool CommitFile(bool complete) {
    if (!FFile) return complete;
    if (!complete) {
      FFile->Discard();
      return false;
    }
    if (FileResult committed = FFile->Commit(); !committed) {
      FMessages.Error(std::string(txt::kCannotCreate) + "\n\n" + committed.Message);
      return false;
    }
    return true;
  }

  void TakePreview() {
    if (FFile || !FWriter->UsesLineSink()) {
      Result.Preview = PreviewKind::Document;
      Result.PreviewFile = FFileName;
      return;
    }
    Result.Preview = FFormat == efHTML  ? PreviewKind::Html
                     : FFormat == efXML ? PreviewKind::Xml
                                        : PreviewKind::Text;
    Result.PreviewText = FLines.TakeText();
  }

  bool PutOnClipboard() {
    ClipboardContent content;
    const std::string& text = FLines.Text();
    if (FFormat == efRTF) {
      content.RichText = Utf8ToAnsi(text);
    } else if (FFormat == efHTML) {
      content.HtmlFormat = BuildHtmlClipboardData(text);
      content.HtmlSource = text;
      content.UnicodeText = text;
    } else {
      content.UnicodeText = text;
    }
    if (FServices.Clipboard && FServices.Clipboard->Put(content)) return true;
    FMessages.Error(txt::kClipboardUnavailable);
    return false;
  }

  /// A written file is opened or printed afterwards when the settings ask for it.
  void OpenOrPrint() {
    if (FPreview || !Result.Exported || FSettings.CopyToClipBoard || FFormat == efPrint ||
        Result.FileToOpen.empty() || !FServices.Launcher)
      return;
    if (FSettings.OpenAfterExport) FServices.Launcher->Open(Result.FileToOpen);
    if (FSettings.PrintAfterExport) FServices.Launcher->Print(Result.FileToOpen);
  }

  TExportAssi& FAssi;
  TExportSettings& FSettings;
  const bool FPreview;
  ExportServices& FServices;
  IMessages& FMessages;
  const TExpFormat FFormat;
  bool FToClipboard = false;
  bool FHighlight = false;
  std::string FFileName;
  OutputFields FOutput;
  ExportRunState FState{FAssi, FOutput};
  std::unique_ptr<ExportWriter> FWriter;
  // The output fields in order, which of them the host's table gives (and those), and the
  // reader of their texts (none without such fields).
  std::vector<TExpField*> FFieldList;
  std::vector<char> FIsText;
  std::vector<TExpField*> FTextFields;
  std::unique_ptr<RowTexts> FRowTexts;
  StringListSink FLines;
  std::unique_ptr<FileLineSink> FFile;
};

}  // namespace

ExportRunResult RunExport(TExportAssi& assi, TExportSettings& settings, bool preview,
                          ExportServices& services) {
  if (!services.Messages) throw std::logic_error("The export run needs a message interface.");
  ExportRunner runner(assi, settings, preview, services);
  return runner.Run();
}

void LoadExportSection(TCustomIniFile& ini, const std::string& section, TExportAssi& assi,
                       TExportSettings& settings, ExportServices& services) {
  settings.Load(ini, section, assi.HtmlTemplateID);
  LoadFieldProps(assi.Fields, ini, section, assi.FieldsAllowMove, assi.FieldsAllowHide);
  if (services.OnLoadSettings) services.OnLoadSettings(ini, section);
  ApplyEvenLineFontRule(assi, settings);
}

bool LoadExportProfile(TExportAssi& assi, const std::string& profileName,
                       TExportSettings& settings, ExportServices& services) {
  if (!services.Messages) throw std::logic_error("The export run needs a message interface.");
  TLmIni ini(assi.IniFileName, assi.IniFormat, services.Messages);
  ini.SaveAtFree = false;
  // The dialog's last state first, then the template over it.
  LoadExportSection(ini, std::string(kExportSettingsSection), assi, settings, services);

  TLmProfiles profiles;
  profiles.SetFileName(assi.IniFileName);
  profiles.SectionPrefix = std::string(kExportProfilePrefix);
  profiles.Messages = services.Messages;
  profiles.LoadFromIni(ini, kExportProfilePrefix);
  const int index = profiles.IndexOfName(profileName);
  if (index < 0) {
    std::string text = FormatMessage(export_text::kProfileMissing, {profileName});
    if (profiles.Count() > 0) {
      text += "\n";
      text += export_text::kProfilesThere;
      for (int i = 0; i < profiles.Count(); ++i) text += "\n  " + profiles[i]->Name;
    }
    services.Messages->Error(text);
    return false;
  }
  LoadExportSection(ini, std::string(kExportProfilePrefix) + std::to_string(profiles[index]->ID),
                    assi, settings, services);
  return true;
}

bool RunBatchExport(TExportAssi& assi, const std::string& profileName,
                    const std::string& fileName, ExportServices& services) {
  TExportSettings settings;
  if (!LoadExportProfile(assi, profileName, settings, services)) return false;
  settings.Destination = fileName;
  settings.CopyToClipBoard = false;
  return RunExport(assi, settings, false, services).Exported;
}

std::vector<std::string> ExportProfileNames(const std::string& iniFileName) {
  TLmIni ini(iniFileName);
  ini.SaveAtFree = false;
  TLmProfiles profiles;
  profiles.SetFileName(iniFileName);
  profiles.SectionPrefix = std::string(kExportProfilePrefix);
  profiles.LoadFromIni(ini, kExportProfilePrefix);
  std::vector<std::string> names;
  for (int i = 0; i < profiles.Count(); ++i) names.push_back(profiles[i]->Name);
  return names;
}

bool CanWriteFormat(TExpFormat format) {
  // The Word format of the original program (a document driven through Word itself) has no
  // writer here; RTF opens in every word processor.
  return format != efWord;
}

}  // namespace lw
