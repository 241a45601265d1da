/*
 * Tests the bounded readers under the file parsers and the text conversions they use. Byte sources
 * clamp plain reads to their size but throw ReadError on any exact read, seek or offset sum that
 * passes the end or would wrap; sub-sources clamp their window to the base. The codec tests check
 * that Windows-1252, UTF-16 and broken UTF-8 become valid UTF-8 ending at the first NUL.
 */
#include "columns/readers/ByteSource.h"

#include <gtest/gtest.h>

#include "columns/readers/TextCodec.h"
#include "support/TestDir.h"

namespace lw::readers {
namespace {

TEST(ByteSourceTest, ReadsAreClampedAndExactReadsFailPastTheEnd) {
  const MemoryByteSource src(std::vector<std::uint8_t>{1, 2, 3, 4, 5});
  std::uint8_t buf[8] = {};
  // Offset 3 of 5 bytes leaves 2, so 8 requested bytes are clamped to 2 and the first copied byte
  // is 4.
  EXPECT_EQ(src.readAt(3, buf, 8), 2u);
  EXPECT_EQ(buf[0], 4);
  EXPECT_EQ(src.readAt(5, buf, 8), 0u);
  EXPECT_EQ(src.readAt(~0ull, buf, 8), 0u);
  // Bytes 1 to 4 hold 2, 3, 4, 5, read little-endian as 0x05040302; from offset 2 the last byte is
  // past the end, so it throws.
  EXPECT_EQ(src.u32le(1), 0x05040302u);
  EXPECT_THROW(src.u32le(2), ReadError);
  // readBytes throws both when the length passes the end and when it exceeds the caller's cap (5 >
  // 4).
  EXPECT_THROW(src.readBytes(0, 6, 100), ReadError);
  EXPECT_THROW(src.readBytes(0, 5, 4), ReadError);  // above the caller's cap
  EXPECT_THROW(src.u64le(~0ull - 2), ReadError);    // offset arithmetic would wrap
}

TEST(ByteSourceTest, SubSourceStaysInsideItsWindowAndTheBase) {
  const MemoryByteSource base(std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7});
  // Offset 6 of 8 bytes leaves only 2, so the claimed 100 are clamped; bytes 6 and 7 read as
  // 0x0706, and an offset past the base gives size 0.
  const SubByteSource window(base, 6, 100);  // claims more than the base holds
  EXPECT_EQ(window.size(), 2u);
  EXPECT_EQ(window.u16le(0), 0x0706);
  EXPECT_THROW(window.u8(2), ReadError);
  const SubByteSource beyond(base, 50, 10);
  EXPECT_EQ(beyond.size(), 0u);
}

TEST(ByteSourceTest, CursorChecksSeeks) {
  const MemoryByteSource src(std::vector<std::uint8_t>{1, 0, 2, 0});
  ByteCursor c(src);
  // Each read moves the cursor on; after two 16-bit reads the 4 bytes are used up, and a seek past
  // the end or a huge skip throws.
  EXPECT_EQ(c.u16le(), 1);
  EXPECT_EQ(c.u16le(), 2);
  EXPECT_EQ(c.remaining(), 0u);
  EXPECT_THROW(c.u8(), ReadError);
  EXPECT_THROW(c.seek(5), ReadError);
  EXPECT_THROW(c.skip(~0ull), ReadError);
}

TEST(ByteSourceTest, CheckedArithmetic) {
  EXPECT_EQ(CheckedAdd(1, 2), 3u);
  EXPECT_THROW(CheckedAdd(~0ull, 1), ReadError);
  // 2^20 times 2^20 is 2^40 and fits, while 2^33 times 2^33 is 2^66 and overflows 64 bits, so it
  // throws.
  EXPECT_EQ(CheckedMul(1u << 20, 1u << 20), 1ull << 40);
  EXPECT_THROW(CheckedMul(1ull << 33, 1ull << 33), ReadError);
  EXPECT_THROW(CheckedSize(11, 10), ReadError);
  // ClampToInt32 saturates to the 32-bit limits instead of wrapping.
  EXPECT_EQ(ClampToInt32(1ll << 40), 2147483647);
  EXPECT_EQ(ClampToInt32(-(1ll << 40)), -2147483647 - 1);
}

TEST(ByteSourceTest, FileSourceRefusesFoldersAndMissingFiles) {
  test::TestDir dir;
  const auto path = dir.WriteFile("a.bin", "abc");
  const FileByteSource f(path);
  EXPECT_EQ(f.size(), 3u);
  EXPECT_EQ(f.u8(2), 'c');
  try {
    FileByteSource folder(dir.Path());
    FAIL() << "a folder opened as a file";
  } catch (const ReadError& e) {
    // A folder is refused at open with the code "io.open".
    EXPECT_EQ(e.code(), "io.open");
  }
  EXPECT_THROW(FileByteSource(dir / "missing"), ReadError);
}

TEST(TextCodecTest, Windows1252ToUtf8) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"abc", "abc"},
      {"\x80", "\xE2\x82\xAC"},              // euro sign
      {"\x9F", "\xC5\xB8"},                  // Y with diaeresis
      {"\x81", "\xC2\x81"},                  // unassigned: the C1 control
      {"Gr\xF6\xDF" "e", "Gr\xC3\xB6\xC3\x9F" "e"},
      {std::string("a\0b", 3), "a"},         // stops at NUL
  };
  for (const auto& c : cases) EXPECT_EQ(Cp1252ToUtf8(c.in), c.out) << c.in;
}

TEST(TextCodecTest, Utf16AndInvalidUtf8AreRepairedNotDropped) {
  // A surrogate pair becomes one 4-byte character; a lone surrogate becomes the replacement
  // character, and the NUL unit ends the text.
  const std::uint8_t pair[] = {0x3D, 0xD8, 0x00, 0xDE, 'x', 0};  // U+1F600 then "x"
  EXPECT_EQ(Utf16LeToUtf8(pair, sizeof pair), "\xF0\x9F\x98\x80x");
  const std::uint8_t lone[] = {0x00, 0xD8, 'y', 0};
  EXPECT_EQ(Utf16LeToUtf8(lone, sizeof lone), "\xEF\xBF\xBDy");
  // A unit that the settings files' UTF-16 uses for a raw byte is a lone surrogate here.
  const std::uint8_t escape[] = {0xFF, 0xDC, 'z', 0};
  EXPECT_EQ(Utf16LeToUtf8(escape, sizeof escape), "\xEF\xBF\xBDz");
  // Each byte of an invalid sequence is replaced, so an encoded surrogate of three bytes gives
  // three replacement characters; the text ends at the first NUL.
  EXPECT_EQ(SanitizeUtf8UpToNul("a\xC3(b"), "a\xEF\xBF\xBD(b");
  EXPECT_EQ(SanitizeUtf8UpToNul("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(SanitizeUtf8UpToNul(std::string_view("Titel\0Rest", 10)), "Titel");
}

}  // namespace
}  // namespace lw::readers
