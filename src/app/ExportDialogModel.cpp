/*
 * Backs the export dialog. TPreviewScheduler decides when the preview is rebuilt, driven by a
 * clock that Tick polls. TablePreviewWriter collects RTF and Excel output as a table for the
 * preview. TExportDialogModel loads and saves the dialog's settings and export templates in the
 * program's ini file, tracks which template is current, and runs the export or the preview. Close
 * only acts after Open: it writes the settings section back and removes the preview folder, and
 * the destructor removes that folder too. BuildPreview temporarily replaces the writer factory,
 * the print tool's page sink and the record callback, and restores them on every way out.
 */
#include "app/ExportDialogModel.h"

#include <exception>

#include "export/ExpField.h"
#include "foundation/LmIni.h"
#include "platform/OpenFile.h"

namespace lw {

// ---------------------------------------------------------------- TPreviewScheduler

TPreviewScheduler::TPreviewScheduler(Clock clock) : FClock(std::move(clock)) {
  // The poll timer starts at construction, so the first poll in Tick comes kPollMs later.
  FLastPoll = FClock();
}

void TPreviewScheduler::SetLoading(bool loading) {
  // Only a real change fires OnLoading, so the host is never told the same state twice.
  if (FLoading == loading) return;
  FLoading = loading;
  if (OnLoading) OnLoading(loading);
}

void TPreviewScheduler::SetAutoPreview(bool on) {
  if (FAuto == on) return;
  FAuto = on;
  if (on) {
    RequestRefresh();
  } else {
    // Switching auto preview off drops the pending request and the delay. The loading state stays
    // on while a preview still runs; PreviewFinished clears it.
    FNeeded = false;
    FDelayRunning = false;
    if (!FInProgress) SetLoading(false);
    if (OnManualHint) OnManualHint(ManualPreviewHint());
  }
}

void TPreviewScheduler::RequestRefresh() {
  // Until FInitialised is set, every request is ignored.
  if (!FInitialised) return;
  if (!FAuto) {
    if (OnManualHint) OnManualHint(ManualPreviewHint());
    return;
  }
  FNeeded = true;
  // A preview of the old state is of no use any more: it stops and the next one starts
  // after the delay, from the changed state.
  if (FInProgress && OnCancel) OnCancel();
  // Only the first request of a burst starts the delay, and later ones keep its start time.
  // Requests at t and t+50 therefore lead to one refresh at t+kDelayMs, not at t+50+kDelayMs.
  if (!FDelayRunning) {
    FDelayRunning = true;
    FDelayStart = FClock();
    SetLoading(true);
  }
}

void TPreviewScheduler::Refresh() {
  FNeeded = false;
  // FInProgress blocks further starts until PreviewFinished. Without OnRefresh the preview
  // finishes at once, so this state never sticks.
  FInProgress = true;
  ++FRefreshes;
  SetLoading(true);
  if (OnRefresh) OnRefresh();
  else PreviewFinished();
}

// Two timers run here. When the delay expires, a pending refresh starts unless a preview is
// running. The poll every kPollMs catches a request left pending because a preview was still
// running when the delay ended; it refreshes once PreviewFinished has cleared FInProgress.
void TPreviewScheduler::Tick() {
  const std::int64_t now = FClock();
  if (FDelayRunning && now - FDelayStart >= kDelayMs) {
    FDelayRunning = false;
    if (FNeeded && !FInProgress) Refresh();
  }
  if (now - FLastPoll >= kPollMs) {
    FLastPoll = now;
    if (FAuto && FNeeded && !FInProgress && !FDelayRunning) Refresh();
  }
}

void TPreviewScheduler::RefreshNow() {
  // A manual refresh is refused while a preview runs. Otherwise it drops the delay and starts at
  // once, even with auto preview off.
  if (FInProgress) return;
  FDelayRunning = false;
  Refresh();
}

void TPreviewScheduler::PreviewFinished() {
  FInProgress = false;
  // The loading state stays on when another refresh is pending or its delay is running.
  if (!FDelayRunning && !FNeeded) SetLoading(false);
}

// ---------------------------------------------------------------- table preview

namespace {

/// Collects the preview records of RTF and Excel as a table.
class TablePreviewWriter : public ExportWriter {
 public:
  // Keeps references only, so the table and the settings must outlive the writer.
  TablePreviewWriter(TPreviewTable& table, const TExportSettings& settings)
      : FTable(table), FSettings(settings) {}

