#pragma once
// The listing as the export sees it: the record stream that answers the export component's
// events from the result of a search run, in the layout the run was made for.
//
//   file list    the rows of the listing table in table order; the cursor is the export's
//                RecNo. With folder grouping each folder begins with its folder row, which
//                the group-header pass consumes; a folder whose header is not printed
//                (empty folders hidden) produces no output at all.
//   folder tree  the folder nodes below the tree root in pre-order; the cursor is the
//                current node. Each record is one folder drawn with tree symbols (text),
//                as tree-line images (page formats) or as nested lists (HTML).
//   folder list  the folders of the run sorted by full path; the cursor is RecNo.
//
// The file list is also offered as a table (IRecordTable): its plain columns are read from
// the listing table directly, and without folder grouping every row is one data line.
//
// The folder layouts show the folder fields ("DirName", "DirFileCount", "DirSizeNice",
// "DirSizeBytes" and their "WithSubdirs" forms) instead of the chosen columns. Every layout
// can end with a footer holding the total file count and size.
//
// Pictures (file icons, picture previews, tree lines) are only requested in the page formats
// (RTF image, PDF, print, image file), through the factories of TLayoutImages; without a
// factory the cell simply has no picture.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExportAssi.h"
#include "export/RecordTable.h"
#include "export/TreeSlots.h"
#include "layout/LayoutOptions.h"
#include "scan/SearchRun.h"

namespace lw {

/// Picture factories of the page formats, set by whoever can draw (the report side). The
/// pictures travel in TExpCellValue::Image. Any factory may be unset or return nothing.
struct TLayoutImages {
  /// Called when an export starts: pictures kept from an earlier export (the three tree-line
  /// bitmaps) are dropped.
  std::function<void()> Reset;
  /// The tree lines of one folder: slots.size() × kTreeImageSlotWidth pixels wide and
  /// `contentHeight` high (the height the report passed in with the value request).
  std::function<std::unique_ptr<TCellImage>(const std::vector<TTreeSlot>& slots, int contentHeight)>
      TreeLines;
  /// The file-type icon with this index in the program's icon list, at small-icon size on a
  /// white background.
  std::function<std::unique_ptr<TCellImage>(int iconIndex)> FileIcon;
  /// The picture file itself, scaled for a preview to fit a square of `boxSide` pixels (the
  /// report's TExpCellValue::ImageBox; 0: the factory's own bound); nothing when it cannot be
  /// loaded.
  std::function<std::unique_ptr<TCellImage>(const std::string& fileName, int boxSide)> PicturePreview;
};

/// A file link target: "file://" followed by the absolute path's raw bytes. The writers turn
/// it into a valid URI (every byte outside the unreserved set percent-encoded) where they
/// write it, so the link reopens the file whatever bytes its name holds.
std::string FileLinkTarget(std::string_view path);

/// The first cell of a group header when it names the root "/", the only "drive" of the
/// system: with the volume-name option "LABEL (/)", or "/" when the file system has no
/// readable label; without the option "/" as it is. Any other text comes back unchanged.
std::string DriveRootCaption(const std::string& cell, bool showVolumeName,
                             const std::string& volumeLabel);

class TRecordStream : public IRecordTable {
 public:
  /// The stream reads the run's result and the layout options; both must outlive it.
  TRecordStream(TSearchRun& search, const TLayoutOptions& options, TExportAssi& assi);
  TRecordStream(const TRecordStream&) = delete;
  TRecordStream& operator=(const TRecordStream&) = delete;

  /// Pictures of the page formats (none set: no pictures).
  TLayoutImages Images;
  /// The label of the file system holding a folder, for the volume-name rule of group
  /// headers; default FileSystemLabel.
  std::function<std::string(const std::string& folder)> GetVolumeLabel;

  /// Installs every event answer of the stream on the export component: first, has-next and
  /// next record, values, group headers, footer, HTML hooks, highlighting and default field
  /// captions; and the stream as the component's RecordTable.
  void Attach();

