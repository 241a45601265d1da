#include "export/ExportRun.h"

#include <cstdio>
#include <stdexcept>

#include "export/ExportDialogRules.h"
#include "export/MarkupWriters.h"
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

}  // namespace

ExportRunResult RunExport(TExportAssi& assi, TExportSettings& settings, bool preview,
                          ExportServices& services) {
  if (!services.Messages) throw std::logic_error("The export run needs a message interface.");
  IMessages& messages = *services.Messages;
  ExportRunResult result;

  // 2. Format and link options.
  const TExpFormat format = settings.ExpFormat;
  if (format == efWord && !preview) {  // stored, never written
    messages.Error(FormatMessage(txt::kFormatUnavailable, {ExpFormatToCaption(format)}));
    return result;
  }
  assi.ExpFormat = format;
  assi.IsPreview = preview;
  assi.CreateLinks1 = !assi.CreateLinks1Caption.empty() && settings.CreateLinks1;
  assi.CreateLinks2 = !assi.CreateLinks2Caption.empty() && settings.CreateLinks2;
  const bool toClipboard = !preview && settings.CopyToClipBoard && ClipboardAllowed(format);

  // 3. Preview limit and group-header highlighting.
  assi.PreviewMaxRecords = 20;
  bool highlight = false;
  if (assi.OnHighlightGroupHeader) assi.OnHighlightGroupHeader(assi, highlight);

  // 4./5. Destination file name.
  const std::string extension = ExpFormatExtension(format, settings.ImageFormat());
  if (!toClipboard && format != efPrint)
    settings.Destination = DestinationWithExtension(settings.Destination, extension);
  std::string fileName;
  const bool needsPreviewFile =
      preview && (IsReportFormat(format) || format == efRTF || format == efExcel);
  if (needsPreviewFile) {
    if (services.PreviewFolder.empty()) services.PreviewFolder = MakePrivateTempFolder();
    fileName = PreviewFileName(services.PreviewFolder, PreviewExtension(format));
  } else if (!preview && !toClipboard) {
    fileName = settings.Destination;
  }

  // 7. Destination check.
  bool passed = preview || toClipboard || format == efPrint;
  if (!passed) {
    DestinationCheck check(messages, settings, format);
    passed = check.Run(fileName, result.FocusDestination);
  }
  if (!passed) return result;

  // 8. The host's required events.
  if (!assi.OnHasNextRecord) throw std::logic_error("OnHasNextRecord must be assigned.");
  if (!assi.OnGetValue) throw std::logic_error("OnGetValue must be assigned.");
  result.CheckPassed = true;

  // 9. History and progress.
  if (!preview) {
    if (!toClipboard && format != efPrint) settings.AddDestinationToHistory(settings.Destination);
    if (services.OnProgressStart) services.OnProgressStart(assi.MaxRecords);
  }

  // 10./11. Counters and output fields.
  OutputFields output;
  ChooseOutputFields(assi.Fields, assi.ConfigFields, format, output);
  ExportRunState run(assi, output);
  run.Messages = &messages;
  run.IsPreview = preview;
  run.ToClipboard = toClipboard;
  run.HighlightGroupHeader = highlight;
  run.UseLinesOdd = settings.UseLinesOdd;
  run.LineSpacingTopBottom = assi.LineSpacingEnabled ? settings.LineSpacing / 10.0 : 0.0;
  run.FileName = fileName;
  assi.IsLineEven = !run.IsLineOdd();
  if (output.Fields.Count() == 0) {
    const std::string text = FormatMessage(txt::kNoFields, {txt::kFieldsPage});
    if (preview) {
      result.Preview = PreviewKind::Message;
      result.PreviewText = text;
    } else {
      messages.Info(text);
    }
    return result;
  }

  // 12. First record.
  assi.RecNo = 0;
  bool doIt = true;
  if (assi.OnFirstRecord) assi.OnFirstRecord(assi, format, doIt);
  assi.SkipNotSelRecords();
  if (!doIt) return result;

  // 13. Report formats go to the report.
  if (IsReportFormat(format)) {
    ReportRequest request{assi,     settings, output,   format,
                          preview ? pefImage : ExpFormatToPrintExport(format, settings.CopyToClipBoard),
                          preview,  fileName, {}};
    if (!services.RunReport && !preview)
      messages.Error(FormatMessage(txt::kFormatUnavailable, {ExpFormatToCaption(format)}));
    const bool reported = services.RunReport && services.RunReport(request);
    result.Exported = reported;
    if (preview) {
      result.Preview = PreviewKind::Image;
      result.PreviewFile = fileName;
    } else if (reported && !settings.CopyToClipBoard && !request.FileToOpen.empty()) {
      result.FileToOpen = request.FileToOpen;
    }
  } else {
    std::unique_ptr<ExportWriter> writer = MakeWriter(format, settings, assi, toClipboard, services);
    if (!writer) throw std::logic_error(std::string("No writer for ") + ExpFormatToStr(format));

    StringListSink lines;
    std::unique_ptr<FileLineSink> file;
    if (writer->UsesLineSink()) {
      if (!fileName.empty()) {
        file = std::make_unique<FileLineSink>(fileName, FileEncodingFor(format, settings));
        if (FileResult opened = file->Open(); !opened) {
          messages.Error(std::string(txt::kCannotCreate) + "\n\n" + opened.Message);
          return result;
        }
        run.Sink = file.get();
      } else {
        run.Sink = &lines;
      }
    }

    // 14. Header.
    writer->Begin(run);

    // 15. Record loop.
    std::vector<std::string> cells;
    std::string line;
    TExpCellValue cell;
    bool stoppedAtLimit = false;
    const bool asksGroups = writer->AsksGroupHeaders();
    while (assi.OnHasNextRecord(assi)) {
      if (preview && run.RecNoInternal >= assi.PreviewMaxRecords) {
        stoppedAtLimit = true;
        break;
      }
      std::size_t valueLength = 0;
      bool isNewGroup = false;
      bool printBand = false;
      bool incRecNo = true;
      cells.clear();
      if (asksGroups && assi.OnGetGroupHeader)
        assi.OnGetGroupHeader(assi, cells, isNewGroup, printBand, incRecNo);
      // File names are bytes; what people read is valid UTF-8 (links keep the raw bytes).
      for (std::string& c : cells) MakeValidUtf8(c);
      run.HasGroupHeader = run.HasGroupHeader || !cells.empty();

      line.clear();
      const bool groupLine = isNewGroup && printBand;
      writer->LineBegin(run, line, groupLine);
      if (groupLine) {
        run.OddEvenIndicator = 0;
        assi.IsLineEven = !run.IsLineOdd();
        writer->GroupHeader(run, line, cells);
        valueLength += cells.size();
      }
      if (run.HasGroupHeader && !isNewGroup) writer->LeadingCells(run, line);
      if (!isNewGroup) {
        for (TExpField* field : output.Fields) {
          assi.CellFontColor = clNone;
          cell.Reset();
          assi.OnGetValue(assi, *field, cell);
          MakeValidUtf8(cell.Value);
          valueLength += cell.Value.size();
          writer->Cell(run, line, *field, cell);
        }
        ++run.RecNoInternal;
      }
      if (valueLength > 0) {
        writer->LineEnd(run, line);
        if (run.Sink) run.Sink->OutputLn(line);
      }
      if (incRecNo) {
        if (assi.OnNextRecord) assi.OnNextRecord(assi);
        ++assi.RecNo;
        assi.SkipNotSelRecords();
        if (!preview && services.OnProgress) services.OnProgress(assi.RecNo);
      }
      ++run.LineNoInternal2;
      ++run.OddEvenIndicator;
      assi.IsLineEven = !run.IsLineOdd();
    }
    writer->AfterLastRecord(run);

    // 16. Footer, with the preview's note when the preview was cut.
    std::string footer;
    if (writer->AsksFooter() && assi.OnGetFooter) assi.OnGetFooter(assi, footer);
    MakeValidUtf8(footer);
    if (stoppedAtLimit) {
      const std::string note =
          FormatMessage(txt::kPreviewNote, {std::to_string(assi.PreviewMaxRecords)});
      footer = footer.empty() ? note : footer + "\r\n" + note;
    }
    writer->Footer(run, footer);
    bool complete = writer->Finish(run);
    result.RecordsWritten = run.RecNoInternal;

    // 17. Disposal.
    if (file) {
      if (complete) {
        if (FileResult committed = file->Commit(); !committed) {
          messages.Error(std::string(txt::kCannotCreate) + "\n\n" + committed.Message);
          complete = false;
        }
      } else {
        file->Discard();
      }
    }
    if (complete && preview) {
      if (file || !writer->UsesLineSink()) {
        result.Preview = PreviewKind::Document;
        result.PreviewFile = fileName;
      } else {
        result.Preview = format == efHTML  ? PreviewKind::Html
                         : format == efXML ? PreviewKind::Xml
                                           : PreviewKind::Text;
        result.PreviewText = lines.TakeText();
      }
    } else if (complete && toClipboard) {
      ClipboardContent content;
      const std::string& text = lines.Text();
      if (format == efRTF) {
        content.RichText = Utf8ToAnsi(text);
      } else if (format == efHTML) {
        content.HtmlFormat = BuildHtmlClipboardData(text);
        content.HtmlSource = text;
        content.UnicodeText = text;
      } else {
        content.UnicodeText = text;
      }
      if (!services.Clipboard || !services.Clipboard->Put(content)) {
        messages.Error(txt::kClipboardUnavailable);
        complete = false;
      }
    }
    result.Exported = complete;
    if (complete && !preview && !toClipboard) result.FileToOpen = fileName;
  }

  // 18. Open or print the written file.
  if (!preview && result.Exported && !settings.CopyToClipBoard && format != efPrint &&
      !result.FileToOpen.empty() && services.Launcher) {
    if (settings.OpenAfterExport) services.Launcher->Open(result.FileToOpen);
    if (settings.PrintAfterExport) services.Launcher->Print(result.FileToOpen);
  }
  return result;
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
