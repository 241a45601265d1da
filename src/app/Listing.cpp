#include "app/Listing.h"

#include <algorithm>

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

// A catalogue identifier; one the catalogue does not know reads as the default. "fstNone" is
// an identifier too: the listing is not sorted.
struct FileSelTypeForm {
  TFileSelType Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                    TFileSelType def) const {
    return StrToFileSelType(ini.ReadString(section, key, FileSelTypeToStr(def)), def);
  }
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             TFileSelType value) const {
    ini.WriteString(section, key, FileSelTypeToStr(value));
  }
};

struct FieldListForm {
  std::vector<TFileSelType> Read(TCustomIniFile& ini, std::string_view section,
                                 std::string_view key, const std::vector<TFileSelType>&) const {
    return ParseFieldList(ini.ReadString(section, key, ""));
  }
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             const std::vector<TFileSelType>& values) const {
    std::string text;
    for (TFileSelType value : values) {
      text += FileSelTypeToStr(value);
      text += ',';
    }
    ini.WriteString(section, key, text);
  }
};

// The chosen columns as the listing keys hold them (ColumnPicker keeps them between loads).
struct ColumnChoice {
  TFileSelType SortField = fstDirAndFileNameReal;
  bool SortAsc = true;
  std::vector<TFileSelType> Fields;
};

// The listing keys in the order of the file: the four masks (always in "Settings"), the sort
// column, the filters, the layout, the chosen columns.
template <class Filters, class Columns, class Layout, class Keys>
void DeclareListingKeys(Filters& filters, Columns& columns, Layout& layout, Keys& keys,
                        TDateTime now) {
  keys.InSection(kFileMaskSection, [&] { TFileFilterSettings::DeclareMaskKeys(filters, keys); });
  keys.Key("SortField", columns.SortField, fstDirAndFileNameReal, FileSelTypeForm{});
  keys.Bool("SortAsc", columns.SortAsc, true);
  TFileFilterSettings::DeclareKeys(filters, keys, now);
  TLayoutOptions::DeclareKeys(layout, keys);
  keys.Key("Fields", columns.Fields, std::vector<TFileSelType>{}, FieldListForm{});
}

}  // namespace

TListing::TListing(IMessages& messages, ISearchProgress& progress, std::string settingsFile,
                   bool systemGroups)
    : FolderEditor(FoldersUser, messages),
      MaskChoice(Filters),
      FileLS(messages),
      ColTemplates(&messages),
      Search(FoldersUser, messages, progress),
      Records(Search, Layout, ExportAssi),
      FMessages(messages),
      FSettingsFile(std::move(settingsFile)),
      FSystemGroups(systemGroups) {
  Now = [] { return lw::Now(); };
  // The program settings own the depths of new folders.
  FolderEditor.OnNewFolderDepth = [this] { return Program.TreeSubDirsNew; };
  FolderEditor.OnDroppedFolderDepth = [this] { return Program.DropFilesListSubDirs; };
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
    // The picture list and exiftool only for a listing with picture or EXIF columns.
    const auto pictureColumn = [](TFileSelType c) { return c >= fstImageWidth && c <= fstEXIFLensID; };
    const bool pictures = std::any_of(Search.Settings.Columns.begin(), Search.Settings.Columns.end(), pictureColumn) ||
                          pictureColumn(Search.Settings.SortField);
    return FColumnServices->Make(GlobalFormatSettings(), pictures);
  };
  if (FSystemGroups) FileExtensions.CreateSystemGroups(MediaSystemGroupMasks());
}

TListing::~TListing() { Search.TerminateSearchThread(); }

// ------------------------------------------------------------------------------ settings

void TListing::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  const ColumnChoice columns{Columns.SortField(), Columns.SortAsc(), Columns.ChosenValues()};
  IniKeyWriter keys(ini, section);
  DeclareListingKeys(Filters, columns, Layout, keys, 0);
  FoldersUser.SaveToIni(ini, TDirFolderList::kSectionPrefix);
  FileExtensions.SaveToIni(ini, TFileExtList::kSectionPrefix);
}

void TListing::LoadFromIni(TCustomIniFile& ini, const std::string& section, bool loadFolders) {
  ColumnChoice columns;
  IniKeyReader keys(ini, section);
  DeclareListingKeys(Filters, columns, Layout, keys, Now());
  if (columns.Fields.empty())
    columns.Fields.assign(std::begin(kDefaultColumns), std::end(kDefaultColumns));
  Columns.Load(columns.Fields, columns.SortField, columns.SortAsc);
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
  if (FSystemGroups) FileExtensions.CreateSystemGroups(MediaSystemGroupMasks());
  MaskChoice.DisplayFileMasks(FileExtensions);
}

void TListing::LoadFromFile(const std::string& fileName, bool loadFolders) {
  TLmIni ini(fileName, &FMessages);
  ini.SaveAtFree = false;
  LoadFromIni(ini, kListingSection, loadFolders);
  AfterLoadSettings();
}

void TListing::AfterLoadSettings() {
  // The column lists are rebuilt by ColumnPicker::Load and the mask fields by the template
  // choice, which edits the filters' masks in place: nothing is left to follow.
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
