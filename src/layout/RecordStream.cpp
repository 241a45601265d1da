/*
 * Feeds an export writer (FAssi) with the records of a finished search and answers its queries
 * about fields, group headers, footer and HTML markup. Attach binds the writer's callbacks to this
 * object. An export then calls FirstRecord, which resets the per-export state, and loops through
 * HasNextRecord, GetValue and NextRecord. Records are file rows in the List layout and folders in
 * the FoldersOnly and Tree layouts: the first two are located by FAssi.RecNo, while the Tree walks
 * its own cursor FActFolder over listed folder nodes. FieldTexts reads the cells of a row in bulk
 * and reports whether every text can be vouched for as valid UTF-8.
 */
#include "layout/RecordStream.h"

#include <algorithm>

#include "columns/ColumnText.h"
#include "columns/FileSelType.h"
#include "foundation/CommandLine.h"
#include "foundation/FormatSettings.h"
#include "foundation/NumberText.h"
#include "foundation/TextEncoding.h"
#include "platform/VolumeLabel.h"

namespace lw {

namespace {

// Line break used inside multi-line captions, the footer and the generated HTML.
constexpr const char* kCrLf = "\r\n";

// Gives the folder a trailing slash, so that a prefix compare matches whole path components:
// "/data" becomes "/data/", which "/database/x" does not start with. An empty folder becomes "/".
std::string WithSlash(std::string_view folder) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

// "/a" and "b" give "/a/b", as do "/a/" and "b"; an empty folder gives "/b".
std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  out.append(name);
  return out;
}

// Only exactly one takes the singular, so zero is plural as well.
const char* FilesWord(std::int64_t count) { return count == 1 ? "Datei" : "Dateien"; }

// --- the folder tree as the listing shows it. A node without a display name is not listed:
// the search gives none to folders it did not walk (excluded folders, a chosen folder that
// an earlier chosen folder already covered), so they are skipped and the tree is drawn as if
// they did not exist.

bool IsListed(const TFolderInfo* node) { return node && !node->FDir.empty(); }

// The next node in GetNext order that has a display name, skipping unlisted ones; a null node
// gives null.
TFolderInfo* NextListed(const TFolderInfo* node) {
  TFolderInfo* next = node ? node->GetNext() : nullptr;
  while (next && !IsListed(next)) next = next->GetNext();
  return next;
}

// Only later siblings count. Tree lines use this to choose between a branch and a last symbol, and
// the HTML markup uses it to decide which lists to close.
bool HasNextListedSibling(const TFolderInfo& node) {
  for (const TFolderInfo* s = node.GetNextSibling(); s; s = s->GetNextSibling())
    if (IsListed(s)) return true;
  return false;
}

// Decides whether an HTML item opens a nested list for its children.
bool HasListedChildren(const TFolderInfo& node) {
  for (std::size_t i = 0; i < node.FChilds.Count(); ++i)
    if (IsListed(node.FChilds[i])) return true;
  return false;
}

/// A chosen folder: its parent is the tree root.
bool IsRootLevel(const TFolderInfo& node) { return node.FParent && !node.FParent->FParent; }

// Pairs a folder field name with its caption.
struct DirFieldCaption {
  const char* Name;
  const char* Caption;
};
// Captions of the folder fields. DefFieldCaption matches these names case-insensitively before it
// falls back to the file column captions.
constexpr DirFieldCaption kDirFieldCaptions[] = {
    {"DirName", "Ordner"},
    {"DirFileCount", "Dateien"},
    {"DirFileCountWithSubdirs", "Dateien (mit Unterordnern)"},
    {"DirSizeNice", "Ordnergröße"},
    {"DirSizeNiceWithSubdirs", "Ordnergröße (mit Unterordnern)"},
    {"DirSizeBytes", "Ordnergröße [Bytes]"},
    {"DirSizeBytesWithSubdirs", "Ordnergröße [Bytes] (mit Unterordnern)"},
};

// Every folder field is created selected, with its caption taken from DefFieldCaption.
std::unique_ptr<TExpField> MakeDirField(const std::string& name, int index, TContentType type,
                                        TAlignment alignment, int widthInChars, int widthInMM) {
  auto field = std::make_unique<TExpField>();
  field->Name = name;
  field->Caption = TRecordStream::DefFieldCaption(name);
  field->Index = index;
  field->SetContentType(type);
  field->Alignment = alignment;
  field->WidthInChars = widthInChars;
  field->WidthInMM = widthInMM;
  field->Selected = true;
  return field;
}

}  // namespace

std::string FileLinkTarget(std::string_view path) {
  std::string out = "file://";
  if (path.empty() || path.front() != '/') out += '/';
  out.append(path);
  return out;
}