  // Cells go into the table; the text line passed to each method is left untouched.
  bool UsesLineSink() const override { return false; }

  // Each run starts from an empty table and fills one caption and one alignment per output field,
  // in field order, so the columns line up with the row cells.
  void Begin(ExportRunState& run) override {
    FTable = TPreviewTable();
    FTable.FontHeader = FSettings.FontHeader;
    FTable.FontGroupHeader = FSettings.FontGroupHeader;
    FTable.FontLinesOdd = FSettings.FontLinesOdd;
    FTable.FontLinesEven = FSettings.FontLinesEven;
    // With fndNone the table is marked to show no caption row.
    FTable.ShowCaptions = FSettings.FieldNamesDisplayType != fndNone;
    for (const TExpField* field : run.Output.Fields) {
      FTable.Captions.push_back(GetFieldNamesDisplay(*field, FSettings.FieldNamesDisplayType));
      FTable.Alignments.push_back(field->Alignment);
    }
  }
  void LineBegin(ExportRunState& run, std::string&, bool groupHeaderLine) override {
    FRow = TPreviewTable::Row();
    FRow.GroupHeader = groupHeaderLine;
    // The run decides odd or even, which picks between the two line fonts stored above.
    FRow.Odd = run.IsLineOdd();
  }
  void LeadingCells(ExportRunState&, std::string&) override {}
  void GroupHeader(ExportRunState&, std::string&, const std::vector<std::string>& cells) override {
    for (const std::string& cell : cells) {
      FRow.Cells.push_back(cell);
      // Group header cells carry clNone, so Cells and CellColors keep the same length.
      FRow.CellColors.push_back(clNone);
    }
  }
  void Cell(ExportRunState& run, std::string&, TExpField&, const TExpCellValue& cell) override {
    // Prefix and suffix are joined to the value in one cell. The cell's colour is the one the
    // run's assistant holds for this cell.
    FRow.Cells.push_back(cell.Prefix + cell.Value + cell.Suffix);
    FRow.CellColors.push_back(run.Assi.CellFontColor);
  }
  // The finished row is moved into the table; the next LineBegin starts a fresh one.
  void LineEnd(ExportRunState&, std::string&) override { FTable.Rows.push_back(std::move(FRow)); }
  void Footer(ExportRunState&, const std::string& footer) override { FTable.Footer = footer; }

