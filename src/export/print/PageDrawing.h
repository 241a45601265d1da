#pragma once
// One page as a device-independent drawing list in units of 1/96 inch: text runs (one line
// each, with their box, font, alignment and measured width), lines, fills, images and link
// areas. The report records a page once; the PDF, the printer, the page images and the RTF
// image replay the same list, so every output shows the same page.

#include <QImage>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "export/ExpTypes.h"
#include "foundation/LmTypes.h"
#include "platform/TextMetrics.h"

class QPainter;

namespace lw {

/// Units per inch of a page drawing.
constexpr double kDrawUnitsPerInch = 96.0;
/// Millimetres to drawing units.
constexpr double MMToUnits(double mm) { return mm * kDrawUnitsPerInch / 25.4; }

struct DrawRect {
  double X = 0, Y = 0, W = 0, H = 0;
  double Right() const { return X + W; }
  double Bottom() const { return Y + H; }
};

struct DrawTextRun {
  DrawRect Box;
  /// Index into the page's font table.
  int Font = 0;
  TAlignment Alignment = taLeftJustify;
  /// Wrap inside the box at replay (the report breaks its lines itself and leaves it off).
  bool Wrap = false;
  /// Width of the text as measured at layout; below 0 unknown.
  double TextWidth = -1;
  std::string Text;
};

struct DrawLine {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  double Width = 1;
  TColor Color = clBlack;
};

struct DrawFill {
  DrawRect Box;
  TColor Color = clWhite;
};

struct DrawImage {
  DrawRect Box;
  std::shared_ptr<const QImage> Image;
};

/// An area that links to a target (a file:// or web address) in outputs that have links.
struct DrawLink {
  DrawRect Box;
  std::string Target;
};

using DrawOp = std::variant<DrawTextRun, DrawLine, DrawFill, DrawImage, DrawLink>;

/// A font of a page drawing with its colour.
struct DrawFont {
  FontChoice Choice;
  TColor Color = clBlack;
  bool operator==(const DrawFont&) const = default;
};

class PageDrawing {
 public:
  PageDrawing(double width, double height) : Width(width), Height(height) {}

  double Width;
  double Height;
  /// 1-based number of the page.
  int Number = 1;
  std::vector<DrawFont> Fonts;
  std::vector<DrawOp> Ops;

  /// Index of a font in the table (added on first use).
  int FontIndex(const DrawFont& font);
  void Text(const DrawRect& box, int font, TAlignment alignment, std::string text,
            double textWidth = -1, bool wrap = false);
  void Line(double x1, double y1, double x2, double y2, TColor color = clBlack, double width = 1);
  void Fill(const DrawRect& box, TColor color);
  void Link(const DrawRect& box, std::string target);
  /// All texts of the page in drawing order, one per line (tests and the clipboard).
  std::string PlainText() const;
};

/// Plays a page onto a painter whose coordinates are drawing units (scale the painter first
/// for other resolutions). Texts are clipped to their boxes.
void ReplayPage(const PageDrawing& page, QPainter& painter);

/// A QColor-compatible 0xAARRGGBB value of a stored colour (system colours resolved; clNone
/// becomes white).
unsigned ColorToArgb(TColor color);

}  // namespace lw
