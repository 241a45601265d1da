// Picture sizes and the JPEG structure check from the files' own headers, without a decoder
// and without Qt (the reader worker's EXIF module uses the check without loading Qt).
#include "platform/ImageProbe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace lw {
namespace {

bool ReadAt(int fd, std::uint64_t offset, unsigned char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::uint32_t Get16(const unsigned char* p, bool little) {
  return little ? (p[0] | (p[1] << 8)) : ((p[0] << 8) | p[1]);
}

std::uint32_t Get32(const unsigned char* p, bool little) {
  return little ? (p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24))
                : ((static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
}

// Sizes read straight from the headers of PNG and TIFF files. The libraries behind Qt's
// readers for these two formats print their complaints about damaged files on standard error
// (libpng's default error handler, libtiff's default handlers), which a listing of a folder of
// damaged pictures would fill; for the size alone the header is enough.
enum class HeaderSize { NotThisFormat, Damaged, Found };

HeaderSize PngSize(int fd, ImageSize& size) {
  unsigned char h[24];
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!ReadAt(fd, 0, h, 8) || std::memcmp(h, kSignature, 8) != 0) return HeaderSize::NotThisFormat;
  if (!ReadAt(fd, 0, h, sizeof h) || std::memcmp(h + 12, "IHDR", 4) != 0) return HeaderSize::Damaged;
  size.Width = static_cast<int>(Get32(h + 16, false) & 0x7FFFFFFF);
  size.Height = static_cast<int>(Get32(h + 20, false) & 0x7FFFFFFF);
  return size.Width > 0 && size.Height > 0 ? HeaderSize::Found : HeaderSize::Damaged;
}

HeaderSize TiffSize(int fd, ImageSize& size) {
  unsigned char h[8];
  if (!ReadAt(fd, 0, h, sizeof h)) return HeaderSize::NotThisFormat;
  const bool little = h[0] == 'I' && h[1] == 'I';
  if (!(little || (h[0] == 'M' && h[1] == 'M'))) return HeaderSize::NotThisFormat;
  if (Get16(h + 2, little) != 42) return HeaderSize::NotThisFormat;  // BigTIFF: Qt decides
  const std::uint32_t ifd = Get32(h + 4, little);
  unsigned char count[2];
  if (ifd < 8 || !ReadAt(fd, ifd, count, 2)) return HeaderSize::Damaged;
  const std::uint32_t entries = Get16(count, little);
  std::int64_t width = 0, height = 0;
  for (std::uint32_t i = 0; i < entries && i < 4096; ++i) {
    unsigned char e[12];
    if (!ReadAt(fd, ifd + 2 + 12ull * i, e, sizeof e)) return HeaderSize::Damaged;
    const std::uint32_t tag = Get16(e, little), type = Get16(e + 2, little), n = Get32(e + 4, little);
    if ((tag != 256 && tag != 257) || n != 1) continue;
    std::int64_t value = -1;
    if (type == 3) value = Get16(e + 8, little);       // SHORT
    else if (type == 4) value = Get32(e + 8, little);  // LONG
    if (tag == 256) width = value;
    else height = value;
  }
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return HeaderSize::Damaged;
  size.Width = static_cast<int>(width);
  size.Height = static_cast<int>(height);
  return HeaderSize::Found;
}

// Follows the segments of a JPEG file (`fd` starting with FF D8) from one length field to the
// next, reading only segment headers. `visit(marker, position, length)` is called for every
// segment with a length field and ends the walk by returning true. The walk's result: the
// marker that ended it (a visited one, or DA start of scan, D9 end of image), or -1 when the
// segments lead outside the file or nowhere.
template <typename Visit>
int WalkJpegSegments(int fd, std::uint64_t fileSize, Visit visit) {
  constexpr int kMaxSegments = 100000;
  unsigned char head[2];
  std::uint64_t pos = 2;
  for (int segment = 0; segment < kMaxSegments; ++segment) {
    if (pos + 2 > fileSize || !ReadAt(fd, pos, head, 2) || head[0] != 0xFF) return -1;
    const unsigned char marker = head[1];
    if (marker == 0xFF) {  // a fill byte before the marker
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return marker;  // start of scan, end of image
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // no length field
      pos += 2;
      continue;
    }
    if (pos + 4 > fileSize || !ReadAt(fd, pos + 2, head, 2)) return -1;
    const unsigned length = (static_cast<unsigned>(head[0]) << 8) | head[1];
    if (length < 2) return -1;
    if (visit(marker, pos, length)) return marker;
    pos += 2 + length;
  }
  return -1;
}

// The file's size when it starts as a JPEG picture (FF D8), else nothing.
std::optional<std::uint64_t> JpegFileSize(int fd) {
  struct stat st {};
  unsigned char head[2];
  if (::fstat(fd, &st) != 0 || st.st_size < 4 || !ReadAt(fd, 0, head, 2) || head[0] != 0xFF ||
      head[1] != 0xD8)
    return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

// The frame header (SOFn: length, precision, height, width) of a JPEG file.
HeaderSize JpegSize(int fd, ImageSize& size) {
  const std::optional<std::uint64_t> fileSize = JpegFileSize(fd);
  if (!fileSize) return HeaderSize::NotThisFormat;
  HeaderSize result = HeaderSize::Damaged;  // no frame header before the picture data
  WalkJpegSegments(fd, *fileSize, [&](unsigned char marker, std::uint64_t pos, unsigned length) {
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (!frame) return false;
    unsigned char h[7];
    if (length < 8 || !ReadAt(fd, pos + 2, h, sizeof h)) return true;
    size.Height = static_cast<int>((h[3] << 8) | h[4]);
    size.Width = static_cast<int>((h[5] << 8) | h[6]);
    // A height of 0 is defined later in the picture data: an image reader decides.
    if (size.Height == 0) result = HeaderSize::NotThisFormat;
    else if (size.Width > 0) result = HeaderSize::Found;
    return true;
  });
  return result;
}

}  // namespace

std::optional<ImageSize> HeaderImageSize(int fd, bool& decided) {
  decided = false;
  for (auto* header : {&PngSize, &TiffSize, &JpegSize}) {
    ImageSize size;
    const HeaderSize found = header(fd, size);
    if (found == HeaderSize::NotThisFormat) continue;
    decided = true;
    if (found == HeaderSize::Damaged) return std::nullopt;
    return size;
  }
  return std::nullopt;
}

bool JpegStructureIsSound(int fd) {
  const std::optional<std::uint64_t> fileSize = JpegFileSize(fd);
  if (!fileSize) return true;
  return WalkJpegSegments(fd, *fileSize, [](unsigned char, std::uint64_t, unsigned) { return false; }) >= 0;
}

}  // namespace lw
