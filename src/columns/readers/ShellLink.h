#pragma once
// Reader of Windows shell links (".lnk"), written from the public format description: the
// 76-byte header, the optional item-id list and link-information structure, and the string
// data (description, relative path, working folder, arguments, icon location).

#include <cstdint>
#include <string>

#include "columns/readers/ByteSource.h"

namespace lw::readers {

/// What a shell link stores. Texts are UTF-8; Windows paths keep their backslashes.
struct TShellLinkInfo {
  std::string Description;       ///< the link's comment
  std::string TargetPath;        ///< local base path + suffix, or network share + suffix
  std::string RelativePath;
  std::string WorkingDirectory;
  std::string Arguments;
  std::string IconLocation;      ///< the target when the link names no icon
  std::int32_t IconIndex = 0;
  std::uint16_t HotKey = 0;
  std::uint32_t ShowCommand = 0;
};

/// Parses a shell link; throws ReadError when the data is not a valid link.
TShellLinkInfo ParseShellLink(const ByteSource& source);

}  // namespace lw::readers
