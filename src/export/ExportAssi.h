#pragma once
// TExportAssi: the export component. It owns no data of the listing; its owner fills it with
// the fields of the current listing and answers the record events while a run pulls the
// records one by one:
//
//   OnFirstRecord            once, before anything is written (DoIt false cancels the run)
//   OnHasNextRecord          before every pass of the record loop (required)
//   OnGetGroupHeader         at the start of every pass (not for XML); may turn the pass
//                            into a group-header line and may keep the record for the next
//                            pass (IncRecNo false)
//   OnGetValue               once per output field of a data line (required)
//   OnNextRecord             when a pass is done with its record
//   OnGetFooter              after the loop (TXT, RTF, Excel, HTML, CSV)
//   OnHighlightGroupHeader   once per run: group headers and footer in the group style
//   OnGetHtmlCode            markup hook points of the HTML output
//
// During a run the component carries the run's state for its owner: ExpFormat, RecNo,
// IsPreview, CreateLinks1/2, IsLineEven, CellFontColor, PreviewMaxRecords.
//
// A host whose records are the rows of a finished table may offer them as RecordTable too
// (export/RecordTable.h): the run then reads plain values from it without a call per value.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/ExpField.h"
#include "export/ExpTypes.h"
#include "export/RecordTable.h"
#include "foundation/CommandLine.h"
#include "foundation/LmIni.h"

namespace lw {

class IMessages;
struct ExportServices;

/// A picture the host hands over with a cell (icons, previews, tree lines); what it holds is
/// agreed between the host and the report that draws it.
class TCellImage {
 public:
  virtual ~TCellImage() = default;
};

/// The answer to one value request. The run resets it before every request (keeping the
/// strings' storage, so no cell costs an allocation once the strings have grown).
struct TExpCellValue {
  std::string Prefix;
  std::string Value;
  std::string Suffix;
  std::unique_ptr<TCellImage> Image;
  int MarginLeft = 0;
  int ContentHeight = 0;
  /// Side of the square, in pixels, that the report fits the cell's picture into (0 outside
  /// the page formats): a picture need not be loaded larger than that.
  int ImageBox = 0;
  /// Link target; not empty makes the value a link (RTF, HTML).
  std::string Command;
  TCommandPos CommandPos = cpPrefix;

  void Reset() {
    Prefix.clear();
    Value.clear();
    Suffix.clear();
    Image.reset();
    MarginLeft = 0;
    ContentHeight = 0;
    ImageBox = 0;
    Command.clear();
    CommandPos = cpPrefix;
  }
};

class TExportAssi {
 public:
  using NotifyEvent = std::function<void(TExportAssi& sender)>;
  using FirstRecordEvent =
      std::function<void(TExportAssi& sender, TExpFormat format, bool& doIt)>;
  using HasNextRecordEvent = std::function<bool(TExportAssi& sender)>;
  using GroupEvent = std::function<void(TExportAssi& sender, std::vector<std::string>& cells,
                                        bool& isNewGroup, bool& printBand, bool& incRecNo)>;
  using FieldEvent =
      std::function<void(TExportAssi& sender, TExpField& field, TExpCellValue& cell)>;
  using FooterEvent = std::function<void(TExportAssi& sender, std::string& footer)>;
  using DefFieldCaptionEvent =
      std::function<void(TExportAssi& sender, const TExpField& field, std::string& value)>;
  using HtmlCodeEvent =
      std::function<void(TExportAssi& sender, THtmlPart part, std::string& code)>;
  using BoolEvent = std::function<void(TExportAssi& sender, bool& doIt)>;
  /// Shows the export window for the component; true when it exported.
  using ShowDialogEvent = std::function<bool(TExportAssi& sender)>;
  /// The full path (raw bytes) of the current record's file or folder; false when the host
  /// cannot name it.
  using RecordPathEvent = std::function<bool(TExportAssi& sender, std::string& path)>;
  /// Optional record filter: gives the key of the current record, false at the end.
  using RecordKeyEvent = std::function<bool(TExportAssi& sender, std::string& key)>;

  TExportAssi();
  TExportAssi(const TExportAssi&) = delete;
  TExportAssi& operator=(const TExportAssi&) = delete;

