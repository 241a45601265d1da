/*
 * Reads the texts of a record's text fields through the table's reader and repairs only those that
 * may be invalid UTF-8. The default reader calls RecordTexts with a buffer of its own.
 */
#include "export/RowTexts.h"

#include "foundation/TextEncoding.h"

namespace lw {

namespace {

/// A reader through the table's RecordTexts.
class RecordTextsReader final : public IRecordTexts {
 public:
  RecordTextsReader(const IRecordTable& table, std::span<TExpField* const> fields)
      : FTable(table), FFields(fields) {}
  bool Read(std::int64_t recNo, std::span<std::string_view> texts) override {
    return FTable.RecordTexts(recNo, FFields, texts, FBuffer);
  }

 private:
  const IRecordTable& FTable;
  std::span<TExpField* const> FFields;
  // Each reader has its own buffer, so readers on different threads build their texts apart, as
  // RecordTexts requires.
  std::string FBuffer;
};

}  // namespace

std::unique_ptr<IRecordTexts> IRecordTable::TextReader(std::span<TExpField* const> fields) const {
  return std::make_unique<RecordTextsReader>(*this, fields);
}

RowTexts::RowTexts(const IRecordTable& table, std::span<TExpField* const> fields)
    : FReader(table.TextReader(fields)), FTexts(fields.size()), FCheck(fields.size()), FValid(fields.size()) {
  // A field is checked unless the table vouches for all of its texts.
  for (std::size_t i = 0; i < fields.size(); ++i) FCheck[i] = !table.IsValidUtf8Field(*fields[i]);
}

std::span<const std::string_view> RowTexts::Read(std::int64_t recNo) {
  const bool allValid = FReader->Read(recNo, FTexts);
  bool any = false;
  for (std::size_t i = 0; i < FTexts.size(); ++i) {
    std::string_view& text = FTexts[i];
    // Empty texts neither count as values nor need a check.
    if (text.empty()) continue;
    any = true;
    if (allValid || !FCheck[i] || IsValidUtf8(text)) continue;
    // The repaired text is kept in FValid[i] and the view is pointed at it, so it stays valid
    // until the next Read.
    FValid[i] = SanitizeUtf8(text);
    text = FValid[i];
  }
  FAnyText = any;
  return FTexts;
}

}  // namespace lw
