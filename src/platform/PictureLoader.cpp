#include "platform/PictureLoader.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <QSize>

#include <algorithm>
#include <optional>

#include "platform/ImageProbe.h"
#include "platform/ReadOnlyFile.h"

namespace lw {

namespace {

/// `size` fitted into a square of `side` pixels, aspect kept, never enlarged, at least 1.
QSize FitInto(const QSize& size, int side) {
  if (size.width() <= side && size.height() <= side) return size;
  QSize fitted = size.scaled(side, side, Qt::KeepAspectRatio);
  return fitted.expandedTo(QSize(1, 1));
}

}  // namespace

QImage LoadPictureBounded(const std::string& fileName, const PictureLoadLimits& limits) {
  try {
    const int side = std::max(1, limits.MaxSide);
    const int fd = OpenRegularFileForReading(AT_FDCWD, fileName.c_str());
    if (fd < 0) return {};
    bool decided = false;
    std::optional<ImageSize> header;
    if (JpegStructureIsSound(fd)) header = HeaderImageSize(fd, decided);
    else decided = true;
    if (decided && !header) {  // a PNG, TIFF or JPEG whose header or structure is damaged
      ::close(fd);
      return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      return {};
    }
    // Without a file name the format is decided from the contents: an extension may lie.
    QImageReader reader(&file);
    reader.setAllocationLimit(std::max(1, limits.AllocationLimitMB));
    reader.setAutoTransform(true);
    if (!reader.canRead()) return {};
    QSize size = header ? QSize(header->Width, header->Height) : QSize();
    if (!size.isValid() && reader.supportsOption(QImageIOHandler::Size)) size = reader.size();
    if (size.isValid()) {
      if (size.isEmpty() ||
          static_cast<std::int64_t>(size.width()) * size.height() > limits.MaxPixels)
        return {};
      const QSize target = FitInto(size, side);
      if (target != size && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (image.width() > side || image.height() > side)
      image = image.scaled(FitInto(image.size(), side), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
  } catch (...) {
    return {};
  }
}

}  // namespace lw
