/*
 * Checks the unit label shown beside a typed size and which typed texts the size field keeps. The
 * label adds a rounded value in the largest unit only above 1024 bytes, using the format's
 * separators; for example, 1025 shows as "1 KB" because 1025/1024 ≈ 1.001 loses its fraction.
 * Empty text, non-numeric text, negative text or text past 64 bits gives the bare "Bytes".
 */
#include <gtest/gtest.h>

#include "scan/FileFilterSettings.h"

namespace lw {
namespace {

TEST(SizeFieldLabel, ShowsTheCountInTheLargestUnitAbove1024) {
  const FormatSettings fs = FormatSettings::German();
  const struct {
    const char* typed;
    const char* label;
  } cases[] = {
      {"", "Bytes"},
      {"0", "Bytes"},
      {"1024", "Bytes"},  // not above 1024
      {"1025", "Bytes = 1 KB"},
      {"1536", "Bytes = 1,5 KB"},
      {"1572864", "Bytes = 1,5 MB"},
      {"1048576000", "Bytes = 1.000 MB"},
      {"1610612736", "Bytes = 1,5 GB"},
      {"9223372036854775807", "Bytes = 8 EB"},
      {"9223372036854775808", "Bytes"},  // beyond 64 bits: the field is cleared anyway
      {"12a", "Bytes"},
      {"-2048", "Bytes"},
  };
  // Each failure message names the typed text, so a broken row shows which input it was.
  for (const auto& c : cases) EXPECT_EQ(SizeFieldLabel(c.typed, fs), c.label) << c.typed;
}

TEST(SizeFieldLabel, UsesTheGivenDecimalSeparator) {
  FormatSettings fs = FormatSettings::German();
  fs.DecimalSeparator = ".";
  fs.ThousandSeparator = ",";
  EXPECT_EQ(SizeFieldLabel("1572864", fs), "Bytes = 1.5 MB");
}

TEST(SizeFieldText, KeepsOnlyEmptyOrA64BitCount) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},
      {"0", true},
      {"007", true},
      {"9223372036854775807", true},
      {"9223372036854775808", false},
      {" 12", false},
      {"1.024", false},
      {"-1", false},
      {"1e3", false},
  };
  // Only plain digit strings up to the largest signed 64-bit value pass; spaces, signs, separators
  // and exponents make the text invalid.
  for (const auto& c : cases) EXPECT_EQ(SizeFieldTextValid(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace lw
