#pragma once
// A small listing that answers the export component's record events from a table, the way
// the listing owner does: a group row is consumed by the group-header pass, data rows are
// answered by field index. Every event is logged so tests can check the order of calls.

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "export/ExportAssi.h"

namespace lw::test {

struct FakeRow {
  /// Values by field Index (data rows).
  std::vector<std::string> Values;
  /// Cells of a group header; a row with cells is a group row.
  std::vector<std::string> GroupCells;
  bool PrintBand = true;
  /// The header pass keeps the record (the next pass asks again for the same record).
  bool KeepRecord = false;
};

inline FakeRow Data(std::vector<std::string> values) { return FakeRow{std::move(values), {}}; }
inline FakeRow Group(std::vector<std::string> cells, bool printBand = true) {
  FakeRow row;
  row.GroupCells = std::move(cells);
  row.PrintBand = printBand;
  return row;
}

class FakeListing {
 public:
  std::vector<FakeRow> Rows;
  std::string Footer;
  bool Highlight = false;
  bool DoIt = true;
  /// Throws from OnGetValue at this record number (-1: never).
  int FailAtRecord = -1;
  std::vector<std::string> Log;

  void Attach(TExportAssi& assi) {
    assi.OnFirstRecord = [this](TExportAssi&, TExpFormat format, bool& doIt) {
      Log.push_back(std::string("first ") + ExpFormatToStr(format));
      FPos = 0;
      FHeaderDone = false;
      doIt = DoIt;
    };
    assi.OnHasNextRecord = [this](TExportAssi&) { return FPos < Rows.size(); };
    assi.OnNextRecord = [this](TExportAssi&) {
      Log.push_back("next " + std::to_string(FPos));
      ++FPos;
      FHeaderDone = false;
    };
    assi.OnGetGroupHeader = [this](TExportAssi&, std::vector<std::string>& cells,
                                   bool& isNewGroup, bool& printBand, bool& incRecNo) {
      const FakeRow& row = Rows[FPos];
      Log.push_back("group " + std::to_string(FPos));
      if (row.GroupCells.empty()) return;
      if (row.KeepRecord) {
        // A header that precedes the record itself: the record follows in the next pass.
        if (FHeaderDone) return;
        FHeaderDone = true;
        incRecNo = false;
      }
      cells = row.GroupCells;
      isNewGroup = true;
      printBand = row.PrintBand;
    };
    assi.OnGetValue = [this](TExportAssi&, TExpField& field, TExpCellValue& cell) {
      if (static_cast<int>(FPos) == FailAtRecord) throw std::runtime_error("listing failed");
      const FakeRow& row = Rows[FPos];
      const auto index = static_cast<std::size_t>(field.Index);
      if (index < row.Values.size()) cell.Value = row.Values[index];
    };
    assi.OnGetFooter = [this](TExportAssi&, std::string& footer) { footer = Footer; };
    assi.OnHighlightGroupHeader = [this](TExportAssi&, bool& doIt) { doIt = Highlight; };
  }

 private:
  std::size_t FPos = 0;
  bool FHeaderDone = false;
};

/// A selected export field reading column `index`.
inline std::unique_ptr<TExpField> MakeField(const std::string& name, const std::string& caption,
                                            int index, int widthInChars,
                                            TContentType type = ctString) {
  auto field = std::make_unique<TExpField>();
  field->Name = name;
  field->Caption = caption;
  field->Index = index;
  field->WidthInChars = widthInChars;
  field->SetContentType(type);
  field->Selected = true;
  return field;
}

}  // namespace lw::test
