#include "export/RowTexts.h"

#include <cstring>

#include "foundation/TextEncoding.h"

namespace lw {

namespace {

/// The high bits of every byte of `text`, folded into one word (0x80 set somewhere in it when
/// a byte is not ASCII).
std::uint64_t HighBits(std::string_view text) {
  std::uint64_t bits = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    bits |= word;
  }
  for (; i < text.size(); ++i) bits |= static_cast<unsigned char>(text[i]);
  return bits & 0x8080808080808080ull;
}

}  // namespace

RowTexts::RowTexts(const IRecordTable& table, std::span<TExpField* const> fields)
    : FTable(table), FFields(fields), FTexts(fields.size()), FValid(fields.size()) {}

std::span<const std::string_view> RowTexts::Read(std::int64_t recNo) {
  FTable.RecordTexts(recNo, FFields, FTexts, FBuffer);
  for (std::string_view& text : FTexts) {
    if (HighBits(text) == 0 || IsValidUtf8(text)) continue;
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
