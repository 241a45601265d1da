#include "export/RowTexts.h"

#include <cstring>

#include "foundation/TextEncoding.h"

namespace lw {

namespace {

/// The high bits of every byte of `text`, folded into one word (not 0 when a byte is not
/// ASCII).
std::uint64_t HighBits(std::string_view text) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::uint64_t bits = 0;
  if (size >= 8) {
    // Eight bytes at a time, the last word overlapping the one before.
    std::uint64_t word;
    for (std::size_t i = 0; i + 8 < size; i += 8) {
      std::memcpy(&word, data + i, sizeof word);
      bits |= word;
    }
    std::memcpy(&word, data + size - 8, sizeof word);
    bits |= word;
  } else if (size >= 4) {
    std::uint32_t low, high;
    std::memcpy(&low, data, sizeof low);
    std::memcpy(&high, data + size - 4, sizeof high);
    bits = low | high;
  } else if (size > 0) {
    bits = static_cast<unsigned char>(data[0]) | static_cast<unsigned char>(data[size / 2]) |
           static_cast<unsigned char>(data[size - 1]);
  }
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
