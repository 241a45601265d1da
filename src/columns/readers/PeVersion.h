#pragma once
// Reader of the version resource of Windows programs (PE/COFF images), written from the public
// format descriptions: DOS header -> PE headers -> resource directory (type 16, first name,
// first language) -> the version block tree with its fixed information, string tables and
// translation list. Only the headers, the resource directory and the version block are read.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "columns/readers/ByteSource.h"

namespace lw::readers {

/// What the headers say the file is. Anything but None counts as an executable.
enum class ExecutableKind { None, Dos, NewExe, LinearExe, PortableExe };

/// Classifies a file from its DOS header and the header it points to.
ExecutableKind DetectExecutableKind(const ByteSource& source);

/// The decoded version resource.
struct PeVersionResource {
  bool hasFixedInfo = false;
  std::uint32_t fileVersionMS = 0, fileVersionLS = 0;
  std::uint32_t productVersionMS = 0, productVersionLS = 0;
  std::uint32_t fileFlagsMask = 0, fileFlags = 0, fileOS = 0, fileType = 0, fileSubtype = 0;
  /// Language and code page pairs of the translation list, in file order.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;
  struct StringTable {
    std::string key;  ///< eight hex digits: language then code page
    std::vector<std::pair<std::string, std::string>> strings;
  };
  std::vector<StringTable> tables;

  /// The string of the table for language/code page (hex compared without regard to case),
  /// name compared without regard to case; empty when either is missing.
  std::string value(std::uint16_t language, std::uint16_t codePage, const std::string& name) const;
};

/// Finds and decodes the version resource of a PE image. Returns false when the image has
/// none; throws ReadError when the headers or the resource data are damaged.
bool ReadPeVersionResource(const ByteSource& source, PeVersionResource& out);

/// Decodes a version block tree held in memory (the resource data itself).
PeVersionResource ParseVersionBlock(const ByteSource& data);

}  // namespace lw::readers
