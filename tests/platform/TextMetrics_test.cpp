#include "platform/TextMetrics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestDir.h"

namespace lw {
namespace {

FontChoice Font(const std::string& name, double size, bool bold = false) {
  FontChoice f;
  f.Name = name;
  f.SizePt = size;
  f.Bold = bold;
  return f;
}

TEST(TextMetricsTest, PixelSizeAt96Dpi) {
  const std::pair<double, int> cases[] = {{10, 13}, {8, 11}, {12, 16}, {7.5, 10}, {0, 1}, {-3, 1}};
  for (const auto& [pt, px] : cases) EXPECT_EQ(FontPixelSize(pt), px) << pt;
}

// Measured with the installed fonts and no display (the test runs on the offscreen platform,
// or with no platform set at all: the metrics create what they need).
TEST(ScreenTextMetricsTest, ArialMeasuresAsItsMetricCompatibleFont) {
  auto m = CreateScreenTextMetrics();
  const std::string sample = "Verzeichnis 0123456789 Größe";
  for (double size : {8.0, 10.0, 12.0}) {
    const FontChoice arial = Font("Arial", size), liberation = Font("Liberation Sans", size);
    EXPECT_EQ(m->MaxDigitWidth(arial), m->MaxDigitWidth(liberation)) << size;
    EXPECT_EQ(m->LineHeight(arial), m->LineHeight(liberation)) << size;
    EXPECT_EQ(m->TextWidth(arial, sample), m->TextWidth(liberation, sample)) << size;
  }
  // A monospaced font really is another font.
  EXPECT_NE(m->TextWidth(Font("Courier New", 10), sample), m->TextWidth(Font("Arial", 10), sample));
  // Arial 10 at 96 dpi: digits 7 px wide, as spreadsheet programs assume for it.
  EXPECT_EQ(m->MaxDigitWidth(Font("Arial", 10)), 7);
  EXPECT_GE(m->LineHeight(Font("Arial", 10)), 14);
  EXPECT_LE(m->LineHeight(Font("Arial", 10)), 17);
}

// The font machinery comes with the pages module; without it, text is estimated.
TEST(ScreenTextMetricsTest, WithoutThePagesModuleTheEstimateMeasures) {
  const test::TestDir empty;
  const std::string old = std::getenv("LW_MODULE_DIR") ? std::getenv("LW_MODULE_DIR") : "";
  setenv("LW_MODULE_DIR", empty.Path().c_str(), 1);
  auto screen = CreateScreenTextMetrics();
  setenv("LW_MODULE_DIR", old.c_str(), 1);
  auto estimate = CreateApproximateTextMetrics();
  const FontChoice f = Font("Courier New", 10);
  EXPECT_EQ(screen->TextWidth(f, "Verzeichnis"), estimate->TextWidth(f, "Verzeichnis"));
  EXPECT_EQ(screen->LineHeight(f), estimate->LineHeight(f));
  // With the module: the installed fonts.
  EXPECT_NE(CreateScreenTextMetrics()->TextWidth(Font("Arial", 10), "iiiiWWWW"),
            estimate->TextWidth(Font("Arial", 10), "iiiiWWWW"));
}

TEST(ScreenTextMetricsTest, SizeAndStyleChangeTheMetrics) {
  auto m = CreateScreenTextMetrics();
  const std::string sample = "Verzeichnis mit langen Dateinamen";
  EXPECT_GT(m->TextWidth(Font("Arial", 10, true), sample), m->TextWidth(Font("Arial", 10), sample));
  EXPECT_GT(m->LineHeight(Font("Arial", 20)), m->LineHeight(Font("Arial", 10)) * 17 / 10);
  EXPECT_GT(m->MaxDigitWidth(Font("Arial", 20)), m->MaxDigitWidth(Font("Arial", 10)));
}

TEST(ScreenTextMetricsTest, WrappedHeightCountsLines) {
  auto m = CreateScreenTextMetrics();
  const FontChoice f = Font("Arial", 10);
  const int line = m->LineHeight(f);
  const int wide = 10000;
  const struct {
    std::string text;
    int width;
    int minLines, maxLines;
  } cases[] = {
      {"", wide, 1, 1},
      {"eine Zeile", wide, 1, 1},
      {"zwei\r\nZeilen", wide, 2, 2},
      {"LF\nCR\rCR LF\r\nEnde", wide, 4, 4},
      {"Ende mit Zeilenumbruch\r\n", wide, 2, 2},
      {"viele Wörter, die in einer schmalen Spalte umbrechen", 60, 4, 10},
      {std::string(60, 'W'), 60, 5, 60},  // one long word is broken inside
  };
  for (const auto& c : cases) {
    const int h = m->WrappedTextHeight(f, c.text, c.width);
    EXPECT_EQ(h % line, 0) << c.text;
    EXPECT_GE(h / line, c.minLines) << c.text;
    EXPECT_LE(h / line, c.maxLines) << c.text;
  }
  // Exactly as many lines as the width forces: words that fit side by side stay together.
  const int word = m->TextWidth(f, "Wort");
  const int blank = m->TextWidth(f, "Wort Wort") - 2 * word;
  EXPECT_EQ(m->WrappedTextHeight(f, "Wort Wort Wort Wort", 2 * word + blank + 1), 2 * line);
}

TEST(ApproximateTextMetricsTest, EstimatesFromTheSizeAlone) {
  auto m = CreateApproximateTextMetrics();
  const FontChoice f = Font("Unbekannt", 10);  // 13 px
  EXPECT_EQ(m->MaxDigitWidth(f), 7);
  EXPECT_EQ(m->LineHeight(f), 15);
  EXPECT_EQ(m->TextWidth(f, "äbc"), 21);
  EXPECT_EQ(m->WrappedTextHeight(f, "abcdefghij", 35), 2 * 15);
  EXPECT_EQ(m->WrappedTextHeight(f, "a\r\n\r\nb", 35), 3 * 15);
}

}  // namespace
}  // namespace lw
