/*
 * Tests the UTF-8 helpers. NextUtf8 decodes strictly and gives -1 for each byte that begins no
 * valid character. DecodeUtf8 with AppendDecodedUtf8 returns arbitrary bytes unchanged. AppendUtf8
 * writes only valid UTF-8. Cp1252CodePoint maps single bytes.
 */
#include "foundation/Utf8.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

TEST(Utf8, StrictDecodingNamesEveryByteThatBeginsNoCharacter) {
  struct Case {
    std::string text;
    std::vector<long> codePoints;
  };
  // A rejected sequence yields -1 for each of its bytes and decoding resumes at the next byte, so
  // "\xE2\x82x" gives -1, -1, then 'x'.
  const Case cases[] = {
      {"a\xC3\xA4", {'a', 0xE4}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xC3", {-1}},                        // cut off
      {"\xC0\xAF", {-1, -1}},                // overlong "/"
      {"\xED\xA0\x80", {-1, -1, -1}},        // a surrogate
      {"\xF4\x90\x80\x80", {-1, -1, -1, -1}},  // above U+10FFFF
      {"\xE2\x82x", {-1, -1, 'x'}},          // broken sequence
  };
  for (const Case& c : cases) {
    std::vector<long> got;
    for (std::size_t pos = 0; pos < c.text.size();) got.push_back(NextUtf8(c.text, pos));
    EXPECT_EQ(got, c.codePoints) << c.text;
  }
}

TEST(Utf8, LosslessDecodingGivesTheBytesBack) {
  const std::string name = "Gr\xC3\xBC\xC3\x9F" "e \xFF\xFE und \xE2\x82";
  std::string again;
  // Invalid bytes such as \xFF and the cut-off \xE2\x82 come back byte for byte.
  for (std::size_t pos = 0; pos < name.size();) AppendDecodedUtf8(again, DecodeUtf8(name, pos));
  EXPECT_EQ(again, name);
  // The strict writer never produces what is not UTF-8.
  std::string out;
  for (const char32_t c : {char32_t{0xDCFF}, char32_t{0xD800}, char32_t{0x110000}, char32_t{0xE4}})
    AppendUtf8(out, c);
  // The two surrogates and the value above U+10FFFF each become U+FFFD (EF BF BD), and U+E4 is
  // written as C3 A4.
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xC3\xA4");
}

TEST(Utf8, WindowsCodePage1252) {
  EXPECT_EQ(Cp1252CodePoint(0x41), 0x41u);
  EXPECT_EQ(Cp1252CodePoint(0x80), 0x20ACu);  // euro sign
  EXPECT_EQ(Cp1252CodePoint(0x81), 0x81u);    // unassigned: the C1 control
  EXPECT_EQ(Cp1252CodePoint(0x9F), 0x178u);
  EXPECT_EQ(Cp1252CodePoint(0xE4), 0xE4u);
}

}  // namespace
}  // namespace lw
