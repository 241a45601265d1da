#include "platform/MimeTypes.h"

#include <sys/stat.h>

#include <QLocale>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <mutex>
#include <unordered_map>

#include "platform/ReadOnlyFile.h"

namespace lw {
namespace {

// What the content rules of the MIME database look at: their offsets stay well inside this.
constexpr std::size_t kContentBytes = 16 * 1024;

}  // namespace

struct MimeTypes::Impl {
  QMimeDatabase Db;
  mutable std::mutex Mutex;
  // Description per MIME type name; a listing meets few distinct types.
  mutable std::unordered_map<std::string, std::string> Descriptions;
};

MimeTypes::MimeTypes() : FImpl(std::make_unique<Impl>()) {
  if (QLocale().language() != QLocale::German)
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

MimeTypes::~MimeTypes() = default;

std::string MimeTypes::TypeNameForFile(std::string_view fileName, std::uint32_t mode, int dirFd,
                                       const char* openName) const {
  if (mode != 0 && !S_ISREG(mode)) {
    if (S_ISDIR(mode)) return "inode/directory";
    if (S_ISFIFO(mode)) return "inode/fifo";
    if (S_ISSOCK(mode)) return "inode/socket";
    if (S_ISCHR(mode)) return "inode/chardevice";
    if (S_ISBLK(mode)) return "inode/blockdevice";
    if (S_ISLNK(mode)) return "inode/symlink";
  }
  const QString name = QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()));
  // One look at the name; only a name of several types asks for the contents.
  const QList<QMimeType> byName = FImpl->Db.mimeTypesForFileName(name);
  if (byName.isEmpty()) return "application/octet-stream";
  QMimeType type;
  if (byName.size() == 1) {
    type = byName.front();
  } else if (openName != nullptr && (mode == 0 || S_ISREG(mode))) {
    const std::string head = ReadFileHead(dirFd, openName, kContentBytes);
    type = FImpl->Db.mimeTypeForFileNameAndData(
        name, QByteArray(head.data(), static_cast<qsizetype>(head.size())));
  }
  if (!type.isValid()) type = FImpl->Db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  if (!type.isValid()) return "application/octet-stream";
  return type.name().toStdString();
}

std::string MimeTypes::Description(std::string_view mimeTypeName) const {
  const std::string key(mimeTypeName);
  {
    std::lock_guard lock(FImpl->Mutex);
    const auto it = FImpl->Descriptions.find(key);
    if (it != FImpl->Descriptions.end()) return it->second;
  }
  QMimeType type = FImpl->Db.mimeTypeForName(QString::fromStdString(key));
  if (!type.isValid()) type = FImpl->Db.mimeTypeForName(QStringLiteral("application/octet-stream"));
  QString text = type.comment();
  if (text.size() > kMaxDescriptionLength) {
    text.truncate(kMaxDescriptionLength);
    if (text.back().isHighSurrogate()) text.chop(1);
  }
  std::string description = text.toStdString();
  std::lock_guard lock(FImpl->Mutex);
  FImpl->Descriptions.emplace(key, description);
  return description;
}

std::string MimeTypes::DescriptionForFile(std::string_view fileName, std::uint32_t mode) const {
  return Description(TypeNameForFile(fileName, mode));
}

}  // namespace lw