// The root cell is replaced only when it is exactly "/", the option is on and the label is
// non-empty: label "Data" gives "Data (/)". Every other cell comes back unchanged.
std::string DriveRootCaption(const std::string& cell, bool showVolumeName,
                             const std::string& volumeLabel) {
  if (cell != "/" || !showVolumeName || volumeLabel.empty()) return cell;
  return volumeLabel + " (/)";
}

// GetVolumeLabel is a replaceable hook; GetGroupHeader checks that it is set before calling it.
TRecordStream::TRecordStream(TSearchRun& search, const TLayoutOptions& options, TExportAssi& assi)
    : FSearch(search), FOptions(options), FAssi(assi) {
  GetVolumeLabel = [](const std::string& folder) { return FileSystemLabel(folder); };
}

// Each callback captures this, so the stream must outlive any use of FAssi's callbacks. Attach has
// to run before the export starts so that the writer calls into this object.
void TRecordStream::Attach() {
  FAssi.OnFirstRecord = [this](TExportAssi&, TExpFormat format, bool& doIt) { FirstRecord(format, doIt); };
  FAssi.OnHasNextRecord = [this](TExportAssi&) { return HasNextRecord(); };
  FAssi.OnNextRecord = [this](TExportAssi&) { NextRecord(); };
  FAssi.OnGetValue = [this](TExportAssi&, TExpField& field, TExpCellValue& cell) { GetValue(field, cell); };
  FAssi.OnGetGroupHeader = [this](TExportAssi&, std::vector<std::string>& cells, bool& isNewGroup,
                                  bool& printBand, bool& incRecNo) {
    GetGroupHeader(cells, isNewGroup, printBand, incRecNo);
  };
  FAssi.OnGetFooter = [this](TExportAssi&, std::string& footer) { GetFooter(footer); };
  FAssi.OnGetHtmlCode = [this](TExportAssi&, THtmlPart part, std::string& code) { GetHtmlCode(part, code); };
  FAssi.OnHighlightGroupHeader = [this](TExportAssi&, bool& doIt) { doIt = HighlightGroupHeader(); };
  FAssi.OnGetDefFieldCaption = [](TExportAssi&, const TExpField& field, std::string& value) {
    value = DefFieldCaption(field.Name);
  };
  FAssi.OnGetRecordPath = [this](TExportAssi&, std::string& path) { return RecordPath(path); };
  FAssi.OnGetValueType = [](TExportAssi&, const TExpField& field) { return ValueType(field); };
  FAssi.RecordTable = this;
}

namespace {
// An ASCII case-insensitive prefix test; a text shorter than the prefix is false.
bool StartsWithText(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameTextAscii(std::string_view(text).substr(0, prefix.size()), prefix);
}
}  // namespace

// The prefix tests run first, so that "DirFileCountWithSubdirs" and "DirSizeBytesWithSubdirs" are
// integers, while "DirSizeNice…" falls through to string. Any other name is looked up as "fst" +
// name, and unknown names keep the field's own content type.
TContentType TRecordStream::ValueType(const TExpField& field) {
  const std::string& name = field.Name;
  if (StartsWithText(name, "DirFileCount") || StartsWithText(name, "DirSizeBytes")) return ctInteger;
  if (StartsWithText(name, "DirSize") || SameTextAscii(name, "DirName")) return ctString;
  switch (StrToFileSelType("fst" + name, fstNone)) {
    case fstNone: return field.GetContentTypeUsed();
    case fstFileCreateDate:
    case fstFileModifyDate:
    case fstFileAccessDate:
    case fstOfficeCreateDate:
    case fstOfficeModifyDate: return ctDate;
    case fstEXIFPhotoDate: return ctDateTime;
    case fstFileSizeBiggestUnit: return ctString;  // "1,3 KB"
    default: return field.GetContentTypeUsed();
  }
}

// In the List layout the path comes from the current row. For folders the trailing slash is
// dropped, except on "/" itself (size 1). It returns false when no path was found.
bool TRecordStream::RecordPath(std::string& path) const {
  if (ListLayout()) {
    path = FSearch.RowPath(FAssi.RecNo);
  } else if (const TFolderInfo* node = CurrentFolder()) {
    path = node->FDirFull;
    if (path.size() > 1 && path.back() == '/') path.pop_back();
  } else {
    path.clear();
  }
  return !path.empty();
}

// ------------------------------------------------------------------------------ fields

