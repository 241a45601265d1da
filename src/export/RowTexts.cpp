#include "export/RowTexts.h"

#include "foundation/TextEncoding.h"

namespace lw {

RowTexts::RowTexts(const IRecordTable& table, std::span<TExpField* const> fields)
    : FTable(table), FFields(fields), FTexts(fields.size()), FCheck(fields.size()), FValid(fields.size()) {
  for (std::size_t i = 0; i < fields.size(); ++i) FCheck[i] = !table.IsValidUtf8Field(*fields[i]);
}

std::span<const std::string_view> RowTexts::Read(std::int64_t recNo) {
  const bool allValid = FTable.RecordTexts(recNo, FFields, FTexts, FBuffer);
  bool any = false;
  for (std::size_t i = 0; i < FTexts.size(); ++i) {
    std::string_view& text = FTexts[i];
    if (text.empty()) continue;
    any = true;
    if (allValid || !FCheck[i] || IsValidUtf8(text)) continue;
    FValid[i] = SanitizeUtf8(text);
    text = FValid[i];
  }
  FAnyText = any;
  return FTexts;
}

}  // namespace lw
