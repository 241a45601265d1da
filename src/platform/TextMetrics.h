#pragma once
// Text measurement for writers that size rows and columns the way a screen would show them:
// widths and heights in whole pixels at a fixed 96 pixels per inch, for a font given by name,
// size in points and style. The workbook writer uses it for column widths and row heights.
//
// CreateScreenTextMetrics() measures with the desktop's font machinery (Qt Gui), which lives in
// the pages module (platform/ProgramModules.h) and is loaded on the first measurement. It needs
// no display: when the process has no application object yet, one is created on first use on
// the "offscreen" platform and kept for the rest of the process (an interactive program
// creates its own application object first, so this only happens in batch runs and tests).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

/// A font as a writer describes it.
struct FontChoice {
  std::string Name = "Arial";
  double SizePt = 10.0;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;

  bool operator==(const FontChoice&) const = default;
};

/// Pixel metrics of text at 96 pixels per inch. Implementations cache per font, so callers
/// may ask for every cell without keeping their own caches.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;

  /// The widest of the ten digits "0" to "9" in pixels (at least 1).
  virtual int MaxDigitWidth(const FontChoice& font) = 0;
  /// The height of one line of text (ascent plus descent) in pixels (at least 1).
  virtual int LineHeight(const FontChoice& font) = 0;
  /// The advance width of one line of text in pixels.
  virtual int TextWidth(const FontChoice& font, std::string_view utf8) = 0;
  /// The height in pixels the text needs when it is word-wrapped into a box widthPx wide,
  /// the way a multi-line edit field wraps: lines break at blanks, a word wider than the box
  /// is broken inside, and every line end (CR LF, LF or CR) starts a new line. An empty
  /// text is one line high.
  virtual int WrappedTextHeight(const FontChoice& font, std::string_view utf8, int widthPx) = 0;
  /// The lines of the text wrapped the same way as WrappedTextHeight counts them (blanks at
  /// a break are dropped). An empty text gives one empty line. With `widths`, the advance
  /// width of every line is given too. The default breaks at line ends and between words by
  /// TextWidth.
  virtual std::vector<std::string> WrapLines(const FontChoice& font, std::string_view utf8,
                                             int widthPx, std::vector<int>* widths = nullptr);
  /// The height above the baseline in pixels (fractions kept, for placing text on a page).
  /// The default is four fifths of the line height.
  virtual double Ascent(const FontChoice& font) { return LineHeight(font) * 0.8; }
};

/// Metrics from the installed fonts through Qt (no display needed, see above), made by the
/// pages module; without that module, the estimate of ApproximateTextMetrics. Arial,
/// Helvetica, Times New Roman and Courier New fall back to the metric-compatible Liberation
/// fonts when they are not installed. When the process already runs a non-GUI application
/// object, fonts cannot be loaded and the estimate of ApproximateTextMetrics is returned.
std::unique_ptr<TextMetrics> CreateScreenTextMetrics();

/// Metrics estimated from the font size alone (digit 0.55 em, line 1.15 em, every character
/// as wide as a digit). Deterministic; used where no font machinery is available.
std::unique_ptr<TextMetrics> CreateApproximateTextMetrics();

/// Calls fn(line) for every line of `text`, split at CR LF, LF or a lone CR (the line ends
/// that every measurement counts).
template <typename Fn>
void ForEachTextLine(std::string_view text, Fn&& fn) {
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

/// The pixel size of a font of sizePt points at 96 pixels per inch, rounded half away from
/// zero and at least 1.
int FontPixelSize(double sizePt);

}  // namespace lw