void TRecordStream::AddDirFields(bool multiCols, TExpFieldList& list) const {
  // The folder name column always exists; the count and size columns exist only in multi-column
  // output with group headers.
  auto dirName = MakeDirField("DirName", 0, ctString, taLeftJustify, 30, 100);
  dirName->HasImage = true;
  list.Add(std::move(dirName));
  if (!multiCols || !FOptions.GroupHeader) return;
  // Selects the "WithSubdirs" variants of the field names when counts include subfolders.
  const std::string sub = FOptions.CountsWithSubDirs() ? "WithSubdirs" : "";
  // FoldersOnly shows a single size column, either nice or bytes; List adds both, to match the
  // cells GetGroupHeader fills in CSV mode.
  if (FOptions.ListStyle == TListLayout::FoldersOnly) {
    if (FOptions.ShowDirFileCount)
      list.Add(MakeDirField("DirFileCount" + sub, 1, ctInteger, taRightJustify, 9, 0));
    if (FOptions.ShowDirSize)
      list.Add(MakeDirField((FOptions.ShowDirSizeNice ? "DirSizeNice" : "DirSizeBytes") + sub, 2,
                            ctString, taRightJustify, 15, 0));
  } else if (FOptions.ListStyle == TListLayout::List) {
    // The group-header columns: one per cell a multi-column header line fills.
    if (FOptions.ShowDirFileCount)
      list.Add(MakeDirField("DirFileCount" + sub, 1, ctInteger, taRightJustify, 9, 0));
    if (FOptions.ShowDirSize) {
      list.Add(MakeDirField("DirSizeBytes" + sub, 2, ctString, taRightJustify, 15, 0));
      list.Add(MakeDirField("DirSizeNice" + sub, 3, ctString, taRightJustify, 15, 0));
    }
  }
}

// Falls back to the file column caption, which may leave the caption empty for an unknown name.
std::string TRecordStream::DefFieldCaption(std::string_view fieldName) {
  for (const auto& entry : kDirFieldCaptions)
    if (SameTextAscii(fieldName, entry.Name)) return entry.Caption;
  std::string caption;
  FileSelTypeDefaultFieldCaption(fieldName, caption);
  return caption;
}

// ------------------------------------------------------------------------------ cursor

bool TRecordStream::IsPageFormat() const { return IsReportFormat(FFormat); }

// Resets every piece of per-export state (images, the group tracking, printed base paths, the tree
// cursor), so the same stream can serve repeated exports.
void TRecordStream::FirstRecord(TExpFormat format, bool& doIt) {
  (void)doIt;  // the listing never refuses an export
  if (Images.Reset) Images.Reset();
  FFormat = format;
  FOldGroup.clear();
  FOldGroupSet = false;
  FBasePathPrinted.clear();
  FActFolder = nullptr;
  // The tree never lists its root: the first record is the first listed node after it, or none
  // when nothing is listed.
  if (Layout() == TListLayout::Tree) FActFolder = NextListed(FSearch.Root());
  // What the texts of each column are known to be: the listing formats numbers, dates and
  // times with the process's format settings (the search used them too), which the locale
  // fills and which are therefore looked at once here.
  const FormatSettings& fs = GlobalFormatSettings();
  // If any locale string is not valid UTF-8, the formatted columns cannot be vouched for and stay
  // Unknown.
  const bool settingsValid =
      IsValidUtf8(fs.ShortDateFormat) && IsValidUtf8(fs.DateSeparator) &&
      IsValidUtf8(fs.LongTimeFormat) && IsValidUtf8(fs.ShortTimeFormat) &&
      IsValidUtf8(fs.TimeSeparator) && IsValidUtf8(fs.TimeAMString) &&
      IsValidUtf8(fs.TimePMString) && IsValidUtf8(fs.DecimalSeparator) &&
      IsValidUtf8(fs.ThousandSeparator) && IsValidUtf8(fs.CurrencyString);
  const auto& columns = FSearch.Settings.Columns;
  // One kind per configured column in the List layout; other layouts keep the vector empty.
  FTextKinds.assign(ListLayout() ? columns.size() : 0, TextKind::Unknown);
  for (std::size_t i = 0; i < FTextKinds.size(); ++i) {
    // The real file name is RawName, which FieldTexts checks per row. Columns the listing formats
    // itself become Made, and all other columns stay Unknown.
    switch (columns[i]) {
      case fstFileNameExtReal:
        FTextKinds[i] = TextKind::RawName;
        break;
      case fstFileSizeBytes:
      case fstFileSizeBiggestUnit:
      case fstFileCreateDate:
      case fstFileCreateTime:
      case fstFileModifyDate:
      case fstFileModifyTime:
      case fstFileAccessDate:
      case fstFileAccessTime:
      case fstFileAttrib:
      case fstCounter:
      case fstCounterZeros:
      case fstChecksumMD5:
      case fstChecksumSHA1:
      case fstChecksumCRC32:
        if (settingsValid) FTextKinds[i] = TextKind::Made;
        break;
      default:
        break;
    }
  }
}

