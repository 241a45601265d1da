#include <sys/stat.h>

#include <QLocale>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

#include "platform/MimeDatabase.h"
#include "platform/ReadOnlyFile.h"

namespace lw {
namespace {

// What the content rules of the MIME database look at: their offsets stay well inside this.
constexpr std::size_t kContentBytes = 16 * 1024;

class QtMimeDatabase : public IMimeDatabase {
 public:
  QtMimeDatabase() {
    // The descriptions follow Qt's default locale; the program speaks German throughout.
    if (QLocale().language() != QLocale::German)
      QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }

  std::string TypeNameForFile(std::string_view fileName, std::uint32_t mode, int dirFd,
                              const char* openName) const override {
    const QString name = QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()));
    // One look at the name; only a name of several types asks for the contents.
    const QList<QMimeType> byName = FDb.mimeTypesForFileName(name);
    if (byName.isEmpty()) return "application/octet-stream";
    QMimeType type;
    if (byName.size() == 1) {
      type = byName.front();
    } else if (openName != nullptr && (mode == 0 || S_ISREG(mode))) {
      const std::string head = ReadFileHead(dirFd, openName, kContentBytes);
      type = FDb.mimeTypeForFileNameAndData(
          name, QByteArray(head.data(), static_cast<qsizetype>(head.size())));
    }
    if (!type.isValid()) type = FDb.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (!type.isValid()) return "application/octet-stream";
    return type.name().toStdString();
  }

  std::string Description(std::string_view mimeTypeName, int maxLength) const override {
    QMimeType type = FDb.mimeTypeForName(
        QString::fromUtf8(mimeTypeName.data(), static_cast<qsizetype>(mimeTypeName.size())));
    if (!type.isValid()) type = FDb.mimeTypeForName(QStringLiteral("application/octet-stream"));
    QString text = type.comment();
    if (text.size() > maxLength) {
      text.truncate(maxLength);
      if (text.back().isHighSurrogate()) text.chop(1);
    }
    return text.toStdString();
  }

 private:
  QMimeDatabase FDb;
};

}  // namespace

IMimeDatabase* NewQtMimeDatabase() { return new QtMimeDatabase(); }

}  // namespace lw
