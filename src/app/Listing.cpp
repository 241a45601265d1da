#include "app/Listing.h"

#include <sys/stat.h>

#include "columns/FileInfoCol.h"
#include "export/excel/ExcelExport.h"
#include "platform/Printers.h"
#include "foundation/LmIni.h"
#include "foundation/NaturalCompare.h"
#include "scan/FileFilterSettings.h"
#include "platform/PathStatus.h"

namespace lw {
namespace {

constexpr TFileSelType kDefaultColumns[] = {fstFileNameExtReal, fstFileSizeBytes,
                                            fstFileModifyDate, fstFileModifyTime};

// "Fields": identifiers each followed by ",". Unknown identifiers and empty parts are skipped.
std::vector<TFileSelType> ParseFieldList(const std::string& text) {
  std::vector<TFileSelType> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string part =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const TFileSelType value = StrToFileSelType(part, fstNone);
    if (value != fstNone) out.push_back(value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

TListing::TListing(IMessages& messages, ISearchProgress& progress, std::string settingsFile)
    : FolderEditor(FoldersUser, messages),
      FileLS(messages),
      ColTemplates(&messages),
      Search(FoldersUser, messages, progress),
      Records(Search, Layout, ExportAssi),
      FMessages(messages),
      FSettingsFile(std::move(settingsFile)) {
  Now = [] { return lw::Now(); };
  // The listing decides which fields exist and in which order (the chosen columns): a field
  // section of an export template may keep its caption, width and alignment, but never hide
  // a field or move it.
  ExportAssi.FieldsAllowMove = false;
  ExportAssi.FieldsAllowHide = false;
  Export.Messages = &messages;
  // The page formats go to the print tool, whose header, footer and paper also reach the
  // HTML, RTF and Excel writers.
  FPrinters = CreateCupsPrinterSystem();
  PrintTool.SetPrinterSystem(FPrinters.get());
  AttachPrintTool(Export, PrintTool);
  ColTemplates.Profiles().SetFileName(FSettingsFile);
  ColTemplates.OnGetChosen = [this] { return Columns.ChosenValues(); };
  ColTemplates.OnApply = [this](const std::vector<TFileSelType>& columns) {
    Columns.Load(columns, fstNone, Columns.SortAsc());
  };
  FileLS.ProgramName = kProgramName;
  FileLS.OnFileNew = [this](const std::string&) {
    if (FAllowFileNew) LoadFromFile("", false);
    return true;
  };
  FileLS.OnFileOpen = [this](const std::string& name) {
    LoadFromFile(name, true);
    return true;
  };
  FileLS.OnFileSave = [this](const std::string& name, bool) {
    TLmIni ini(name, &FMessages);
    SaveToIni(ini, kListingSection);
    ini.UpdateFile();
    return !ini.Changed;  // a failed write keeps Changed
  };
  FileLS.OnFileNameChanged = [this] {
    if (OnCaptionChanged) OnCaptionChanged(Caption());
  };
  // The page formats draw tree lines, icons (from the icon list the icon column indexes
  // into) and picture previews in their cells.
  Records.Images.Reset = [this] { FCellPictures.Reset(); };
  Records.Images.TreeLines = [this](const std::vector<TTreeSlot>& treeSlots, int height) {
    return FCellPictures.TreeLines(treeSlots, height);
  };
  Records.Images.FileIcon = [this](int index) { return FCellPictures.FileIcon(index); };
  Records.Images.PicturePreview = [this](const std::string& fileName, int boxSide) {
    return FCellPictures.PicturePreview(fileName, boxSide);
  };
  Search.MakeColumnServices = [this] {
    if (!FColumnServices) FColumnServices = std::make_unique<DefaultColumnServices>();
    FCellPictures.SetIcons(&FColumnServices->Icons());
    FColumnServices->OnReaderWarning = OnReaderWarning;
    return FColumnServices->Make();
  };
  FileExtensions.CreateSystemGroups(MediaSystemGroupMasks());
}

TListing::~TListing() { Search.TerminateSearchThread(); }

// ------------------------------------------------------------------------------ settings

void TListing::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  // "fstNone" is a catalogue identifier too: the listing is not sorted.
  ini.WriteString(section, "SortField", std::string(FileSelTypeToStr(Columns.SortField())));
  ini.WriteBool(section, "SortAsc", Columns.SortAsc());
  TFileFilterSettings filters = Filters;
  filters.FileMask = MaskChoice.IncludeField;
  filters.FileMaskExclude = MaskChoice.ExcludeField;
  filters.UserFileMask = MaskChoice.UserFileMask;
  filters.UserFileMaskExclude = MaskChoice.UserFileMaskExclude;
  filters.SaveToIni(ini, section);
  Layout.SaveToIni(ini, section);
  std::string fields;
  for (TFileSelType value : Columns.ChosenValues()) {
    fields += FileSelTypeToStr(value);
    fields += ',';
  }
  ini.WriteString(section, "Fields", fields);
  FoldersUser.SaveToIni(ini, TDirFolderList::kSectionPrefix);
  FileExtensions.SaveToIni(ini, TFileExtList::kSectionPrefix);
}

void TListing::LoadFromIni(TCustomIniFile& ini, const std::string& section, bool loadFolders) {
  const TDateTime now = Now();
  Filters.LoadFromIni(ini, section, now);
  const TFileSelType sortField = StrToFileSelType(
      ini.ReadString(section, "SortField", "fstDirAndFileNameReal"), fstDirAndFileNameReal);
  const bool sortAsc = ini.ReadBool(section, "SortAsc", true);
  Layout.LoadFromIni(ini, section);
  std::vector<TFileSelType> fields = ParseFieldList(ini.ReadString(section, "Fields", ""));
  if (fields.empty()) fields.assign(std::begin(kDefaultColumns), std::end(kDefaultColumns));
  Columns.Load(fields, sortField, sortAsc);
  if (loadFolders) {
    try {
      FoldersUser.LoadFromIni(ini, TDirFolderList::kSectionPrefix);
    } catch (const EClassNotFound&) {
      // A "Class" key naming nothing we know: keep the folders read so far.
    }
  }
  try {
    FileExtensions.LoadFromIni(ini, TFileExtList::kSectionPrefix);
  } catch (const EClassNotFound&) {
  }
  FileExtensions.CreateSystemGroups(MediaSystemGroupMasks());
  MaskChoice.UserFileMask = Filters.UserFileMask;
  MaskChoice.UserFileMaskExclude = Filters.UserFileMaskExclude;
  MaskChoice.DisplayFileMasks(FileExtensions, Filters.FileMask, Filters.FileMaskExclude);
}

void TListing::LoadFromFile(const std::string& fileName, bool loadFolders) {
  TLmIni ini(fileName, &FMessages);
  ini.SaveAtFree = false;
  LoadFromIni(ini, kListingSection, loadFolders);
  AfterLoadSettings();
}

void TListing::AfterLoadSettings() {
  // The column lists are rebuilt by ColumnPicker::Load; the filter fields follow the masks.
  Filters.FileMask = MaskChoice.IncludeField;
  Filters.FileMaskExclude = MaskChoice.ExcludeField;
}

void TListing::LoadProgramSettings() {
  if (FSettingsFile.empty()) return;
  TLmIni ini(FSettingsFile, &FMessages);
  ini.SaveAtFree = false;
  FileLS.LoadFromIni(ini, kFileLSSection);
  FAllowFileNew = false;  // the reset of a new file must not load the defaults twice
  FileLS.FileNew(false);
  FAllowFileNew = true;
  Program.LoadFromIni(ini);
  FolderEditor.TreeSubDirsNew = Program.TreeSubDirsNew;
  FolderEditor.DropFilesListSubDirs = Program.DropFilesListSubDirs;
  ColTemplates.LoadFromIni(ini);
  LoadFromIni(ini, kLastListingSection, false);
  AfterLoadSettings();
}

void TListing::SaveSettings() {
  if (FSettingsFile.empty()) return;
  TLmIni ini(FSettingsFile, &FMessages);
  Program.SaveToIni(ini);
  SaveToIni(ini, kLastListingSection);
  FileLS.SaveToIni(ini, kFileLSSection);
  ColTemplates.SaveToIni(ini);
  ini.UpdateFile();
}

// ------------------------------------------------------------------------- the listing road

bool TListing::InitForm(const TCommandLine& cl) {
  FCommandLine = cl;
  if (IsRegularFile(cl.ParamStr(1)))
    FileLS.FileOpen(cl.ParamStr(1));
  else if (cl.HasParamKey("ImportTemplate"))
    FileLS.FileOpen(cl.ParamValue("ImportTemplate"));

  if (cl.HasParamKey("Dir")) {
    std::int32_t depth = Program.ParamListSubDirs;
    const std::string subDirs = cl.ParamValue("SubDirs");
    try {
      size_t used = 0;
      const long value = std::stol(subDirs, &used);
      if (used == subDirs.size() && value >= -1 && value <= 0x7fffffff)
        depth = static_cast<std::int32_t>(value);
    } catch (const std::exception&) {
    }
    const std::string dirs = cl.ParamValue("Dir");
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= dirs.size()) {
      const size_t semi = dirs.find(';', start);
      std::string piece = dirs.substr(start, semi == std::string::npos ? semi : semi - start);
      bool seen = false;
      for (const std::string& p : pieces) seen = seen || SameDir(p, piece);
      if (!seen) pieces.push_back(std::move(piece));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    for (const std::string& piece : pieces) FolderEditor.AddFolder(piece, depth);
  }

  if (!cl.HasParamKey(ExportAssi.ParamTemplate)) return false;
  FLastExportDone = StartSearchPre() && StartExport();
  return true;
}

void TListing::ApplyRunSettings() {
  TSearchRunSettings& s = Search.Settings;
  s.Columns = Columns.ChosenValues();
  s.SortField = Columns.SortField();
  s.SortDirectionAsc = Columns.SortAsc();
  s.Filters = Filters;
  s.Filters.FileMask = MaskChoice.IncludeField;
  s.Filters.FileMaskExclude = MaskChoice.ExcludeField;
  s.DirRealDepth = Program.DirRealDepth;
  Layout.ApplyTo(s);
}

bool TListing::StartSearchPre() {
  ApplyRunSettings();
  return Search.StartSearchPre();
}

void TListing::AddColumnFields(TExpFieldList& fields) const {
  int index = 0;
  for (TFileSelType value : Columns.ChosenValues()) {
    TFileInfoCol col;
    col.FillProperties(value);
    auto field = std::make_unique<TExpField>();
    field->Name = FileSelTypeFieldName(value);
    field->Caption = col.ExportCaption();
    field->Selected = true;
    field->Index = index++;
    field->SetContentType(col.FContentType);
    field->Alignment = col.FAlignment;
    field->WidthInChars = col.FWidthInChars;
    field->WidthInMM = col.FWidthInMM;
    field->HasImage = col.FContentType == ctImageFileName;
    fields.Add(std::move(field));
  }
}

bool TListing::StartExport() {
  if (Search.FoldersToList.Empty()) return false;
  const bool tree = Layout.ListStyle == TListLayout::Tree;
  const bool list = Layout.ListStyle == TListLayout::List;
  ExportAssi.ReportTitle = kProgramName;
  ExportAssi.IniFileName = FSettingsFile;
  ExportAssi.DestDir = Search.FoldersToList[0]->Dir();
  ExportAssi.ForceHideHeader = tree;
  ExportAssi.ColorizeGroupHeader = list;
  ExportAssi.LineSpacingEnabled = !tree;
  ExportAssi.EvenLinesPickColorOnly = tree;
  ExportAssi.HtmlTemplateID = tree ? 1 : 0;
  ExportAssi.DefaultFillWidthCol = Search.DefaultFillWidthCol;

  TExpFieldList fields, header;
  if (list) {
    AddColumnFields(fields);
    if (Layout.GroupHeader) Records.AddDirFields(Layout.HeaderFooterCSVwithCols, header);
  } else {
    Records.AddDirFields(true, fields);
  }
  ExportAssi.SetFields(fields);
  ExportAssi.SetFieldsHeader(header);
  Records.Attach();

  Export.Messages = &FMessages;
  try {
    return ExportAssi.Execute(FCommandLine, Export, OnShowExportDialog);
  } catch (const std::exception& e) {
    FMessages.Error(e.what());
    return false;
  }
}

bool TListing::ExportMenu() {
  FLastExportDone = StartSearchPre() && StartExport();
  return FLastExportDone;
}

}  // namespace lw