// Tree ends when the cursor runs out. The other layouts bound FAssi.RecNo by the folder list or by
// the file row count; this object never changes RecNo itself.
bool TRecordStream::HasNextRecord() const {
  switch (Layout()) {
    case TListLayout::Tree:
      return FActFolder != nullptr;
    case TListLayout::FoldersOnly:
      return FAssi.RecNo >= 0 &&
             static_cast<std::size_t>(FAssi.RecNo) < FSearch.FolderInfosDirList.size();
    case TListLayout::List:
      break;
  }
  return FAssi.RecNo >= 0 && FAssi.RecNo < FSearch.Files.RowCount();
}

// Only the Tree cursor moves here; the other layouts follow FAssi.RecNo.
void TRecordStream::NextRecord() {
  if (Layout() == TListLayout::Tree) FActFolder = NextListed(FActFolder);
}

// Gives null when RecNo is outside the folder list, and then GetValue leaves the cell untouched.
const TFolderInfo* TRecordStream::CurrentFolder() const {
  if (Layout() == TListLayout::Tree) return FActFolder;
  const auto& list = FSearch.FolderInfosDirList;
  if (FAssi.RecNo < 0 || static_cast<std::size_t>(FAssi.RecNo) >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(FAssi.RecNo)];
}

// ------------------------------------------------------------------------------ values

void TRecordStream::GetValue(TExpField& field, TExpCellValue& cell) {
  // Dispatches on layout; when no folder is current, the cell is left as it was.
  if (ListLayout()) {
    FileListValue(field, cell);
  } else if (const TFolderInfo* node = CurrentFolder()) {
    FolderValue(*node, field, cell);
  }
}

// Reads the cell text at ColFirstUserCol + index. A negative index leaves the cell untouched, and
// an index past the configured columns is treated as fstNone, so it gets text only.
void TRecordStream::FileListValue(TExpField& field, TExpCellValue& cell) {
  const std::int64_t row = FAssi.RecNo;
  const int index = field.Index;
  if (index < 0) return;
  cell.Value.assign(FSearch.CellText(TSearchRun::ColFirstUserCol + index, row, FCellBuffer));
  const auto& columns = FSearch.Settings.Columns;
  const TFileSelType column =
      static_cast<std::size_t>(index) < columns.size() ? columns[static_cast<std::size_t>(index)] : fstNone;

  switch (column) {
    case fstFileNameExtReal:
    case fstDirAndFileNameReal:
      // The name column is joined to the row's path column to make the link; the full-path column
      // is already a complete path.
      if (FAssi.CreateLinks1 && !cell.Value.empty()) {
        cell.Command = FileLinkTarget(
            column == fstFileNameExtReal
                ? JoinPath(FSearch.Files.GetCell(TSearchRun::ColPath, row), cell.Value)
                : cell.Value);
      }
      break;
    case fstFileNameExtDisplay:
    case fstDirAndFileNameDisplay:
      // The display text may have replaced bytes of the name: the link is built from the
      // folder and the name as they are on disk.
      if (FAssi.CreateLinks1 && !cell.Value.empty()) {
        // Prefers the raw-name cell. When it is empty, the part after the last slash of the
        // displayed text is used: "dir/a.txt" gives "a.txt".
        std::string_view name =
            FSearch.RawNameCol >= 0 ? FSearch.Files.GetCell(FSearch.RawNameCol, row) : std::string_view();
        if (name.empty()) {
          name = cell.Value;
          if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos)
            name.remove_prefix(slash + 1);
        }
        cell.Command = FileLinkTarget(JoinPath(FSearch.Files.GetCell(TSearchRun::ColPath, row), name));
      }
      break;
    case fstDirReal:
    case fstDirDisplay:
      if (FAssi.CreateLinks2 && !cell.Value.empty()) cell.Command = FileLinkTarget(cell.Value);
      break;
    // The cell holds an icon number; text that is not a number gives 0. The text is cleared in
    // every format, and the image is set only for page formats.
    case fstFileIcon:
      if (IsPageFormat() && Images.FileIcon)
        cell.Image = Images.FileIcon(static_cast<int>(TryStrToInt(cell.Value).value_or(0)));
      cell.Value.clear();
      break;
    // The cell text is the path handed to PicturePreview together with the cell's image box.
    case fstImagePreview:
      if (IsPageFormat() && Images.PicturePreview && !cell.Value.empty())
        cell.Image = Images.PicturePreview(cell.Value, cell.ImageBox);
      cell.Value.clear();
      break;
    default:
      break;
  }
}

