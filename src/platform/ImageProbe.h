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

/// The size written in the header of a PNG, TIFF or JPEG picture (`fd` open for reading), read
/// without decoding anything. `decided` is true when the file is one of those formats: then no
/// size means the header is damaged. For other formats (and a JPEG whose height is defined
/// later in its data) nothing is decided and an image reader has to look.
std::optional<ImageSize> HeaderImageSize(int fd, bool& decided);

/// For a file that starts as a JPEG picture (FF D8): whether its segments lead, one length
/// field after the other, to the start of the picture data (or its end) within the file.
/// Decoders that meet a broken structure search the rest of the file byte by byte for the
/// next marker, which takes minutes for a disk image named ".jpg"; such a file is no picture
/// worth that. True for files that do not start as a JPEG picture. Reads only the segment
/// headers.
bool JpegStructureIsSound(int fd);

/// The lower-case file extensions (without dot) of every picture format the installed image
/// readers load, sorted and without repeats: the readers' format names and the suffixes the
/// MIME database knows for their MIME types (so "jpeg" brings "jpg", "jpe", "jfif").
/// Qt's image readers are Qt Gui, so the program asks the pages module for the list
/// (platform/ProgramModules.h); without that module the list is empty.
std::vector<std::string> ReadablePictureExtensions();
/// The same list in this process's own code (the pages module's entry).
std::vector<std::string> QtReadablePictureExtensions();

}  // namespace lw
