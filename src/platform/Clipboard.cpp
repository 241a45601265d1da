/*
 * Puts one ClipboardContent on the Qt application's clipboard. Each part that is set is wrapped
 * into a single QMimeData under its MIME names: rich text under three names, and PNG both as raw
 * bytes and as a decoded image. The whole set then replaces the clipboard in one step.
 */
#include "platform/Clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>

namespace lw {

namespace {

QByteArray Bytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool QtClipboard::Put(const ClipboardContent& content) {
  // Only a GUI application has a clipboard, so under a plain core application, or with no
  // application at all, the cast yields null and nothing is put.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;

  auto* data = new QMimeData;
  if (content.UnicodeText) data->setText(QString::fromUtf8(Bytes(*content.UnicodeText)));
  if (content.HtmlSource) data->setHtml(QString::fromUtf8(Bytes(*content.HtmlSource)));
  if (content.HtmlFormat)
    data->setData(QStringLiteral("application/x-qt-windows-mime;value=\"HTML Format\""),
                  Bytes(*content.HtmlFormat));
  if (content.RichText) {
    const QByteArray rtf = Bytes(*content.RichText);
    data->setData(QStringLiteral("text/rtf"), rtf);
    data->setData(QStringLiteral("application/rtf"), rtf);
    data->setData(QStringLiteral("application/x-qt-windows-mime;value=\"Rich Text Format\""),
                  rtf);
  }
  if (content.PngImage) {
    const QByteArray png = Bytes(*content.PngImage);
    data->setData(QStringLiteral("image/png"), png);
    data->setImageData(QImage::fromData(png, "PNG"));
  }
  clipboard->setMimeData(data);  // takes ownership
  return true;
}

}  // namespace lw
