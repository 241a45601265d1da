/*
 * Decodes property-set streams into sections of typed values. ParsePropertySetStream reads the
 * header and the section entries. ReadSection cuts each section out as a bounded sub-source and
 * reads its (id, offset) table. ReadValue turns each offset into a PropertyValue, with
 * DecodeString8 converting 8-bit strings by the section's code page. Every offset inside a section
 * is relative to that section's start, and FileTimeToLocalDateTime converts the raw timestamps
 * ReadValue keeps.
 */
#include "columns/readers/PropertySet.h"

#include <cctype>

#include "columns/readers/TextCodec.h"
#include "foundation/DateTime.h"

namespace lw::readers {
namespace {

// Caps on one section's property count, checked before the table is reserved, and on one string's
// bytes, passed to readBytes.
constexpr std::uint32_t kMaxProperties = 4096;
constexpr std::uint64_t kMaxStringBytes = 1u << 20;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Guid ReadGuid(const ByteSource& s, std::uint64_t at) {
  Guid g;
  s.readExact(at, g.bytes.data(), g.bytes.size());
  return g;
}

// 1200 reads the bytes as UTF-16 LE, 65001 as UTF-8 with invalid sequences replaced, and any other
// code page as Windows-1252; each path stops at the first NUL.
std::string DecodeString8(const std::vector<std::uint8_t>& raw, std::uint16_t codePage) {
  if (codePage == 1200) return Utf16LeToUtf8(raw.data(), raw.size());
  const std::string_view bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
  if (codePage == 65001) return SanitizeUtf8UpToNul(bytes);
  return Cp1252ToUtf8(bytes);
}

// The 16-bit type is followed by two skipped bytes, so the data lies at at + 4; unlisted types
// keep only their type, with integer 0 and text empty.
PropertyValue ReadValue(const ByteSource& s, std::uint64_t at, std::uint16_t codePage) {
  PropertyValue v;
  v.type = s.u16le(at);
  const std::uint64_t data = CheckedAdd(at, 4);
  switch (v.type) {
    case VT_I1: v.integer = static_cast<std::int8_t>(s.u8(data)); break;
    case VT_UI1: v.integer = s.u8(data); break;
    case VT_I2: v.integer = static_cast<std::int16_t>(s.u16le(data)); break;
    case VT_UI2: v.integer = s.u16le(data); break;
    case VT_BOOL: v.integer = s.u16le(data) ? 1 : 0; break;
    case VT_I4:
    case VT_INT: v.integer = static_cast<std::int32_t>(s.u32le(data)); break;
    case VT_UI4:
    case VT_UINT: v.integer = s.u32le(data); break;
    case VT_I8:
    case VT_UI8:
    case VT_FILETIME: v.integer = static_cast<std::int64_t>(s.u64le(data)); break;
    case VT_LPSTR: {
      const std::uint32_t size = s.u32le(data);
      v.text = DecodeString8(s.readBytes(CheckedAdd(data, 4), size, kMaxStringBytes), codePage);
      break;
    }
    case VT_LPWSTR: {
      // The count is in characters, so 5 characters read 10 bytes.
      const std::uint64_t bytes = CheckedMul(s.u32le(data), 2);
      const auto raw = s.readBytes(CheckedAdd(data, 4), bytes, kMaxStringBytes);
      v.text = Utf16LeToUtf8(raw.data(), raw.size());
      break;
    }
    default: break;  // kept as "other" with its type only
  }
  return v;
}

PropertySection ReadSection(const ByteSource& stream, const Guid& formatId, std::uint64_t offset) {
  PropertySection section;
  section.formatId = formatId;
  const std::uint32_t size = stream.u32le(offset);
  // Values must lie inside the section; a section claiming more than the stream is cut.
  const SubByteSource s(stream, offset, size);
  if (s.size() < 8) throw ReadError("ps.section", offset, "section too small");
  const std::uint32_t count = s.u32le(4);
  // Each (id, offset) entry takes 8 bytes after the 8-byte size and count, so 3 properties need at
  // least 32 bytes.
  if (count > kMaxProperties || 8 + 8ull * count > s.size())
    throw ReadError("ps.section", offset + 4, "property count does not fit the section");
  std::vector<std::pair<std::uint32_t, std::uint32_t>> table;
  table.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i)
    table.emplace_back(s.u32le(8 + 8ull * i), s.u32le(12 + 8ull * i));
  // The code page decides how the 8-bit strings read, so it comes first.
  for (const auto& [id, at] : table) {
    // Id 1 holds the code page, which must be known before any string is decoded. A VT_I2 of 65001
    // is stored as -535 and comes back as 65001 through the unsigned cast.
    if (id != 1) continue;
    try {
      const PropertyValue cp = ReadValue(s, at, 1252);
      if (cp.type == VT_I2 || cp.type == VT_UI2)
        section.codePage = static_cast<std::uint16_t>(cp.integer);
    } catch (const ReadError&) {
    }
  }
  for (const auto& [id, at] : table) {
    // A duplicate id keeps the value of its last table entry.
    if (id == 0 || id == 1 || id >= 0x80000000u) continue;  // dictionary, code page, locale
    try {
      section.properties[id] = ReadValue(s, at, section.codePage);
    } catch (const ReadError&) {
      // one damaged value does not spoil its neighbours
    }
  }
  return section;
}

}  // namespace

