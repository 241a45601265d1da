#pragma once
// A small listing that answers the export component's record events from a table, the way
// the listing owner does: a group row is consumed by the group-header pass, data rows are
// answered by field index. Every event is logged so tests can check the order of calls. With
// AsTable it offers its rows as the component's RecordTable too.

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "export/ExportAssi.h"
#include "export/RecordTable.h"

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
  /// OnHasNextRecord answers false from this record number on (-1: after the last row).
  int StopAtRecord = -1;
  /// Attach offers the rows as a table too: every field is a text field but the one reading
  /// column EventOnlyColumn, which is answered through OnGetValue only.
  bool AsTable = false;
  int EventOnlyColumn = -1;
  /// Throws from the table's RecordTexts at this record number (-1: never).
  int FailTableAtRecord = -1;
  std::vector<std::string> Log;

  void Attach(TExportAssi& assi) {
    FTable.Listing = this;
    assi.RecordTable = AsTable ? &FTable : nullptr;
    assi.OnFirstRecord = [this](TExportAssi&, TExpFormat format, bool& doIt) {
      Log.push_back(std::string("first ") + ExpFormatToStr(format));
      FPos = 0;
      FHeaderDone = false;
      doIt = DoIt;
    };
    assi.OnHasNextRecord = [this](TExportAssi&) {
      return FPos < Rows.size() && (StopAtRecord < 0 || static_cast<int>(FPos) < StopAtRecord);
    };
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
  class Table : public IRecordTable {
   public:
    bool IsTextField(const TExpField& field) const override {
      return field.Index >= 0 && field.Index != Listing->EventOnlyColumn;
    }
    std::int64_t LineRecordCount() const override {
      for (const FakeRow& row : Listing->Rows)
        if (!row.GroupCells.empty()) return -1;
      return static_cast<std::int64_t>(Listing->Rows.size());
    }
    bool RecordTexts(std::int64_t recNo, std::span<TExpField* const> fields,
                     std::span<std::string_view> texts, std::string&) const override {
      if (recNo == Listing->FailTableAtRecord) throw std::runtime_error("table failed");
      const FakeRow& row = Listing->Rows[static_cast<std::size_t>(recNo)];
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto index = static_cast<std::size_t>(fields[i]->Index);
        texts[i] = index < row.Values.size() ? std::string_view(row.Values[index]) : std::string_view();
      }
      return false;
    }
    FakeListing* Listing = nullptr;
  };

  std::size_t FPos = 0;
  bool FHeaderDone = false;
  Table FTable;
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
