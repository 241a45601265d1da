// The drawing of the file-type icons (Qt Gui): only the page formats draw them, in the pages
// module; the program itself keeps the list of types (FileIcons.cpp) without Qt Gui.
#include "platform/FileIcons.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPainter>
#include <QPainterPath>
#include <mutex>

namespace lw {
namespace {

// Without a desktop session (batch mode, tests) Qt names no icon theme; take the first
// installed one of the common themes so that file types still get their icons.
void EnsureIconTheme() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QLatin1String("hicolor")) return;
    for (const char* theme : {"Adwaita", "breeze", "oxygen", "gnome", "hicolor"}) {
      for (const QString& path : QIcon::themeSearchPaths()) {
        if (QFileInfo::exists(path + QLatin1Char('/') + QLatin1String(theme) +
                              QLatin1String("/index.theme"))) {
          QIcon::setThemeName(QLatin1String(theme));
          return;
        }
      }
    }
  });
}

// A sheet of paper with a folded corner: the icon of last resort.
QImage BuiltInIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  const qreal left = s * 0.18, right = s * 0.82, top = s * 0.06, bottom = s * 0.94;
  const qreal fold = s * 0.25;
  QPainterPath page;
  page.moveTo(left, top);
  page.lineTo(right - fold, top);
  page.lineTo(right, top + fold);
  page.lineTo(right, bottom);
  page.lineTo(left, bottom);
  page.closeSubpath();
  p.setPen(QPen(QColor(0x70, 0x70, 0x70), qMax<qreal>(1.0, s / 16)));
  p.setBrush(Qt::white);
  p.drawPath(page);
  QPainterPath corner;
  corner.moveTo(right - fold, top);
  corner.lineTo(right - fold, top + fold);
  corner.lineTo(right, top + fold);
  p.setBrush(QColor(0xd0, 0xd0, 0xd0));
  p.drawPath(corner);
  p.end();
  return image;
}

}  // namespace

QImage FileIcons::Image(int index, int size) const {
  if (size <= 0) size = kSmallIconSize;
  std::string type = MimeTypeAt(index);
  if (type.empty()) type = MimeTypeAt(0);
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    EnsureIconTheme();
    QMimeDatabase db;
    const QMimeType mime = db.mimeTypeForName(QString::fromStdString(type));
    QStringList names;
    if (mime.isValid()) names << mime.iconName() << mime.genericIconName();
    names << QStringLiteral("application-octet-stream") << QStringLiteral("text-x-generic");
    for (const QString& name : names) {
      if (name.isEmpty() || !QIcon::hasThemeIcon(name)) continue;
      const QImage image = QIcon::fromTheme(name).pixmap(size, size).toImage();
      if (!image.isNull())
        return image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    }
  }
  return BuiltInIcon(size);
}

IconPixels FileIcons::Pixels(int index, int size) const {
  const QImage image = Image(index, size);
  IconPixels out;
  out.Width = image.width();
  out.Height = image.height();
  out.Argb.resize(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height));
  for (int y = 0; y < out.Height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < out.Width; ++x)
      out.Argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.Width) +
               static_cast<std::size_t>(x)] = line[x];
  }
  return out;
}

}  // namespace lw
