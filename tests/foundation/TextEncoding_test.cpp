#include "foundation/TextEncoding.h"

#include <gtest/gtest.h>

#include "foundation/Utf8.h"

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

TEST(TextEncoding, ValidUtf8IsWhatTheDecoderReadsWhole) {
  // Every text of one and two bytes, every three-byte text of a three-byte lead, and the
  // other texts of three and four bytes with the boundary values of the bytes after the
  // lead, behind ASCII runs of several lengths.
  const auto decodes = [](std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
      if (NextUtf8(text, i) < 0) return false;
    return true;
  };
  const auto check = [&](const std::string& bytes) {
    for (const std::size_t ascii : {0, 7, 9}) {
      const std::string text = std::string(ascii, 'a') + bytes;
      if (IsValidUtf8(text) != decodes(text)) {
        ADD_FAILURE() << ::testing::PrintToString(text);
        return false;
      }
    }
    return true;
  };
  const int edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  for (int a = 0; a < 256; ++a) {
    if (!check(std::string(1, static_cast<char>(a)))) return;
    for (int b = 0; b < 256; ++b) {
      if (!check({static_cast<char>(a), static_cast<char>(b)})) return;
      if (a >= 0xE0 && a < 0xF0) {
        for (int c = 0; c < 256; ++c)
          if (!check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)})) return;
      } else if (a >= 0xC0) {
        for (const int c : edges)
          if (!check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)})) return;
      }
    }
  }
  for (int a = 0xF0; a < 0x100; ++a)
    for (const int b : edges)
      for (const int c : edges)
        for (const int d : edges)
          if (!check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                      static_cast<char>(d)}))
            return;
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