// Fields outside the List layout or the configured columns are never plain text.
bool TRecordStream::IsTextField(const TExpField& field) const {
  const auto& columns = FSearch.Settings.Columns;
  if (!ListLayout() || field.Index < 0 || static_cast<std::size_t>(field.Index) >= columns.size())
    return false;
  // The cases FileListValue treats otherwise.
  switch (columns[static_cast<std::size_t>(field.Index)]) {
    case fstFileNameExtReal:
    case fstDirAndFileNameReal:
    case fstFileNameExtDisplay:
    case fstDirAndFileNameDisplay:
      return !FAssi.CreateLinks1;
    case fstDirReal:
    case fstDirDisplay:
      return !FAssi.CreateLinks2;
    case fstFileIcon:
    case fstImagePreview:
      return false;
    default:
      return true;
  }
}

// -1 tells the caller that rows cannot be counted as plain lines; otherwise every file row is one
// line.
std::int64_t TRecordStream::LineRecordCount() const {
  // Without folder grouping the table holds file rows only, the group-header pass never
  // makes a line, moving to the next record changes nothing and the HTML hooks keep the
  // writer's markup.
  if (!ListLayout() || FSearch.Settings.GroupHeader) return -1;
  return FSearch.Files.RowCount();
}

// True only for columns FirstRecord marked as formatted by the listing under valid locale strings.
bool TRecordStream::IsValidUtf8Field(const TExpField& field) const {
  return ListLayout() && TextKindOf(field) == TextKind::Made;
}

/// The texts of one set of fields: their columns and what is known of their texts worked out
/// once, the cells of a row read in one call.
class TRecordStream::FieldTexts final : public IRecordTexts {
 public:
  // Records each field's column once. The joined path column is built rather than stored, so its
  // text cannot be vouched for and FKnown drops.
  FieldTexts(const TRecordStream& stream, std::span<TExpField* const> fields)
      : FSearch(stream.FSearch) {
    bool hasName = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const int col = TSearchRun::ColFirstUserCol + fields[i]->Index;
      FCols.push_back(col);
      if (col == FSearch.JoinedPathCol) {
        FJoined.push_back(i);
        FKnown = false;
        continue;
      }
      switch (stream.TextKindOf(*fields[i])) {
        case TextKind::Made:
          break;
        case TextKind::RawName:
          hasName = true;
          break;
        case TextKind::Unknown:
          FKnown = false;
          break;
      }
    }
    // A name is vouched for when the walk found it valid: where a name or path column is
    // chosen, only a name that is not valid UTF-8 gets a raw-name cell, so a row without one
    // has a valid name. That cannot be told with an extra name column or without raw names.
    if (FKnown && hasName) {
      // An extra name column may carry names the raw-name cell does not cover, and without a
      // raw-name column an invalid name cannot be detected.
      if (FSearch.HasExtraFileNameCol || FSearch.RawNameCol < 0)
        FKnown = false;
      else
        FNameCol = FSearch.RawNameCol;
    }
  }

  // Uses the reader's own buffer, so a joined-path view stays valid only until the next Read on
  // this reader.
  bool Read(std::int64_t recNo, std::span<std::string_view> texts) override {
    return Read(recNo, texts, FBuffer);
  }

  /// Read with the joined path built in `buffer`.
  bool Read(std::int64_t recNo, std::span<std::string_view> texts, std::string& buffer) const {
    // Fetches all plain cells in a single call, then fills in the joined-path fields.
    const TStringTable::Row line = FSearch.Files.GetLine(recNo);
    line.Cells(FCols, texts);
    // The one text built in the buffer, should the column repeat.
    std::string_view joined;
    for (const std::size_t i : FJoined) {
      // The joined path is built only for the first such field; any repeat shares the same view
      // into the buffer.
      if (joined.data() == nullptr) joined = FSearch.CellText(FCols[i], line, buffer);
      texts[i] = joined;
    }
    // With FKnown true and FNameCol 5, a row whose column 5 is empty gives true; a row holding a
    // raw name there gives false.
    return FKnown && (FNameCol < 0 || line.Cell(FNameCol).empty());
  }

 private:
  const TSearchRun& FSearch;
  std::vector<int> FCols;            // the fields' columns
  std::vector<std::size_t> FJoined;  // the fields of the joined path column
  bool FKnown = true;                // every text is made by the listing or a name...
  int FNameCol = -1;                 // ... valid when the row has no text in this column
  std::string FBuffer;
};

// Builds a fresh FieldTexts on each call; TextReader keeps one so the per-field setup is done once
// for many rows.
bool TRecordStream::RecordTexts(std::int64_t recNo, std::span<TExpField* const> fields,
                                std::span<std::string_view> texts, std::string& buffer) const {
  return FieldTexts(*this, fields).Read(recNo, texts, buffer);
}