  // --- record stream
  FirstRecordEvent OnFirstRecord;
  NotifyEvent OnNextRecord;
  HasNextRecordEvent OnHasNextRecord;
  FieldEvent OnGetValue;
  GroupEvent OnGetGroupHeader;
  FooterEvent OnGetFooter;
  DefFieldCaptionEvent OnGetDefFieldCaption;
  BoolEvent OnHighlightGroupHeader;
  HtmlCodeEvent OnGetHtmlCode;
  /// Asked by formats that name every record by its path (JSON); optional.
  RecordPathEvent OnGetRecordPath;
  /// The kind of value a field's texts hold, for formats that write typed values (JSON);
  /// optional: the field's content type otherwise.
  std::function<TContentType(TExportAssi& sender, const TExpField& field)> OnGetValueType;
  /// The records as rows of a table, set by the host together with its record events (none:
  /// every value goes through OnGetValue). Not owned.
  IRecordTable* RecordTable = nullptr;

  // --- fields
  /// All exportable fields of the listing, in output order.
  TExpFieldList Fields;
  /// Columns of the group-header cells (CSV with header columns).
  TExpFieldList FieldsHeader;
  /// Copy of Fields taken by Execute, for "Zurücksetzen...".
  TExpFieldList DefFields;

  // --- configuration (initial values as the owner's form stores them)
  /// The user may choose the fields; only Selected fields are output.
  bool ConfigFields = true;
  /// Settings file of the export window; must not be empty for Execute.
  std::string IniFileName;
  TLmIniFormat IniFormat = sifUnicode;
  /// Window title; "Export" when empty.
  std::string Caption;
  std::string ReportTitle;
  bool ColorizeGroupHeader = false;
  std::int32_t DefaultFillWidthCol = 0;
  /// A folder offered as destination.
  std::string DestDir;
  bool ForceHideHeader = false;
  std::int32_t ImageRightMarginMM = 5;
  /// 0 table template, 1 tree template.
  std::int32_t HtmlTemplateID = 0;
  bool LineSpacingEnabled = true;
  std::string CreateLinks1Caption = "Dateinamen als Link einfügen";
  std::string CreateLinks2Caption = "Ordnernamen als Link einfügen";
  bool EvenLinesPickColorOnly = false;
  /// Command-line keys of the batch run.
  std::string ParamFileName = "ExportFileName";
  std::string ParamTemplate = "ExportTemplate";
  /// Expected record count for the progress; below 1 unknown.
  std::int32_t MaxRecords = 0;
  bool FieldsAllowMove = true;
  bool FieldsAllowHide = true;

  // --- optional record filter
  /// Keys of the records to export; with OnGetRecordKey set and keys given, records whose
  /// key is not listed are skipped.
  std::vector<std::string> SelectedKeys;
  RecordKeyEvent OnGetRecordKey;

  // --- state of the current run
  TExpFormat ExpFormat = efTXT;
  std::int32_t RecNo = 0;
  bool CreateLinks1 = false;
  bool CreateLinks2 = false;
  bool IsLineEven = true;
  TColor CellFontColor = clNone;
  std::int32_t PreviewMaxRecords = 20;
  bool IsPreview = false;

  // --- operations
  /// Fields and DefFields both become copies of `list`.
  void SetFields(const TExpFieldList& list);
  void SetDefFields(const TExpFieldList& list);
  void SetFieldsHeader(const TExpFieldList& list);
  void SetSelectedKeys(const std::vector<std::string>& keys);
  /// Asks OnGetHtmlCode when assigned; otherwise leaves `code` unchanged.
  void DoGetHtmlCode(THtmlPart part, std::string& code);
  /// Skips records whose key is not among SelectedKeys (only with a record filter; without
  /// one, after every record, it costs a test).
  void SkipNotSelRecords() {
    if (OnNextRecord && OnGetRecordKey && !SelectedKeys.empty()) SkipUnselected();
  }

  /// Runs the export for the current fields: DefFields := copy of Fields; with both batch
  /// keys on the command line the batch run (no window), otherwise `showDialog`. Throws
  /// std::logic_error "IniFileName darf nicht leer sein" when IniFileName is empty. True
  /// when something was exported.
  bool Execute(const TCommandLine& commandLine, ExportServices& services,
               const ShowDialogEvent& showDialog);

 private:
  void SkipUnselected();
};

}  // namespace lw
