#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding), as binary values are kept in INI files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

std::string Base64Encode(const std::uint8_t* data, std::size_t size);
inline std::string Base64Encode(const std::vector<std::uint8_t>& data) {
  return Base64Encode(data.data(), data.size());
}
inline std::string Base64Encode(std::string_view bytes) {
  return Base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

/// Decodes Base64 text; blanks and line breaks are skipped and missing padding is accepted.
/// Nothing when the text holds other characters or a misplaced "=".
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

}  // namespace lw
