#pragma once
// Reader of property-set streams (the summary information of compound files): a header with
// one or two sections, each a table of (property id, offset) pairs and typed values. Written
// from the public format description. Only the value types the document columns use are
// decoded; the rest are kept as "other".

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "columns/readers/ByteSource.h"

namespace lw::readers {

/// A format identifier (GUID) in the byte order the files store it.
struct Guid {
  std::array<std::uint8_t, 16> bytes{};

  /// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional); all zero on bad text.
  static Guid FromText(std::string_view text);
  bool operator==(const Guid&) const = default;
};

/// Summary information {F29F85E0-4FF9-1068-AB91-08002B27B3D9}.
Guid GUID_SummaryInformation();
/// Document summary information {D5CDD502-2E9C-101B-9397-08002B2CF9AE}.
Guid GUID_DocumentSummaryInformation();
/// Media file summary information {64440492-4C8B-11D1-8B70-080036B11A03}.
Guid GUID_MediaFileSummaryInformation();

/// Value types (VT_ codes) the readers look at.
enum : std::uint16_t {
  VT_I2 = 2, VT_I4 = 3, VT_BOOL = 11, VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19,
  VT_I8 = 20, VT_UI8 = 21, VT_INT = 22, VT_UINT = 23, VT_LPSTR = 30, VT_LPWSTR = 31,
  VT_FILETIME = 64,
};

/// One decoded property.
struct PropertyValue {
  std::uint16_t type = 0;    ///< the VT_ code as stored
  std::int64_t integer = 0;  ///< integer types (signed value), VT_FILETIME as raw 100-ns count
  std::string text;          ///< VT_LPSTR / VT_LPWSTR, as UTF-8

  bool isInteger() const;
  bool isString8() const { return type == VT_LPSTR; }
  bool isWideString() const { return type == VT_LPWSTR; }
  bool isFileTime() const { return type == VT_FILETIME; }
};

/// One section: its format identifier and its properties by id.
struct PropertySection {
  Guid formatId;
  std::uint16_t codePage = 1252;
  std::map<std::uint32_t, PropertyValue> properties;
};

/// Parses a whole property-set stream. 8-bit strings are converted by the section's code page
/// (UTF-16 for 1200, UTF-8 for 65001, Windows-1252 for everything else). Throws ReadError on
/// damaged data; counts and string sizes are capped.
std::vector<PropertySection> ParsePropertySetStream(const ByteSource& stream);

/// FILETIME (100-ns ticks since 1601-01-01 UTC) as a local-time TDateTime; 0 for 0 and for
/// values outside the years 1601..9999.
double FileTimeToLocalDateTime(std::uint64_t fileTime);

}  // namespace lw::readers
