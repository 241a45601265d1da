#pragma once
// Small writers that build test documents byte by byte (compound files with property sets,
// shell links, PDFs, ZIP archives), so each test shows exactly the structure it checks, plus a
// runner for exiftool, the outside oracle.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lw::test {

using Bytes = std::string;

void PutU16(Bytes& b, std::size_t at, std::uint16_t v);
void PutU32(Bytes& b, std::size_t at, std::uint32_t v);
void AddU16(Bytes& b, std::uint16_t v);
void AddU32(Bytes& b, std::uint32_t v);
void AddU64(Bytes& b, std::uint64_t v);
/// ASCII text as UTF-16 LE code units (no terminator).
Bytes Utf16(const std::string& ascii);

/// One property-set section being built.
struct PropertySectionWriter {
  std::string formatId;  ///< "{...}"
  std::vector<std::pair<std::uint32_t, Bytes>> values;  ///< id -> typed value bytes

  PropertySectionWriter& codePage(std::uint16_t cp);
  PropertySectionWriter& lpstr(std::uint32_t id, const Bytes& bytes);  ///< bytes as stored
  PropertySectionWriter& lpwstr(std::uint32_t id, const std::string& ascii);
  PropertySectionWriter& i4(std::uint32_t id, std::int32_t v);
  PropertySectionWriter& fileTime(std::uint32_t id, std::uint64_t ticks);
};
/// A whole property-set stream with one or two sections.
Bytes PropertySetStream(const std::vector<PropertySectionWriter>& sections);

/// A version-3 compound file (512-byte sectors) with the given streams in the root storage.
/// Streams below 4096 bytes go to the mini stream. Layout: sector 0.. = allocation table,
/// then the directory, the mini table, the mini stream, then the large streams.
struct CompoundFileLayout {
  Bytes data;
  std::uint32_t fatSectors = 0, dirSector = 0, miniFatSector = 0, miniStreamSector = 0;
  std::map<std::string, std::uint32_t> largeStreamStart;  ///< first sector of large streams
};
CompoundFileLayout CompoundFileWith(const std::vector<std::pair<std::string, Bytes>>& streams);

/// The summary information stream name.
extern const std::string kSummaryStream;
extern const std::string kDocSummaryStream;

/// A shell link with the given texts; unicode picks UTF-16 string data.
Bytes ShellLink(const std::string& description, const std::string& localPath,
                const std::string& arguments, bool unicode);

/// A PDF with an information dictionary of (key, raw value) and pages given as
/// (media box text, rotation), with a correct cross-reference table.
Bytes Pdf(const std::vector<std::pair<std::string, std::string>>& info,
          const std::vector<std::pair<std::string, int>>& pages);

/// Writes a ZIP archive (deflated entries) to path.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

/// exiftool's values of the tags (in order; "-" for a missing tag, surrounding blanks
/// trimmed), or nothing when exiftool is not installed (then the test is marked skipped, or
/// failed in CI). One run per call.
std::optional<std::vector<std::string>> Exiftool(const std::string& file,
                                                 const std::vector<std::string>& tags);

}  // namespace lw::test
