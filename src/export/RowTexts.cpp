#include "export/RowTexts.h"

#include "foundation/TextEncoding.h"

namespace lw {

RowTexts::RowTexts(const IRecordTable& table, std::span<TExpField* const> fields)
    : FTable(table), FFields(fields), FTexts(fields.size()), FValid(fields.size()) {}

std::span<const std::string_view> RowTexts::Read(std::int64_t recNo) {
  FTable.RecordTexts(recNo, FFields, FTexts, FBuffer);
  for (std::string_view& text : FTexts) {
    if (IsValidUtf8(text)) continue;
    std::string& valid = FValid[static_cast<std::size_t>(&text - FTexts.data())];
    valid = SanitizeUtf8(text);
    text = valid;
  }
  return FTexts;
}

bool RowTexts::AnyText() const {
  for (const std::string_view text : FTexts)
    if (!text.empty()) return true;
  return false;
}

}  // namespace lw