std::unique_ptr<IRecordTexts> TRecordStream::TextReader(std::span<TExpField* const> fields) const {
  return std::make_unique<FieldTexts>(*this, fields);
}

// Exact, case-insensitive name matches; any other field leaves the cell unchanged. Counts are
// plain digits, while byte sizes use the locale's thousands separator.
void TRecordStream::FolderValue(const TFolderInfo& node, TExpField& field, TExpCellValue& cell) {
  const FormatSettings& fs = GlobalFormatSettings();
  const std::string& name = field.Name;
  if (SameTextAscii(name, "DirFileCount")) cell.Value = std::to_string(node.FFiles);
  else if (SameTextAscii(name, "DirSizeBytes")) cell.Value = IntToStrThousands(node.FSize, fs);
  else if (SameTextAscii(name, "DirSizeNice")) cell.Value = FormatSizeBiggestUnit(node.FSize, fs);
  else if (SameTextAscii(name, "DirFileCountWithSubdirs")) cell.Value = std::to_string(node.FFilesWithSubDirs);
  else if (SameTextAscii(name, "DirSizeBytesWithSubdirs")) cell.Value = IntToStrThousands(node.FSizeWithSubDirs, fs);
  else if (SameTextAscii(name, "DirSizeNiceWithSubdirs")) cell.Value = FormatSizeBiggestUnit(node.FSizeWithSubDirs, fs);
  else if (SameTextAscii(name, "DirName")) {
    // Only the tree draws lines, and only below depth 0, where TreeLines needs at least one slot.
    // The count suffix is added when group headers are on.
    if (Layout() == TListLayout::Tree) {
      if (node.FDepth >= 1) TreeLines(node, cell);
      if (FSearch.Settings.GroupHeader) cell.Suffix = TreeSuffix(node);
    }
    cell.Value = node.FDir;
    // The link goes in the middle of the cell, between the tree prefix and the suffix.
    if (FAssi.CreateLinks2) {
      cell.CommandPos = cpMiddle;
      cell.Command = FileLinkTarget(node.FDirFull);
    }
  }
}

// Builds one slot per depth level. Each ancestor level whose ancestor has a later listed sibling
// gets a vertical line, and the node's own level gets a branch or a last symbol. For a depth-2
// node whose parent has a later sibling and which is itself the last child, the slots are [Level,
// Last].
void TRecordStream::TreeLines(const TFolderInfo& node, TExpCellValue& cell) {
  // HTML draws the tree with nested lists (GetHtmlCode).
  if (FFormat == efHTML) return;
  const auto depth = static_cast<std::size_t>(node.FDepth);
  FSlots.assign(depth, TTreeSlot::Empty);
  for (const TFolderInfo* a = node.FParent; a; a = a->FParent)
    if (a->FDepth >= 1 && static_cast<std::size_t>(a->FDepth) <= depth && HasNextListedSibling(*a))
      FSlots[static_cast<std::size_t>(a->FDepth - 1)] = TTreeSlot::Level;
  FSlots[depth - 1] = HasNextListedSibling(node) ? TTreeSlot::Branch : TTreeSlot::Last;

  // Page formats draw the slots as an image; text formats build a prefix out of symbols.
  if (IsPageFormat()) {
    if (Images.TreeLines) cell.Image = Images.TreeLines(FSlots, cell.ContentHeight);
    return;
  }
  const TSearchRunSettings& s = FSearch.Settings;
  for (const TTreeSlot slot : FSlots) {
    switch (slot) {
      case TTreeSlot::Empty:
        cell.Prefix += FSearch.TreeEmptySymbol;
        break;
      case TTreeSlot::Level:
        cell.Prefix += s.TreeLevelSymbol;
        break;
      case TTreeSlot::Branch:
        cell.Prefix += s.TreeMiddleSymbol;
        break;
      case TTreeSlot::Last:
        cell.Prefix += s.TreeLastSymbol;
        break;
    }
  }
}

// Three files with a non-zero size give "   (3 Dateien mit <size>)"; a count of 0 drops the count
// part, and when both are zero the result is "   (leer)". With neither option on, nothing is
// appended.
std::string TRecordStream::TreeSuffix(const TFolderInfo& node) const {
  if (!FOptions.ShowDirFileCount && !FOptions.ShowDirSize) return {};
  const bool withSub = FOptions.CountsWithSubDirs();
  std::string suffix;
  if (FOptions.ShowDirFileCount) {
    const std::int64_t count = withSub ? node.FFilesWithSubDirs : node.FFiles;
    if (count > 0) suffix = std::to_string(count) + " " + FilesWord(count);
  }
  if (FOptions.ShowDirSize) {
    const std::int64_t size = withSub ? node.FSizeWithSubDirs : node.FSize;
    if (size > 0) {
      const FormatSettings& fs = GlobalFormatSettings();
      if (!suffix.empty()) suffix += " mit ";
      suffix += FOptions.ShowDirSizeNice ? FormatSizeBiggestUnit(size, fs)
                                         : IntToStrThousands(size, fs) + " Bytes";
    }
  }
  if (suffix.empty()) suffix = "leer";
  return "   (" + suffix + ")";
}

