#include "foundation/TextEncoding.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

using namespace std::string_literals;

TEST(TextEncoding, Utf16BothByteOrders) {
  const std::string text = "Aä€\xF0\x9F\x98\x80";  // ASCII, Latin-1, BMP, outside the BMP
  const std::string le = "A\0\xE4\0\xAC\x20\x3D\xD8\x00\xDE"s;
  const std::string be = "\0A\0\xE4\x20\xAC\xD8\x3D\xDE\x00"s;
  EXPECT_EQ(Utf8ToUtf16LE(text), le);
  EXPECT_EQ(Utf8ToUtf16BE(text), be);
  EXPECT_EQ(Utf16LEToUtf8(le), text);
  EXPECT_EQ(Utf16BEToUtf8(be), text);
  EXPECT_EQ(EncodeText("A", TextEncoding::Utf16LE, true), "\xFF\xFE" "A\0"s);
  EXPECT_EQ(Utf16LEToUtf8("A\0B"s), "A");  // odd last byte dropped
}

TEST(TextEncoding, InvalidUtf8SurvivesUtf16) {
  // Raw bytes of a file name that is no UTF-8, a truncated sequence and an overlong form.
  for (const std::string& raw : {"caf\xE9.txt"s, "x\xE2\x82"s, "\xC0\xAF"s, "\xED\xA0\x80"s}) {
    SCOPED_TRACE(raw);
    EXPECT_FALSE(IsValidUtf8(raw));
    EXPECT_EQ(Utf16LEToUtf8(Utf8ToUtf16LE(raw)), raw);
    EXPECT_EQ(Utf16BEToUtf8(Utf8ToUtf16BE(raw)), raw);
  }
  // Lone surrogates from elsewhere become U+FFFD.
  EXPECT_EQ(Utf16LEToUtf8("\x00\xD8" "A\0"s), "\xEF\xBF\xBD" "A");
  EXPECT_EQ(Utf16LEToUtf8("\x00\xDC"s), "\xEF\xBF\xBD");
}

TEST(TextEncoding, Windows1252) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = AnsiToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToAnsi(utf8), all);  // every byte, the undefined five included, round-trips
  EXPECT_EQ(AnsiToUtf8("\x80\x9F\xE4\x81"), "€Ÿä\xC2\x81");
  EXPECT_EQ(Utf8ToAnsi("Straße €5 Ω \xF0\x9F\x98\x80 \xFF"), "Stra\xDF" "e \x80" "5 ? ? ?");
}

TEST(TextEncoding, ByteOrderMarks) {
  const struct {
    std::string bytes;
    std::optional<TextEncoding> encoding;
  } cases[] = {{"\xEF\xBB\xBFx", TextEncoding::Utf8},
               {"\xFF\xFEx\0"s, TextEncoding::Utf16LE},
               {"\xFE\xFF\0x"s, TextEncoding::Utf16BE},
               {"\xEF\xBB", std::nullopt},
               {"[S]", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) {
    const auto found = DetectByteOrderMark(c.bytes);
    ASSERT_EQ(found.has_value(), c.encoding.has_value());
    if (found) {
      EXPECT_EQ(found->encoding, *c.encoding);
      EXPECT_EQ(found->length, ByteOrderMark(*c.encoding).size());
    }
  }
}

}  // namespace
}  // namespace lw
