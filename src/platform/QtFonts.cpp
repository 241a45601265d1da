/*
 * Measures text with Qt's own font machinery, so widths, heights and wrapped lines match what Qt
 * draws. Each FontChoice becomes a QFont through ScreenFont, and its metrics are built once and
 * kept in a per-instance cache keyed by FontKey. CreateQtTextMetrics first needs
 * EnsureGuiApplication to succeed, since fonts cannot be loaded without a GUI application object.
 * When it fails, the size-based estimate is returned instead. WrappedTextHeight and WrapLines both
 * split at line ends with ForEachTextLine and wrap each line with QTextLayout in the same mode, so
 * their line counts agree.
 */
#include "platform/QtFonts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace lw {

namespace {

// The key holds the resolved pixel size, not the point size, so sizes that round to the same
// pixels share one entry. For example, 10 pt and 9.9 pt both give 13 px. The 0x1f separator keeps
// a name from running into the size digits, and the four style flags follow in a fixed order.
std::string FontKey(const FontChoice& font) {
  std::string key = font.Name;
  key += '\x1f';
  key += std::to_string(FontPixelSize(font.SizePt));
  key += font.Bold ? 'b' : '-';
  key += font.Italic ? 'i' : '-';
  key += font.Underline ? 'u' : '-';
  key += font.StrikeOut ? 's' : '-';
  return key;
}

}  // namespace

bool EnsureGuiApplication() {
  // An existing application object cannot be replaced, so the answer is true only when it is a
  // QGuiApplication or a subclass of it.
  if (QCoreApplication* app = QCoreApplication::instance())
    return qobject_cast<QGuiApplication*>(app) != nullptr;
  // Created only for measuring, so it never needs a display. It stays for the life of the
  // process: Qt allows one application object, and tearing it down at exit would race Qt's
  // own shutdown. The arguments must outlive it, hence static.
  static int argc = 3;
  static char arg0[] = "listwright";
  static char arg1[] = "-platform";
  static char arg2[] = "offscreen";
  static char* argv[] = {arg0, arg1, arg2, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return app != nullptr;
}

namespace {

/// The metric-compatible free font to fall back to for common office fonts.
QString MetricCompatibleFamily(const std::string& name) {
  // The name is matched trimmed and lower-cased, so " Arial " and "ARIAL" find the same alias.
  const QString n = QString::fromStdString(name).trimmed().toLower();
  if (n == "arial" || n == "helvetica") return QStringLiteral("Liberation Sans");
  if (n == "arial narrow") return QStringLiteral("Liberation Sans Narrow");
  if (n == "times new roman" || n == "times") return QStringLiteral("Liberation Serif");
  if (n == "courier new" || n == "courier") return QStringLiteral("Liberation Mono");
  return {};
}

}  // namespace

QFont ScreenFont(const FontChoice& wanted) {
  QFont font;
  QStringList families{QString::fromStdString(wanted.Name)};
  // The wanted family comes first and the Liberation alias second, so the alias is a fallback
  // only.
  if (const QString alias = MetricCompatibleFamily(wanted.Name); !alias.isEmpty()) families << alias;
  font.setFamilies(families);
  // A pixel size, rather than a point size, keeps the metrics independent of any screen resolution
  // Qt assumes.
  font.setPixelSize(FontPixelSize(wanted.SizePt));
  font.setBold(wanted.Bold);
  font.setItalic(wanted.Italic);
  font.setUnderline(wanted.Underline);
  font.setStrikeOut(wanted.StrikeOut);
  return font;
}

namespace {

class QtTextMetrics final : public TextMetrics {
 public:
  int MaxDigitWidth(const FontChoice& font) override {
    Entry& e = Lookup(font);
    // A DigitWidth of -1 means not yet measured. It is filled once per cached font and starts from
    // 1, so the result is never 0.
    if (e.DigitWidth < 0) {
      int widest = 1;
      for (char d = '0'; d <= '9'; ++d)
        widest = std::max(widest, e.Metrics.horizontalAdvance(QString(QLatin1Char(d))));
      e.DigitWidth = widest;
    }
    return e.DigitWidth;
  }

  int LineHeight(const FontChoice& font) override { return std::max(1, Lookup(font).Metrics.height()); }

  int TextWidth(const FontChoice& font, std::string_view utf8) override {
    return Lookup(font).Metrics.horizontalAdvance(
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  }

  int WrappedTextHeight(const FontChoice& font, std::string_view utf8, int widthPx) override {
    Entry& e = Lookup(font);
    // The width is raised to at least 1 pixel, so a zero or negative box still lays out.
    const qreal width = std::max(widthPx, 1);
    int lines = 0;
    ForEachTextLine(utf8, [&](std::string_view line) {
      // An empty line still takes one line of height.
      if (line.empty()) {
        ++lines;
        return;
      }
      QTextLayout layout(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())), e.Font);
      QTextOption option;
      option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      layout.setTextOption(option);
      layout.beginLayout();
      int count = 0;
      for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(width);
        ++count;
      }
      layout.endLayout();
      // A line always counts at least once, even if the layout made no lines.
      lines += std::max(count, 1);
    });
    // For example, "ab\n\ncd" with no wrapping is three lines, so it is three times LineHeight.
    return lines * LineHeight(font);
  }

  std::vector<std::string> WrapLines(const FontChoice& font, std::string_view utf8, int widthPx,
                                     std::vector<int>* widths = nullptr) override {
    Entry& e = Lookup(font);
    const qreal width = std::max(widthPx, 1);
    std::vector<std::string> out;
    if (widths) widths->clear();
    ForEachTextLine(utf8, [&](std::string_view line) {
      const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
      const int advance = text.isEmpty() ? 0 : e.Metrics.horizontalAdvance(text);
      // A line that fits is kept exactly as given, trailing blanks included, and no layout is made
      // for it.
      if (advance <= width) {
        out.emplace_back(line);
        if (widths) widths->push_back(advance);
        return;
      }
      QTextLayout layout(text, e.Font);
      QTextOption option;
      option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      layout.setTextOption(option);
      layout.beginLayout();
      for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(width);
        QString part = text.mid(l.textStart(), l.textLength());
        while (part.endsWith(QLatin1Char(' '))) part.chop(1);
        out.push_back(part.toStdString());
        if (widths) widths->push_back(e.Metrics.horizontalAdvance(part));
      }
      layout.endLayout();
    });
    if (out.empty()) {
      out.emplace_back();
      if (widths) widths->push_back(0);
    }
    return out;
  }

  double Ascent(const FontChoice& font) override { return Lookup(font).MetricsF.ascent(); }

 private:
  struct Entry {
    explicit Entry(const QFont& font) : Font(font), Metrics(font), MetricsF(font) {}
    QFont Font;
    QFontMetrics Metrics;
    QFontMetricsF MetricsF;
    int DigitWidth = -1;
  };

  // The first lookup of a font builds its QFont and metrics. Entries sit behind unique_ptr, so a
  // reference returned here stays valid when later insertions rehash the map.
  Entry& Lookup(const FontChoice& wanted) {
    const std::string key = FontKey(wanted);
    auto it = FCache.find(key);
    if (it == FCache.end())
      it = FCache.emplace(key, std::make_unique<Entry>(ScreenFont(wanted))).first;
    return *it->second;
  }

  std::unordered_map<std::string, std::unique_ptr<Entry>> FCache;
};

}  // namespace

std::unique_ptr<TextMetrics> CreateQtTextMetrics() {
  if (!EnsureGuiApplication()) return CreateApproximateTextMetrics();
  return std::make_unique<QtTextMetrics>();
}

}  // namespace lw