// ------------------------------------------------------------------------------ group headers

void TRecordStream::GetGroupHeader(std::vector<std::string>& cells, bool& isNewGroup,
                                   bool& printBand, bool& incRecNo) {
  // Runs only for the List layout with group headers; in every other case no output is changed.
  if (!ListLayout() || !FSearch.Settings.GroupHeader) return;
  const TStringTable& files = FSearch.Files;
  const std::int64_t row = FAssi.RecNo;
  incRecNo = true;
  const bool csvCells = FOptions.HeaderFooterCSVwithCols && FFormat == efCSV;

  const std::string group(files.GetCell(TSearchRun::ColPath, row));
  // The first call is always a new group. After that a group changes whenever the row's path
  // differs from the previous one.
  isNewGroup = !FOldGroupSet || group != FOldGroup;
  if (!isNewGroup) return;
  // Every group begins with its folder row, which the header line stands for. Should a group
  // ever begin with a file row, that row is kept for the data line that follows the header.
  incRecNo = files.GetCell(TSearchRun::ColIsDir, row) == FSearch.IsDirMarker;

  std::string caption = group;
  std::string base;
  bool hasBase = false;
  const std::string groupSlash = WithSlash(group);
  // The base is the first chosen folder that contains the group: with chosen "/data", the group
  // "/data/x/y" gets base "/data".
  for (const TDirFolder* folder : FSearch.FoldersToList) {
    const std::string folderSlash = WithSlash(folder->Dir());
    if (groupSlash.compare(0, folderSlash.size(), folderSlash) == 0) {
      base = folder->Dir();
      hasBase = true;
      break;
    }
  }
  const bool basePrinted =
      hasBase && std::find(FBasePathPrinted.begin(), FBasePathPrinted.end(), base) != FBasePathPrinted.end();
  // When the base is printed for the first time, "/data/x/y" becomes "/data/", a line break, then
  // "x/y". Later groups under the same base show only "x/y".
  if (hasBase) {
    const std::size_t baseLength = WithSlash(base).size();
    if (!basePrinted) {
      // The chosen folder on a line of its own, the rest of the path below it.
      if (caption.size() > base.size() && FSearch.FoldersToList.HasSubDirsListed(base))
        caption.insert(baseLength, kCrLf);
    } else if (caption.size() > baseLength) {
      caption.erase(0, baseLength);  // relative to the chosen folder
    }
  }
  FOldGroup = group;
  FOldGroupSet = true;

  const bool showEmpty = FSearch.Settings.ShowEmptyFolders;
  const TFolderInfo* node = nullptr;
  // The folder info is looked up only when it is needed, either to hide empty folders or to show
  // counts. It is keyed by the slashed path.
  if (!showEmpty || FOptions.ShowDirFileCount || FOptions.ShowDirSize) {
    const auto it = FSearch.FolderInfos.find(groupSlash);
    if (it != FSearch.FolderInfos.end()) node = it->second;
  }

  cells.clear();
  // In CSV mode the caption, count, byte size and nice size are separate cells; otherwise
  // everything goes into one multi-line cell.
  if (csvCells) cells.push_back(caption);
  if (node) {
    const bool withSub = FOptions.CountsWithSubDirs();
    const std::int64_t count = withSub ? node->FFilesWithSubDirs : node->FFiles;
    const bool hasFiles = count > 0;
    if (hasFiles) {
      const FormatSettings& fs = GlobalFormatSettings();
      if (FOptions.ShowDirFileCount) {
        if (csvCells) cells.push_back(std::to_string(count));
        else caption += kCrLf + std::to_string(count) + " " + FilesWord(count);
      }
      if (FOptions.ShowDirSize) {
        const std::int64_t size = withSub ? node->FSizeWithSubDirs : node->FSize;
        if (csvCells) {
          cells.push_back(IntToStrThousands(size, fs));
          cells.push_back(FormatSizeBiggestUnit(size, fs));
        } else {
          // With both options the text reads "<count> Dateien mit <bytes> Bytes (<nice>)"; with
          // size alone it goes on a new line after "Größe: ".
          caption += FOptions.ShowDirFileCount ? " mit " : std::string(kCrLf) + "Größe: ";
          caption += IntToStrThousands(size, fs) + " Bytes (" + FormatSizeBiggestUnit(size, fs) + ")";
        }
      }
    }
    if (!csvCells) cells.push_back(caption);
    // An empty folder is hidden unless empty folders are shown. A group without folder info is
    // always printed.
    printBand = showEmpty || hasFiles;
  } else {
    if (!csvCells) cells.push_back(caption);
    printBand = true;
  }

  // cells is never empty here, because every branch above pushes the caption first.
  if (cells[0] == "/" && FOptions.ShowVolumeName)
    cells[0] = DriveRootCaption(cells[0], true, GetVolumeLabel ? GetVolumeLabel("/") : std::string());

  // The base counts as printed only when the band was actually printed, so a hidden empty group
  // does not use up the full-path caption.
  if (printBand && hasBase && !basePrinted) FBasePathPrinted.push_back(base);
}

