#pragma once
// Picture facts through Qt's image readers: the pixel size from a file's header (no pixels are
// decoded) and the file-name patterns of every picture format the installed readers load.

#include <optional>
#include <string>
#include <vector>

namespace lw {

struct ImageSize {
  int Width = 0;
  int Height = 0;
};

/// The pixel size of the picture in `fileName`, read from its header where the format allows
/// (JPEG, PNG, GIF, TIFF, BMP, WebP, ...), otherwise by loading it. The format is taken from
/// the contents (a lying extension does not matter); only regular files are read. Nothing
/// when the file is no readable picture or reports no positive size. Never throws.
std::optional<ImageSize> ProbeImageSize(const std::string& fileName);

/// The lower-case file extensions (without dot) of every picture format the installed image
/// readers load, sorted and without repeats: the readers' format names and the suffixes the
/// MIME database knows for their MIME types (so "jpeg" brings "jpg", "jpe", "jfif").
std::vector<std::string> ReadablePictureExtensions();

}  // namespace lw
