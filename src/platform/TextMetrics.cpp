/*
 * Converts font points to pixels and provides the estimated metrics for when no font machinery is
 * available. It also holds the default word wrapping and the factory that prefers Qt's metrics
 * from the pages module. The estimates scale everything from FontPixelSize alone and count UTF-8
 * code points, so the same input always gives the same numbers.
 */
#include "platform/TextMetrics.h"

#include <algorithm>
#include <cmath>

#include "platform/ProgramModules.h"

namespace lw {

// 10 pt gives 10 × 96 / 72 = 13.33, which rounds to 13 px. Zero, negative, NaN or infinite sizes
// give 1, and the result is capped at 4096.
int FontPixelSize(double sizePt) {
  if (!std::isfinite(sizePt) || sizePt <= 0) return 1;
  const double px = std::round(sizePt * 96.0 / 72.0);
  return static_cast<int>(std::clamp(px, 1.0, 4096.0));
}

namespace {

// ---------------------------------------------------------------------------------------------

class ApproximateTextMetrics final : public TextMetrics {
 public:
  int MaxDigitWidth(const FontChoice& font) override { return DigitWidth(font); }
  int LineHeight(const FontChoice& font) override {
    // At 10 pt, 13 px × 1.15 = 14.95, which rounds to 15.
    return std::max(1, static_cast<int>(std::lround(FontPixelSize(font.SizePt) * 1.15)));
  }
  int TextWidth(const FontChoice& font, std::string_view utf8) override {
    // Every code point is counted as wide as a digit, so width depends only on how many characters
    // the text has.
    return DigitWidth(font) * static_cast<int>(CodePoints(utf8));
  }
  int WrappedTextHeight(const FontChoice& font, std::string_view utf8, int widthPx) override {
    // perLine is how many digit widths fit in the box. At 10 pt a digit is lround(7.15) = 7 px, so
    // 70 px holds 10 characters, and a line of 25 characters counts as 3 lines.
    const std::size_t perLine =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::max(widthPx, 1) / DigitWidth(font)));
    std::size_t lines = 0;
    ForEachTextLine(utf8, [&](std::string_view line) {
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
    ForEachTextLine(utf8, [&](std::string_view line) {
      std::string current;
      std::size_t n = 0;
      for (std::size_t i = 0; i < line.size(); ++i) {
        // Any byte that is not a continuation byte (10xxxxxx) starts a character. Breaks come only
        // before such a byte, so a multi-byte character is never split. A line of exactly perLine
        // characters stays whole, because a break happens only when a further character arrives.
        // Blanks are not looked at here.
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
  // The estimated ascent is nine tenths of the pixel size, which is 11.7 at 10 pt.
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

// Fills each line greedily, word by word, measuring each candidate with TextWidth. Words are split
// at single blanks, so a doubled blank leaves an empty word that keeps the extra blank in the
// line. The loop runs while start <= size, so an empty line still yields one empty word and one
// output line.
std::vector<std::string> TextMetrics::WrapLines(const FontChoice& font, std::string_view utf8,
                                                int widthPx, std::vector<int>* widths) {
  std::vector<std::string> out;
  ForEachTextLine(utf8, [&](std::string_view line) {
    std::string current;
    std::size_t start = 0;
    while (start <= line.size()) {
      std::size_t end = line.find(' ', start);
      if (end == std::string_view::npos) end = line.size();
      const std::string_view word = line.substr(start, end - start);
      std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
      // A break happens only once the current line already holds text. A single word wider than
      // the box therefore goes on a line of its own, unbroken.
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
  // The font machinery (Qt Gui) is in the pages module, so a run that measures no text
  // never loads it.
  using Entry = TextMetrics* (*)();
  // The entry is looked up with no error text asked for. The pointer it returns is taken into
  // ownership here.
  if (const auto create = ProgramModuleFunction<Entry>(kPagesModule, "LwNewScreenTextMetrics"))
    return std::unique_ptr<TextMetrics>(create());
  return CreateApproximateTextMetrics();
}

std::unique_ptr<TextMetrics> CreateApproximateTextMetrics() {
  return std::make_unique<ApproximateTextMetrics>();
}

}  // namespace lw