  /// Appends the folder fields to `list`: always "DirName" (caption "Ordner", 30 characters,
  /// 100 mm, with pictures). With `multiCols` and "Kopfzeile mit Ordnername" ticked, also:
  /// - in the folder list, a count field when "Dateianzahl im Ordner" is ticked and one size
  ///   field ("Nice" with "in größter Maßeinheit", else "Bytes") when "Ordnergröße" is;
  /// - in the file list (the group-header columns of CSV), the columns the multi-column
  ///   header cells fill: the count, and both the byte and the largest-unit size.
  /// The "WithSubdirs" names are used when the statistics count subfolders.
  void AddDirFields(bool multiCols, TExpFieldList& list) const;

  // --- the event answers (Attach installs them; callable directly)
  /// Starts a run: pictures dropped, group state reset, tree cursor on the first folder.
  void FirstRecord(TExpFormat format, bool& doIt);
  bool HasNextRecord() const;
  void NextRecord();
  void GetValue(TExpField& field, TExpCellValue& cell);
  void GetGroupHeader(std::vector<std::string>& cells, bool& isNewGroup, bool& printBand,
                      bool& incRecNo);
  void GetFooter(std::string& footer) const;
  void GetHtmlCode(THtmlPart part, std::string& code) const;
  /// The kind of value a field's texts hold, for typed output (JSON): the dates of the
  /// catalogue are dates, folder counts and byte sizes integers, sizes in the largest unit
  /// text; otherwise the field's content type.
  static TContentType ValueType(const TExpField& field);
  /// The full path of the current record's file or folder (raw bytes); false when unknown.
  bool RecordPath(std::string& path) const;
  /// True only in the file list when the group header or a footer line is on.
  bool HighlightGroupHeader() const;
  /// The folder-field caption for a folder field name, else the catalogue caption of the
  /// column "fst" + name, else empty.
  static std::string DefFieldCaption(std::string_view fieldName);

  // --- the file list as a table (Attach installs it)
  /// In the file list, a column whose value is its cell's text: every column but the icon
  /// and the picture preview, and the name, path and folder columns only when the run makes
  /// no links of them.
  bool IsTextField(const TExpField& field) const override;
  /// The row count in the file list without folder grouping, else -1.
  std::int64_t LineRecordCount() const override;
  /// The columns whose texts the listing makes from numbers and the format settings (sizes,
  /// dates, times, attributes, counters, checksums), while those settings are valid UTF-8.
  bool IsValidUtf8Field(const TExpField& field) const override;
  /// True when every text is one of those or the name of a file whose name the walk found
  /// valid.
  bool RecordTexts(std::int64_t recNo, std::span<TExpField* const> fields,
                   std::span<std::string_view> texts, std::string& buffer) const override;
  /// RecordTexts with the fields' columns and what is known of their texts worked out once.
  std::unique_ptr<IRecordTexts> TextReader(std::span<TExpField* const> fields) const override;

  /// The tree cursor (the current folder of the tree layout).
  TFolderInfo* ActFolder() const { return FActFolder; }

 private:
  TListLayout Layout() const { return FSearch.Settings.Layout; }
  bool ListLayout() const { return Layout() == TListLayout::List; }
  bool IsPageFormat() const;
  const TFolderInfo* CurrentFolder() const;
  void FileListValue(TExpField& field, TExpCellValue& cell);
  void FolderValue(const TFolderInfo& node, TExpField& field, TExpCellValue& cell);
  void TreeLines(const TFolderInfo& node, TExpCellValue& cell);
  std::string TreeSuffix(const TFolderInfo& node) const;

  class FieldTexts;

  TSearchRun& FSearch;
  const TLayoutOptions& FOptions;
  TExportAssi& FAssi;

  // state of one export run
  TExpFormat FFormat = efTXT;
  TFolderInfo* FActFolder = nullptr;
  std::string FOldGroup;
  std::string FCellBuffer;  // a cell's text where the listing joins it from two cells
  /// Per column of the run (FirstRecord): what is known of its texts' UTF-8.
  enum class TextKind : std::uint8_t { Unknown, Made, RawName };
  std::vector<TextKind> FTextKinds;
  TextKind TextKindOf(const TExpField& field) const {
    const auto index = static_cast<std::size_t>(field.Index);
    return field.Index >= 0 && index < FTextKinds.size() ? FTextKinds[index] : TextKind::Unknown;
  }
  bool FOldGroupSet = false;
  std::vector<std::string> FBasePathPrinted;
  std::vector<TTreeSlot> FSlots;
};

}  // namespace lw