// Braces and dashes may stand anywhere; any other non-hex character, or a digit count other than
// 32, gives the all-zero Guid.
Guid Guid::FromText(std::string_view text) {
  std::string hex;
  for (const char c : text)
    if (HexValue(c) >= 0) hex.push_back(c);
    else if (c != '{' && c != '}' && c != '-') return {};
  if (hex.size() != 32) return {};
  std::uint8_t b[16];
  for (int i = 0; i < 16; ++i)
    b[i] = static_cast<std::uint8_t>(HexValue(hex[2 * i]) * 16 + HexValue(hex[2 * i + 1]));
  // Data1, Data2 and Data3 are stored little endian, Data4 as written.
  Guid g;
  // Text 00112233-4455-6677-8899-... is stored as 33 22 11 00 55 44 77 66 88 99 ...
  const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 16; ++i) g.bytes[static_cast<std::size_t>(i)] = b[order[i]];
  return g;
}

Guid GUID_SummaryInformation() {
  return Guid::FromText("{F29F85E0-4FF9-1068-AB91-08002B27B3D9}");
}
Guid GUID_DocumentSummaryInformation() {
  return Guid::FromText("{D5CDD502-2E9C-101B-9397-08002B2CF9AE}");
}
Guid GUID_MediaFileSummaryInformation() {
  return Guid::FromText("{64440492-4C8B-11D1-8B70-080036B11A03}");
}

bool PropertyValue::isInteger() const {
  switch (type) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_INT: case VT_UINT: case VT_I8: case VT_UI8: case VT_BOOL:
      return true;
    default:
      return false;
  }
}

std::vector<PropertySection> ParsePropertySetStream(const ByteSource& stream) {
  // The 28-byte header starts with the 0xFFFE mark and holds the section count at offset 24.
  if (stream.size() < 28 || stream.u16le(0) != 0xFFFE)
    throw ReadError("ps.header", 0, "not a property set");
  const std::uint32_t count = stream.u32le(24);
  if (count < 1 || count > 2) throw ReadError("ps.header", 24, "unexpected section count");
  std::vector<PropertySection> sections;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each 20-byte entry is a 16-byte identifier followed by the section offset, so the second
    // entry starts at 48 and its offset is read at 64.
    const std::uint64_t at = 28 + 20ull * i;
    const Guid id = ReadGuid(stream, at);
    sections.push_back(ReadSection(stream, id, stream.u32le(at + 16)));
  }
  return sections;
}

double FileTimeToLocalDateTime(std::uint64_t fileTime) {
  constexpr std::uint64_t kTicksPerSecond = 10'000'000;
  constexpr std::int64_t kUnixEpochSeconds = 11'644'473'600;  // 1601-01-01 to 1970-01-01
  constexpr std::int64_t kMaxSeconds = 253'402'300'799;        // 9999-12-31 23:59:59 UTC
  if (fileTime == 0) return 0;
  // 116444736000000000 ticks give 0 seconds here, and a leftover of 5 ticks gives 500 ns below.
  const std::int64_t seconds =
      static_cast<std::int64_t>(fileTime / kTicksPerSecond) - kUnixEpochSeconds;
  if (seconds > kMaxSeconds) return 0;
  const auto nanos = static_cast<std::int32_t>((fileTime % kTicksPerSecond) * 100);
  return UnixToLocalDateTime(seconds, nanos);
}

}  // namespace lw::readers