 private:
  TPreviewTable& FTable;
  const TExportSettings& FSettings;
  TPreviewTable::Row FRow;
};

}  // namespace

// ---------------------------------------------------------------- TExportDialogModel

TExportDialogModel::TExportDialogModel(TExportAssi& assi, ExportServices& services,
                                       TLmPrintTool& printTool, IMessages& messages)
    : Fields(assi, messages),
      FAssi(assi),
      FServices(services),
      FPrintTool(printTool),
      FMessages(messages) {
  // Templates live in the same ini file as the dialog's settings, in sections starting with
  // kExportProfilePrefix.
  Profiles.SetFileName(assi.IniFileName);
  Profiles.SectionPrefix = std::string(kExportProfilePrefix);
  Profiles.Messages = &messages;
  Profiles.OnProfileLoad = [this](TLmProfile* profile, TCustomIniFile* ini,
                                  const std::string& section) {
    // A load without a profile or without a file falls back to the defaults. In both cases
    // OnStateLoaded lets the host show the new state.
    if (profile && ini)
      LoadSection(*ini, section);
    else
      ApplyDefaults();
    if (OnStateLoaded) OnStateLoaded();
  };
  Profiles.OnProfileSave = [this](TLmProfile&, TCustomIniFile* ini, const std::string& section) {
    // Without a file nothing is written, and the save reports failure.
    if (!ini) return false;
    SaveSection(*ini, section);
    return true;
  };
  Profiles.OnUseProfile = [this](int index) { FCurrentProfile = index; };
}

TExportDialogModel::~TExportDialogModel() {
  // Covers the case where Close was never called.
  if (!FServices.PreviewFolder.empty()) {
    RemovePrivateTempFolder(FServices.PreviewFolder);
    FServices.PreviewFolder.clear();
  }
}

void TExportDialogModel::LoadSection(TCustomIniFile& ini, const std::string& section) {
  // The services load the print tool's page setup and PDF options (AttachPrintTool).
  LoadExportSection(ini, section, FAssi, Settings, FServices);
  // The current field filter is applied again, so the shown fields match it after the field
  // properties were reloaded.
  Fields.FilterFields(Fields.Filter());
}

void TExportDialogModel::SaveSection(TCustomIniFile& ini, const std::string& section) {
  Settings.Save(ini, section, FAssi.HtmlTemplateID);
  SaveFieldProps(FAssi.Fields, ini, section);
  FPrintTool.SaveSettings(ini, section);
}

void TExportDialogModel::ApplyDefaults() {
  Settings = TExportSettings();
  Settings.ExpFormat = efPDF;
  // The default field set replaces the fields, and the filter is emptied.
  FAssi.Fields.Assign(FAssi.DefFields);
  Fields.FilterFields("");
  TLmIni empty("");
  // The print tool's settings are reset by loading them from a fresh TLmIni instead of the
  // program's file.
  FPrintTool.LoadSettings(empty, std::string(kExportSettingsSection));
}

void TExportDialogModel::Open(const TCommandLine* commandLine) {
  {
    TLmIni ini(FAssi.IniFileName, FAssi.IniFormat, &FMessages);
    ini.SaveAtFree = false;
    // The settings section is loaded before the template list. No template is current afterwards,
    // even if loading used one.
    LoadSection(ini, std::string(kExportSettingsSection));
    Profiles.LoadFromIni(ini, kExportProfilePrefix);
  }
  FCurrentProfile = -1;
  // The command line is applied after the ini, so its values win. The even-line font rule is
  // applied only in this case.
  if (commandLine) {
    ApplyCommandLineAtOpen(FAssi, *commandLine, Profiles, Settings);
    ApplyEvenLineFontRule(FAssi, Settings);
  }
  FOpen = true;
}

void TExportDialogModel::Close() {
  // Close acts once per Open; a second call does nothing.
  if (!FOpen) return;
  FOpen = false;
  {
    TLmIni ini(FAssi.IniFileName, FAssi.IniFormat, &FMessages);
    SaveSection(ini, std::string(kExportSettingsSection));
    // The settings are written to the file at once, inside the block, before the preview folder
    // goes.
    ini.UpdateFile();
  }
  if (!FServices.PreviewFolder.empty()) {
    RemovePrivateTempFolder(FServices.PreviewFolder);
    FServices.PreviewFolder.clear();
  }
}

// --- format and destination

bool TExportDialogModel::LinkBoxVisible() const {
  return !FAssi.CreateLinks1Caption.empty() || !FAssi.CreateLinks2Caption.empty();
}

FormatView TExportDialogModel::View() const {
  return lw::ChooseFormat(Settings.ExpFormat, Settings.CopyToClipBoard, LinkBoxVisible());
}

std::string TExportDialogModel::Extension() const {
  return ExpFormatExtension(Settings.ExpFormat, Settings.ImageFormat());
}

void TExportDialogModel::ChooseFormat(TExpFormat format) {
  Settings.ExpFormat = format;
  const FormatView view = View();
  // The clipboard choice follows what View allows for the new format.
  Settings.CopyToClipBoard = view.CopyToClipboard;
  // Print has no file, so only the other formats get the destination's extension changed to the
  // new format's.
  if (format != efPrint && !Settings.Destination.empty())
    Settings.Destination = ChangeDestinationExt(Settings.Destination, Extension());
}

void TExportDialogModel::SetCopyToClipboard(bool clipboard) {
  // The clipboard stays off for formats that do not allow it, whatever the caller asks.
  Settings.CopyToClipBoard = clipboard && ClipboardAllowed(Settings.ExpFormat);
}

void TExportDialogModel::InsertDestDir() {
  // Without a destination folder the destination is left unchanged.
  if (FAssi.DestDir.empty()) return;
  Settings.Destination = lw::InsertDestDir(Settings.Destination, FAssi.DestDir);
}

// --- templates

std::vector<std::string> TExportDialogModel::ProfileNames() const {
  std::vector<std::string> names;
  for (const TLmProfile* profile : Profiles) names.push_back(profile->Name);
  return names;
}

void TExportDialogModel::ApplyProfile(int index) {
  // An index out of range is ignored and the current template stays as it was.
  if (index < 0 || index >= Profiles.Count()) return;
  Profiles.ProfileUseByIndex(index);
  FCurrentProfile = index;
}

int TExportDialogModel::SaveProfile() {
  // When no template is current, the call becomes SaveProfileAs with no name.
  if (FCurrentProfile < 0 || FCurrentProfile >= Profiles.Count()) return SaveProfileAs("");
  return Profiles.ProfileSave(FCurrentProfile);
}

int TExportDialogModel::SaveProfileAs(const std::string& name) {
  const int index = Profiles.ProfileSaveAs(name);
  // A failed save (negative index) leaves the current template unchanged.
  if (index >= 0) FCurrentProfile = index;
  return index;
}

int TExportDialogModel::NewProfile(const std::string& givenName) {
  std::string name = givenName;
  // Without a given name, the user is asked, with a unique name built from "Neu" as the
  // suggestion. A cancelled or empty answer returns -1.
  if (name.empty()) {
    const auto answer = FMessages.InputBox("Vorlage neu erstellen mit Namen", "Name:",
                                           Profiles.GetUniqueName("Neu"));
    if (!answer || answer->empty()) return -1;
    name = *answer;
  }
  // A name already in the list is refused with an error, and -1 is returned.
  if (Profiles.IndexOfName(name) >= 0) {
    FMessages.Error("Der Name \"" + name +
                    "\" existiert bereits. Bitte wählen Sie einen eindeutigen Namen.");
    return -1;
  }
  const int index = Profiles.ProfileNew(name, true);
  // Written at once, as every change of the template list is.
  Profiles.ProfileSave(index);
  FCurrentProfile = index;
  return index;
}

bool TExportDialogModel::RenameProfile(int index, const std::string& newName) {
  if (index < 0 || index >= Profiles.Count() || newName.empty()) return false;
  // Renaming the current template goes the normal way.
  if (index == FCurrentProfile) return Profiles.ProfileRename(index, newName);
  // Another template than the current one keeps its settings: only its name is written.
  const bool saved = Profiles.Saved();
  // Profile use and the saved flag are switched off only around the rename, then put back as they
  // were.
  Profiles.ProfileUseEnabled = false;
  Profiles.SetSaved(false);
  const bool renamed = Profiles.ProfileRename(index, newName);
  Profiles.SetSaved(saved);
  Profiles.ProfileUseEnabled = true;
  if (renamed) {
    TLmIni ini(FAssi.IniFileName, FAssi.IniFormat, &FMessages);
    // Only the name key is written, into that template's own section: prefix plus ID, so ID 3
    // gives kExportProfilePrefix followed by "3".
    IniKeyWriter keys(ini, std::string(kExportProfilePrefix) + std::to_string(Profiles[index]->ID));
    TLmProfile::DeclareNameKey(*Profiles[index], keys);
  }
  return renamed;
}

bool TExportDialogModel::DeleteProfile(int index) {
  if (index < 0 || index >= Profiles.Count()) return false;
  if (!FMessages.Ask("Eintrag \"" + Profiles[index]->Name + "\" löschen?")) return false;
  Profiles.ProfileDelete(index);
  // Keeps FCurrentProfile on the same template after the indices shift. With current 4: deleting 2
  // gives 3, deleting 4 gives -1, deleting 5 leaves 4.
  if (FCurrentProfile == index)
    FCurrentProfile = -1;
  else if (FCurrentProfile > index)
    --FCurrentProfile;
  return true;
}

// --- runs

TPreview TExportDialogModel::BuildPreview() {
  TPreview preview;
  // Each preview starts uncancelled; the flag is set elsewhere to stop the record loop below.
  FCancelPreview = false;
  // The preview works on a copy: it must not change what the user is typing (the run puts
  // the format's extension into the destination).
  TExportSettings settings = Settings;
  TPreviewTable table;
  TPreviewPages pages;

  auto savedFactory = FServices.WriterFactory;
  IPageSink* savedSink = FPrintTool.PreviewPages;
  auto savedHasNext = FAssi.OnHasNextRecord;
  // The destructor puts back the factory, sink and callback on every return, including the
  // exception path.
  struct Restore {
    TExportDialogModel& M;
    decltype(savedFactory)& Factory;
    IPageSink* Sink;
    decltype(savedHasNext)& HasNext;
    ~Restore() {
      M.FServices.WriterFactory = Factory;
      M.FPrintTool.PreviewPages = Sink;
      M.FAssi.OnHasNextRecord = HasNext;
    }
  } restore{*this, savedFactory, savedSink, savedHasNext};

  const TExpFormat format = settings.ExpFormat;
  // Only RTF and Excel are collected as a table. The other formats go to the print tool's pages or
  // to the run's preview text.
  if (format == efRTF || format == efExcel)
    FServices.WriterFactory = [&table](TExpFormat, const TExportSettings& s, TExportAssi&) {
      return std::make_unique<TablePreviewWriter>(table, s);
    };
  FPrintTool.PreviewPages = &pages;
  if (savedHasNext)
    FAssi.OnHasNextRecord = [this, &savedHasNext](TExportAssi& assi) {
      return !FCancelPreview && savedHasNext(assi);
    };

  ExportRunResult result;
  try {
    // The third argument marks this as a preview run.
    result = RunExport(FAssi, settings, true, FServices);
  } catch (const std::exception& e) {
    preview.Kind = PreviewKind::Message;
    preview.Text = std::string("Vorschau nicht möglich.\r\n") + e.what();
    return preview;
  }
  preview.Kind = result.Preview;
  // A preview counts as limited when it reached PreviewMaxRecords; an image preview is never
  // marked limited.
  preview.Limited = result.RecordsWritten >= FAssi.PreviewMaxRecords;
  switch (result.Preview) {
    case PreviewKind::Image:
      preview.Pages = std::move(pages.Pages);
      preview.Limited = false;
      break;
    case PreviewKind::Document:
      preview.Table = std::move(table);
      break;
    default:
      preview.Text = std::move(result.PreviewText);
      break;
  }
  // A run that was stopped shows nothing new.
  if (FCancelPreview) preview.Kind = PreviewKind::None;
  return preview;
}

ExportRunResult TExportDialogModel::Export(bool previewInProgress) {
  // When MayStartExport refuses, nothing runs and a default result is returned. Unlike the
  // preview, the real export works on Settings itself.
  if (!MayStartExport(previewInProgress, FMessages)) return {};
  return RunExport(FAssi, Settings, false, FServices);
}

}  // namespace lw
