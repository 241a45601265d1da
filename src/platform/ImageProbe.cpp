#include "platform/ImageProbe.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

#include <algorithm>

namespace lw {
namespace {

/// Qt file names from the program's byte names, so names that are no valid UTF-8 still open.
QString ToQtFileName(const std::string& fileName) {
  return QFile::decodeName(QByteArray(fileName.data(), static_cast<qsizetype>(fileName.size())));
}

bool IsPlainSuffix(const std::string& suffix) {
  if (suffix.empty()) return false;
  return std::all_of(suffix.begin(), suffix.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

}  // namespace

std::optional<ImageSize> ProbeImageSize(const std::string& fileName) {
  try {
    QImageReader reader(ToQtFileName(fileName));
    reader.setDecideFormatFromContent(true);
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

std::vector<std::string> ReadablePictureExtensions() {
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
