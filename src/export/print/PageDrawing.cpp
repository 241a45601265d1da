/*
 * Records a page as a list of drawing operations with a shared font table and plays that list back
 * onto a QPainter. The recording methods only append: FontIndex deduplicates fonts, and Text,
 * Line, Fill and Link push one operation each. ReplayPage first resolves every font of the table
 * through a per-thread cache, then walks the operations in order. It keeps the painter's font and
 * pen set only while consecutive text runs share a font index. Link areas draw nothing here.
 */
#include "export/print/PageDrawing.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include "platform/QtFonts.h"

namespace lw {

// Stored colours are 0x00BBGGRR. The red and blue bytes are swapped into an opaque 0xAARRGGBB
// value; for example, a resolved 0x0000FF gives r = 0xFF, so the result is 0xFFFF0000. clNone
// becomes opaque white.
unsigned ColorToArgb(TColor color) {
  if (color == clNone) return 0xFFFFFFFFu;
  const auto bgr = static_cast<unsigned>(ResolveColor(color)) & 0xFFFFFFu;
  const unsigned r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Linear search by full equality, so the same font choice with another colour gets its own entry.
// Indices stay stable because entries are only ever appended.
int PageDrawing::FontIndex(const DrawFont& font) {
  for (std::size_t i = 0; i < Fonts.size(); ++i)
    if (Fonts[i] == font) return static_cast<int>(i);
  Fonts.push_back(font);
  return static_cast<int>(Fonts.size() - 1);
}

// The font index is not checked here; ReplayPage skips runs whose index is outside the font table.
void PageDrawing::Text(const DrawRect& box, int font, TAlignment alignment, std::string text,
                       double textWidth, bool wrap) {
  Ops.emplace_back(DrawTextRun{box, font, alignment, wrap, textWidth, std::move(text)});
}

void PageDrawing::Line(double x1, double y1, double x2, double y2, TColor color, double width) {
  Ops.emplace_back(DrawLine{x1, y1, x2, y2, width, color});
}

void PageDrawing::Fill(const DrawRect& box, TColor color) { Ops.emplace_back(DrawFill{box, color}); }

void PageDrawing::Link(const DrawRect& box, std::string target) {
  Ops.emplace_back(DrawLink{box, std::move(target)});
}

// Only text runs contribute, each followed by a newline; a page without text gives an empty
// string.
std::string PageDrawing::PlainText() const {
  std::string out;
  for (const DrawOp& op : Ops)
    if (const auto* text = std::get_if<DrawTextRun>(&op)) {
      out += text->Text;
      out += '\n';
    }
  return out;
}

namespace {

// taLeftJustify and any other value fall back to left alignment.
int QtAlignment(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
  }
}

}  // namespace

namespace {

/// The Qt fonts of the font specs met so far (one per thread), so that a long document does
/// not resolve its few fonts again on every page.
struct ResolvedFont {
  QFont Font;
  double Ascent = 0;
};

// A linear lookup over a thread_local list. The returned reference points into that list and is
// only valid until the next call on the same thread, so callers copy what they need at once.
const ResolvedFont& Resolve(const FontChoice& choice) {
  thread_local std::vector<std::pair<FontChoice, ResolvedFont>> cache;
  for (const auto& [key, font] : cache)
    if (key == choice) return font;
  // Once more than 64 entries are held, the whole cache is dropped before the new font is added,
  // so it never holds more than 65.
  if (cache.size() > 64) cache.clear();
  ResolvedFont resolved;
  resolved.Font = ScreenFont(choice);
  resolved.Ascent = QFontMetricsF(resolved.Font).ascent();
  cache.emplace_back(choice, std::move(resolved));
  return cache.back().second;
}

}  // namespace

// The fonts, ascents and pen colours are built as vectors parallel to page.Fonts, indexed like
// DrawTextRun::Font. current is the index whose font and pen are set on the painter; -1 forces
// both to be set again.
void ReplayPage(const PageDrawing& page, QPainter& painter) {
  std::vector<QFont> fonts;
  std::vector<double> ascents;
  std::vector<QColor> colors;
  fonts.reserve(page.Fonts.size());
  for (const DrawFont& f : page.Fonts) {
    const ResolvedFont& resolved = Resolve(f.Choice);
    fonts.push_back(resolved.Font);
    ascents.push_back(resolved.Ascent);
    colors.emplace_back(QRgb(ColorToArgb(f.Color)));
  }
  int current = -1;
  for (const DrawOp& op : page.Ops) {
    if (const auto* text = std::get_if<DrawTextRun>(&op)) {
      // A negative index or one past the table, such as 3 with two fonts, drops the run silently.
      if (text->Font < 0 || static_cast<std::size_t>(text->Font) >= fonts.size()) continue;
      if (text->Font != current) {
        current = text->Font;
        painter.setFont(fonts[static_cast<std::size_t>(current)]);
        painter.setPen(colors[static_cast<std::size_t>(current)]);
      }
      const QString s = QString::fromUtf8(text->Text.data(), static_cast<qsizetype>(text->Text.size()));
      const DrawRect& b = text->Box;
      // The direct path needs no wrapping, a known width, and a width within the box plus 0.01.
      // Take a box at X = 10, W = 100 and a width of 60: centred text starts at 30, right-aligned
      // text at 50. The y coordinate is the box top plus the font's ascent, which is the baseline.
      if (!text->Wrap && text->TextWidth >= 0 && text->TextWidth <= b.W + 0.01) {
        // Fits its box: placed at its baseline, no clipping needed.
        double x = b.X;
        if (text->Alignment == taRightJustify) x = b.Right() - text->TextWidth;
        if (text->Alignment == taCenter) x = b.X + (b.W - text->TextWidth) / 2;
        painter.drawText(QPointF(x, b.Y + ascents[static_cast<std::size_t>(current)]), s);
      } else {
        // A run that is wrapped, has an unknown width or is too wide is laid out by Qt inside the
        // box, top-aligned. With Wrap set it may break inside words.
        int flags = QtAlignment(text->Alignment) | Qt::AlignTop;
        if (text->Wrap) flags |= Qt::TextWrapAnywhere;
        painter.drawText(QRectF(b.X, b.Y, b.W, b.H), flags, s);
      }
    } else if (const auto* line = std::get_if<DrawLine>(&op)) {
      // Flat caps keep the stroke from reaching past its end points. Setting this pen replaces the
      // text pen, hence the reset of current below.
      QPen pen(QColor(QRgb(ColorToArgb(line->Color))));
      pen.setWidthF(line->Width);
      pen.setCapStyle(Qt::FlatCap);
      painter.setPen(pen);
      painter.drawLine(QPointF(line->X1, line->Y1), QPointF(line->X2, line->Y2));
      current = -1;
    } else if (const auto* fill = std::get_if<DrawFill>(&op)) {
      const DrawRect& b = fill->Box;
      // A fill does not touch the pen, so current stays valid.
      painter.fillRect(QRectF(b.X, b.Y, b.W, b.H), QColor(QRgb(ColorToArgb(fill->Color))));
    } else if (const auto* image = std::get_if<DrawImage>(&op)) {
      if (image->Image && !image->Image->isNull()) {
        const DrawRect& b = image->Box;
        const QImage& picture = *image->Image;
        // Small pictures (icons, tree lines) are line art: kept without loss where an output
        // compresses pictures (PDF), photographs as JPEG.
        constexpr qint64 kLineArtPixels = 64 * 64;
        // The hint is set for every image and stays on the painter afterwards. Up to 4096 pixels
        // counts as line art: 64×64 qualifies, 65×64 does not.
        painter.setRenderHint(QPainter::LosslessImageRendering,
                              static_cast<qint64>(picture.width()) * picture.height() <= kLineArtPixels);
        // When the box equals the pixel size exactly, the image is drawn unscaled.
        if (b.W == picture.width() && b.H == picture.height()) {
          painter.drawImage(QPointF(b.X, b.Y), picture);  // at its own size: every pixel as it is
        } else {
          // For scaled images, smooth filtering is switched on for this draw only, and the
          // painter's previous setting is restored after it.
          const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
          painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
          painter.drawImage(QRectF(b.X, b.Y, b.W, b.H), picture);
          painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        }
      }
    }
  }
}

}  // namespace lw
