// The pieces a long worksheet goes through: the shared-string table and the deflated
// temporary parts the archive copies.

#include "export/excel/DeflatedTempFile.h"
#include "export/excel/LmZipFile.h"
#include "export/excel/XlsxSharedStrings.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <signal.h>
#include <sys/resource.h>

#include <random>
#include <string>

#include "XlsxTestSupport.h"
#include "support/TestDir.h"

namespace lw {
namespace {

TEST(XlsxSharedStringsTest, EveryTextOnceInTheOrderOfFirstUse) {
  XlsxSharedStrings table;
  ASSERT_EQ(table.Count(), 1u);
  EXPECT_EQ(table[0], "");
  EXPECT_EQ(table.Add(""), 0u);

  // Texts that differ only late, by a NUL or by length; one longer than a storage block.
  const std::string texts[] = {"a", "A", std::string("a\0b", 3), std::string("a\0c", 3),
                               std::string("a\0b", 3), "ab", std::string(100000, 'x'),
                               std::string(99999, 'x') + "y"};
  std::vector<std::uint32_t> first;
  for (const auto& t : texts) first.push_back(table.Add(t));
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(table.Add(texts[i]), first[i]) << i;
    EXPECT_EQ(table[first[i]], texts[i]) << i;
  }
  EXPECT_EQ(first, (std::vector<std::uint32_t>{1, 2, 3, 4, 3, 5, 6, 7}));

  // Many texts through several growths of the index, each asked twice.
  for (int i = 0; i < 200000; ++i) ASSERT_EQ(table.Add("name_" + std::to_string(i)), 8u + i);
  for (int i = 0; i < 200000; i += 997) EXPECT_EQ(table.Add("name_" + std::to_string(i)), 8u + i);
  EXPECT_EQ(table.Count(), 200008u);
  EXPECT_EQ(table[100008], "name_100000");

  table.Clear();
  EXPECT_EQ(table.Count(), 1u);
  EXPECT_EQ(table.Add("name_5"), 1u);
}

std::string CompressedBytes(const DeflatedTempFile& part) {
  std::string compressed(part.CompressedSize(), '\0');
  EXPECT_EQ(part.ReadCompressed(0, compressed.data(), compressed.size()),
            static_cast<long>(compressed.size()));
  return compressed;
}

std::string Inflate(const DeflatedTempFile& part) {
  std::string compressed = CompressedBytes(part);
  std::string out(part.Size(), '\0');
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  z.next_in = reinterpret_cast<Bytef*>(compressed.data());
  z.avail_in = static_cast<uInt>(compressed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_out, 0u);
  inflateEnd(&z);
  return out;
}

TEST(DeflatedTempFileTest, ContentComesBackWithItsSizeAndChecksum) {
  // Sizes around the cuts between blocks: whole multiples of any power of two from 64 KiB to
  // 256 KiB (the last block then holds nothing of its own), a byte more and a byte less, one
  // piece of several blocks, and many small pieces.
  std::mt19937 random(7);
  const struct {
    const char* what;
    std::size_t pieces, pieceSize;
  } cases[] = {{"nothing", 0, 0},          {"one byte", 1, 1},
               {"many pieces", 40, 70000}, {"whole blocks", 3, 256 * 1024},
               {"a byte more", 1, 512 * 1024 + 1}, {"a byte less", 1, 512 * 1024 - 1},
               {"one large piece", 1, 5000000},    {"small pieces", 30000, 50}};
  for (const auto& c : cases) {
    DeflatedTempFile part;
    std::string all;
    for (std::size_t i = 0; i < c.pieces; ++i) {
      std::string piece(c.pieceSize, '\0');
      for (char& ch : piece) ch = static_cast<char>('a' + (random() & 15));
      all += piece;
      part.Append(piece);
      EXPECT_TRUE(piece.empty());
    }
    part.Finish();
    EXPECT_EQ(part.Size(), all.size()) << c.what;
    EXPECT_EQ(part.Crc(), crc32(0, reinterpret_cast<const Bytef*>(all.data()), static_cast<uInt>(all.size())))
        << c.what;
    EXPECT_EQ(Inflate(part), all) << c.what;
    EXPECT_THROW(part.Append(std::string_view("late")), std::logic_error);
  }
}

TEST(DeflatedTempFileTest, TheSameTextGivesTheSameBytesHoweverItIsCut) {
  // A random chunk repeated at a distance shorter than deflate's window: each block finds its
  // matches in the text before it, so the blocks compress about as well as one stream.
  std::mt19937 random(11);
  std::string chunk(16000, '\0');
  for (char& ch : chunk) ch = static_cast<char>(random());
  std::string text;
  while (text.size() < 3000000) text += chunk;

  std::string first;
  for (const std::size_t pieceSize : {text.size(), std::size_t{1000}, std::size_t{100003}}) {
    DeflatedTempFile part;
    for (std::size_t at = 0; at < text.size(); at += pieceSize)
      part.Append(std::string_view(text).substr(at, pieceSize));
    part.Finish();
    const std::string compressed = CompressedBytes(part);
    if (first.empty()) first = compressed;
    EXPECT_EQ(compressed, first) << pieceSize;
    EXPECT_EQ(Inflate(part), text) << pieceSize;
  }
  // One stream, as zlib makes it in one go (with its few bytes of header and trailer).
  std::string whole(compressBound(static_cast<uLong>(text.size())), '\0');
  uLongf wholeSize = whole.size();
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(whole.data()), &wholeSize,
                      reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 6),
            Z_OK);
  EXPECT_LT(first.size(), wholeSize + wholeSize / 20);

  // A part dropped unfinished, with blocks on their way, ends cleanly.
  DeflatedTempFile dropped;
  dropped.Append(std::string_view(text));
}

TEST(DeflatedTempFileTest, ArchiveCopiesTheCompressedEntry) {
  test::TestDir dir;
  DeflatedTempFile part;
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "<row r=\"" + std::to_string(i) + "\"/>\r\n";
  part.Append(std::string_view(text));
  part.Finish();
  TLmZipFile zip(dir / "a.zip");
  zip.AddDeflated("x\\part.xml", part);
  zip.AddText("small.txt", "small");
  zip.Commit();
  const auto entries = test::ReadZipEntries(dir / "a.zip");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at("x/part.xml"), text);
  EXPECT_EQ(entries.at("small.txt"), "small");
}

TEST(DeflatedTempFileTest, AFullDiskIsReportedNotSwallowed) {
  // The temporary file may grow to a few bytes only: the failure reaches the caller by the
  // end at the latest, with the system's reason.
  struct rlimit oldLimit {};
  getrlimit(RLIMIT_FSIZE, &oldLimit);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = oldLimit;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  int error = 0;
  try {
    DeflatedTempFile part(1);
    std::mt19937 random(3);
    for (int i = 0; i < 20; ++i) {
      std::string piece(100000, '\0');
      for (char& ch : piece) ch = static_cast<char>(random());
      part.Append(piece);
    }
    part.Finish();
  } catch (const ZipWriteError& e) {
    error = e.SystemError();
  }
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(error, EFBIG);
}

}  // namespace
}  // namespace lw