// ------------------------------------------------------------------------------ footer

void TRecordStream::GetFooter(std::string& footer) const {
  // The totals come from the root's with-subfolder values; without a root they are zero.
  const TFolderInfo* root = FSearch.Root();
  const std::int64_t count = root ? root->FFilesWithSubDirs : 0;
  const std::int64_t size = root ? root->FSizeWithSubDirs : 0;
  const FormatSettings& fs = GlobalFormatSettings();
  footer.clear();
  if (FOptions.FooterFileCount) footer = IntToStrThousands(count, fs) + " " + FilesWord(count);
  if (FOptions.FooterFileSize) {
    if (FOptions.FooterFileCount) footer += kCrLf;
    footer += "Gesamtgröße: " + IntToStrThousands(size, fs) + " Bytes (" + FormatSizeBiggestUnit(size, fs) + ")";
  }
}

// Only the List layout highlights, and only when group headers or footer totals are in use.
bool TRecordStream::HighlightGroupHeader() const {
  return ListLayout() && (FSearch.Settings.GroupHeader || FOptions.FooterFileCount || FOptions.FooterFileSize);
}

// ------------------------------------------------------------------------------ HTML

void TRecordStream::GetHtmlCode(THtmlPart part, std::string& code) const {
  // The table layouts keep the writer's own markup; the tree becomes nested lists.
  if (Layout() != TListLayout::Tree) return;
  // Alternates the span class with the writer's even or odd line flag.
  const char* lineClass = FAssi.IsLineEven ? "even" : "odd";
  const TFolderInfo* node = FActFolder;
  switch (part) {
    // Tree items are list items, so the table row markup is suppressed.
    case hcLineBegin:
    case hcLineEnd:
      code.clear();
      return;
    case hcCellBegin: {
      code.clear();
      if (!node) return;
      // Each chosen folder opens a new top-level list, closing the previous one unless this is the
      // first record.
      const bool rootLevel = IsRootLevel(*node);
      if (rootLevel) {
        if (FAssi.RecNo > 0) code += "</ul>\r\n";
        code += "<ul class=\"dirtree\">\r\n";
      }
      code += "<li>";
      if (rootLevel) code += "<span class=\"root\">";
      code += "<span class=\"";
      code += lineClass;
      code += "\">";
      return;
    }
    case hcCellEnd: {
      code.clear();
      if (!node) return;
      const bool rootLevel = IsRootLevel(*node);
      code = rootLevel ? "</span></span>" : "</span>";
      const bool children = HasListedChildren(*node);
      // A folder with listed children leaves its item open and starts a nested list for them.
      code += children ? "\r\n<ul>" : "</li>";
      // The last item of a list closes that list and the item holding it, and so on up
      // while the holder is the last of its own list. A chosen folder's list is closed by
      // the next chosen folder or after the last record, so a chosen folder without
      // subfolders closes nothing more.
      if (!children && !rootLevel && !HasNextListedSibling(*node)) {
        code += "\r\n</ul>\r\n</li>";
        // For chosen A holding B, whose last child C has no children: C closes B's list and B's
        // item, then A's list and A's item if B is last, and stops at A because it is root level.
        for (const TFolderInfo* a = node->FParent; a && a->FParent && !IsRootLevel(*a) && !HasNextListedSibling(*a);
             a = a->FParent)
          code += "\r\n</ul>\r\n</li>";
      }
      return;
    }
    case hcFooterBegin:
      code = std::string("<p><span class=\"") + lineClass + "\">";
      return;
    case hcFooterEnd:
      code = "</span></p>";
      return;
    case hcAfterLastRecord:
      // Closes the list of the last chosen folder, which no later chosen folder closed.
      code = "</ul>";
      return;
  }
}

}  // namespace lw
