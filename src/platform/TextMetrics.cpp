#include "platform/TextMetrics.h"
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
#include <cmath>
#include <unordered_map>

namespace lw {

int FontPixelSize(double sizePt) {
  if (!std::isfinite(sizePt) || sizePt <= 0) return 1;
  const double px = std::round(sizePt * 96.0 / 72.0);
  return static_cast<int>(std::clamp(px, 1.0, 4096.0));
}

namespace {

/// Splits text into its lines at CR LF, LF or a lone CR.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      fn(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  fn(text.substr(start));
}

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

// ---------------------------------------------------------------------------------------------

class ApproximateTextMetrics final : public TextMetrics {
 public:
  int MaxDigitWidth(const FontChoice& font) override { return DigitWidth(font); }
  int LineHeight(const FontChoice& font) override {
    return std::max(1, static_cast<int>(std::lround(FontPixelSize(font.SizePt) * 1.15)));
  }
  int TextWidth(const FontChoice& font, std::string_view utf8) override {
    return DigitWidth(font) * static_cast<int>(CodePoints(utf8));
  }
  int WrappedTextHeight(const FontChoice& font, std::string_view utf8, int widthPx) override {
    const std::size_t perLine =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::max(widthPx, 1) / DigitWidth(font)));
    std::size_t lines = 0;
    ForEachLine(utf8, [&](std::string_view line) {
      const std::size_t n = CodePoints(line);
      lines += n == 0 ? 1 : (n + perLine - 1) / perLine;
    });
    return static_cast<int>(lines) * LineHeight(font);
  }
  std::vector<std::string> WrapLines(const FontChoice& font, std::string_view utf8, int widthPx,
                                     std::vector<int>* widths = nullptr) override {
    const std::size_t perLine =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::max(widthPx, 1) / DigitWidth(font)));
    std::vector<std::string> out;
    ForEachLine(utf8, [&](std::string_view line) {
      std::string current;
      std::size_t n = 0;
      for (std::size_t i = 0; i < line.size(); ++i) {
        const bool lead = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        if (lead && n == perLine) {
          out.push_back(std::move(current));
          current.clear();
          n = 0;
        }
        if (lead) ++n;
        current += line[i];
      }
      out.push_back(std::move(current));
    });
    if (widths) {
      widths->clear();
      for (const std::string& line : out) widths->push_back(TextWidth(font, line));
    }
    return out;
  }
  double Ascent(const FontChoice& font) override { return FontPixelSize(font.SizePt) * 0.9; }

 private:
  static int DigitWidth(const FontChoice& font) {
    return std::max(1, static_cast<int>(std::lround(FontPixelSize(font.SizePt) * 0.55)));
  }
  static std::size_t CodePoints(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  }
};

// ---------------------------------------------------------------------------------------------

}  // namespace

bool EnsureGuiApplication() {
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
  if (const QString alias = MetricCompatibleFamily(wanted.Name); !alias.isEmpty()) families << alias;
  font.setFamilies(families);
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
    const qreal width = std::max(widthPx, 1);
    int lines = 0;
    ForEachLine(utf8, [&](std::string_view line) {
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
      lines += std::max(count, 1);
    });
    return lines * LineHeight(font);
  }

  std::vector<std::string> WrapLines(const FontChoice& font, std::string_view utf8, int widthPx,
                                     std::vector<int>* widths = nullptr) override {
    Entry& e = Lookup(font);
    const qreal width = std::max(widthPx, 1);
    std::vector<std::string> out;
    if (widths) widths->clear();
    ForEachLine(utf8, [&](std::string_view line) {
      const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
      const int advance = text.isEmpty() ? 0 : e.Metrics.horizontalAdvance(text);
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

std::vector<std::string> TextMetrics::WrapLines(const FontChoice& font, std::string_view utf8,
                                                int widthPx, std::vector<int>* widths) {
  std::vector<std::string> out;
  ForEachLine(utf8, [&](std::string_view line) {
    std::string current;
    std::size_t start = 0;
    while (start <= line.size()) {
      std::size_t end = line.find(' ', start);
      if (end == std::string_view::npos) end = line.size();
      const std::string_view word = line.substr(start, end - start);
      std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
      if (!current.empty() && TextWidth(font, candidate) > widthPx) {
        out.push_back(std::move(current));
        current = std::string(word);
      } else {
        current = std::move(candidate);
      }
      start = end + 1;
    }
    out.push_back(std::move(current));
  });
  if (widths) {
    widths->clear();
    for (const std::string& line : out) widths->push_back(TextWidth(font, line));
  }
  return out;
}

std::unique_ptr<TextMetrics> CreateScreenTextMetrics() {
  if (!EnsureGuiApplication()) return CreateApproximateTextMetrics();
  return std::make_unique<QtTextMetrics>();
}

std::unique_ptr<TextMetrics> CreateApproximateTextMetrics() {
  return std::make_unique<ApproximateTextMetrics>();
}

}  // namespace lw
