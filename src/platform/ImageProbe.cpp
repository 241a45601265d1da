#include "platform/ImageProbe.h"
#include "platform/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

#include <algorithm>
#include <cerrno>

namespace lw {
namespace {

bool IsPlainSuffix(const std::string& suffix) {
  if (suffix.empty()) return false;
  return std::all_of(suffix.begin(), suffix.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

}  // namespace

std::optional<ImageSize> ProbeImageSize(const std::string& fileName) {
  try {
    // The file is opened by its byte name here, so names that are no valid UTF-8 still open,
    // and only regular files are read (a pipe would never end).
    const int fd = OpenRegularFileForReading(AT_FDCWD, fileName.c_str());
    if (fd < 0) return std::nullopt;
    if (!JpegStructureIsSound(fd)) {
      ::close(fd);
      return std::nullopt;
    }
    bool decided = false;
    if (const std::optional<ImageSize> size = HeaderImageSize(fd, decided); size || decided) {
      ::close(fd);
      return size;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      return std::nullopt;
    }
    // Without a file name the format is decided from the contents, so lying extensions do
    // not matter.
    QImageReader reader(&file);
    if (!reader.canRead()) return std::nullopt;
    QSize size;
    if (reader.supportsOption(QImageIOHandler::Size)) size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
      // Formats without a size in their header: load the picture.
      const QImage image = reader.read();
      if (image.isNull()) return std::nullopt;
      size = image.size();
    }
    if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
    return ImageSize{size.width(), size.height()};
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<std::string> QtReadablePictureExtensions() {
  std::vector<std::string> result;
  for (const QByteArray& format : QImageReader::supportedImageFormats()) {
    std::string name = format.toLower().toStdString();
    if (IsPlainSuffix(name)) result.push_back(name);
  }
  const QMimeDatabase mimeDb;
  for (const QByteArray& mimeName : QImageReader::supportedMimeTypes()) {
    const QMimeType mime = mimeDb.mimeTypeForName(QString::fromLatin1(mimeName));
    if (!mime.isValid()) continue;
    for (const QString& suffix : mime.suffixes()) {
      std::string name = suffix.toLower().toStdString();
      if (IsPlainSuffix(name)) result.push_back(name);
    }
  }
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

}  // namespace lw
