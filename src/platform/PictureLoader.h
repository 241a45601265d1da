#pragma once
// Pictures of listed files loaded to be shown small (the picture previews of the page
// formats). Such a file may hold anything: it is opened as a regular file only (never a FIFO
// or a device), a JPEG whose segments do not lead to its picture data is refused before a
// decoder searches it byte by byte, the size in its header decides before any pixel is
// decoded, the decoder decodes at the wanted size where the format allows it (JPEG), and no
// single allocation of the decoder may pass a limit.

#include <QImage>

#include <cstdint>
#include <string>

namespace lw {

struct PictureLoadLimits {
  /// Largest side of the result, in pixels.
  int MaxSide = 256;
  /// Pictures with more pixels than this (by their header) are not decoded at all.
  std::int64_t MaxPixels = 150'000'000;
  /// Largest single allocation of the decoder, in MiB (a picture that would need more is
  /// not decoded).
  int AllocationLimitMB = 128;
};

/// The picture in `fileName` (bytes, as listed), at most limits.MaxSide pixels wide and high
/// (aspect kept, never enlarged) and turned as its EXIF orientation says. A null image when
/// the file is no readable picture or needs more than the limits allow. Never throws.
QImage LoadPictureBounded(const std::string& fileName, const PictureLoadLimits& limits = {});

}  // namespace lw
