/*
 * Checks the picture-size probes against real fixture files and hand-built bytes. ProbeImageSize
 * takes a path, while HeaderImageSize and JpegStructureIsSound take an open descriptor. Sizes read
 * from JPEG frame headers are compared with a full Qt decode, and every broken or non-picture
 * input must give no size. Damaged PNG and TIFF files must also stay silent on standard error
 * while they are probed.
 */
#include "platform/ImageProbe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImageReader>
#include <QSize>
#include <QString>

#include <algorithm>
#include <vector>

#include "support/TestDir.h"

namespace lw {
namespace {

// Fixtures live under the source tree, so the path is built from test::SourceDir() rather than the
// working folder.
std::string Fixture(const std::string& name) { return test::SourceDir() + "/tests/fixtures/media/" + name; }

TEST(ProbeImageSize, ReadsThePixelSizeOfRealPictures) {
  struct Case {
    const char* file;
    int width, height;
  };
  for (const Case& c : {Case{"nikon_d2h.jpg", 500, 375}, Case{"iphone4s_lens.jpg", 205, 102},
                        Case{"sample.tif", 1728, 2376}, Case{"nikon_makernote.tif", 80, 60},
                        Case{"photo_exif.png", 40, 30}, Case{"plain.jpg", 96, 64}}) {
    SCOPED_TRACE(c.file);
    const auto size = ProbeImageSize(Fixture(c.file));
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->Width, c.width);
    EXPECT_EQ(size->Height, c.height);
  }
}

TEST(HeaderImageSize, JpegFrameHeaderAgreesWithTheDecoder) {
  test::TestDir dir;
  for (const char* name : {"nikon_d2h.jpg", "iphone4s_lens.jpg", "plain.jpg", "canon_makernote.jpg"}) {
    SCOPED_TRACE(name);
    const int fd = ::open(Fixture(name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    bool decided = false;
    const auto size = HeaderImageSize(fd, decided);
    ::close(fd);
    // Every fixture must be settled from its frame header alone, without leaving the decision to a
    // decoder.
    ASSERT_TRUE(decided);
    ASSERT_TRUE(size.has_value());
    // A full decode by QImageReader is the reference that the header reading has to match.
    const QSize decoded = QImageReader(QString::fromStdString(Fixture(name))).read().size();
    EXPECT_EQ(size->Width, decoded.width());
    EXPECT_EQ(size->Height, decoded.height());
  }
  // A frame whose height comes later in the data leaves the decision to an image reader; a
  // JPEG whose data starts before any frame header has no size.
  const std::string soi = "\xFF\xD8";
  const std::string dnl = soi + std::string("\xFF\xC0\x00\x0B\x08\x00\x00\x00\x10\x01\x01\x11\x00", 13);
  const std::string scanFirst = soi + std::string("\xFF\xDA\x00\x02\xFF\xD9", 6);
  for (const auto& [contents, expectDecided] : {std::pair{dnl, false}, std::pair{scanFirst, true}}) {
    const int fd = ::open(dir.WriteFile("x.jpg", contents).c_str(), O_RDONLY | O_CLOEXEC);
    // decided starts as the opposite of the expected value, so the check proves that
    // HeaderImageSize wrote it rather than leaving it alone.
    bool decided = !expectDecided;
    EXPECT_FALSE(HeaderImageSize(fd, decided).has_value());
    EXPECT_EQ(decided, expectDecided);
    ::close(fd);
  }
}

TEST(ProbeImageSize, FormatComesFromTheContentsWhenTheExtensionLies) {
  test::TestDir dir;
  // PNG bytes are written under a .jpg name; the 40 by 30 result shows that the format is taken
  // from the contents.
  const std::string png = dir.WriteFile("photo.jpg", dir.ReadFile(Fixture("photo_exif.png")));
  const auto size = ProbeImageSize(png);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->Width, 40);
  EXPECT_EQ(size->Height, 30);
}

TEST(ProbeImageSize, NoSizeForWhatIsNoPicture) {
  test::TestDir dir;
  const std::string jpeg = dir.ReadFile(Fixture("nikon_d2h.jpg"));
  // Each name fails in its own way: no file at all, zero bytes, plain text, only the first 20
  // bytes of a real JPEG, and a folder with a picture suffix.
  const std::string names[] = {
      dir / "missing.jpg",
      dir.WriteFile("empty.jpg", ""),
      dir.WriteFile("text.png", "this is no picture at all\n"),
      dir.WriteFile("head.jpg", jpeg.substr(0, 20)),
      dir.MakeDir("folder.jpg"),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ProbeImageSize(name).has_value());
  }
}

TEST(JpegStructureIsSound, SegmentsMustLeadToThePictureData) {
  test::TestDir dir;
  const std::string jpeg = dir.ReadFile(Fixture("canon_makernote.jpg"));
  const std::string soi = "\xFF\xD8";
  const std::string app1("\xFF\xE1\x00\x08" "Exif\0\0", 10);
  struct Case {
    const char* name;
    std::string bytes;
    bool sound;
  };
  // Only JPEGs are judged, so a PNG counts as sound and stray fill bytes before a segment are
  // accepted. A megabyte of zeros, a segment running past the end, junk after the Exif segment and
  // a file cut at 300 bytes are all refused.
  const Case cases[] = {
      {"real.jpg", jpeg, true},
      {"no-jpeg.png", dir.ReadFile(Fixture("photo_exif.png")), true},
      {"fill-bytes.jpg", soi + "\xFF\xFF" + app1 + "\xFF\xD9", true},
      {"garbage.jpg", soi + std::string(1 << 20, '\0'), false},  // a disk image
      {"past-the-end.jpg", soi + std::string("\xFF\xE1\x40\x00" "Exif", 8), false},
      {"garbage-after-exif.jpg", soi + app1 + std::string(4096, 'x'), false},
      {"cut-before-scan.jpg", jpeg.substr(0, 300), false},
  };
  for (const Case& c : cases) {
    const std::string path = dir.WriteFile(c.name, c.bytes);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(JpegStructureIsSound(fd), c.sound) << c.name;
    close(fd);
    // Whatever the structure check refuses must also give no size from the path-based probe.
    if (!c.sound) {
      EXPECT_FALSE(ProbeImageSize(path).has_value()) << c.name;
    }
  }
}

// The libraries behind the PNG and TIFF readers print their complaints on standard error;
// a folder of damaged pictures must not fill the terminal of a listing.
TEST(ProbeImageSize, DamagedPicturesAreQuiet) {
  test::TestDir dir;
  std::vector<std::string> names;
  int index = 0;
  for (const char* fixture : {"photo_exif.png", "sample.tif", "nikon_makernote.tif"}) {
    const std::string bytes = dir.ReadFile(Fixture(fixture));
    // The suffix is taken from the last dot, so photo_exif.png gives .png and the damaged copies
    // keep their format's suffix.
    const std::string ext = std::string(fixture).substr(std::string(fixture).rfind('.'));
    for (std::size_t step : {std::size_t{7}, std::size_t{13}, std::size_t{29}}) {
      std::string damaged = bytes;
      // Starting after the first 8 bytes, one byte in every step * 11 is flipped; for step 7 that
      // is bytes 8, 85, 162 and so on.
      for (std::size_t i = 8; i < damaged.size(); i += step * 11)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
      names.push_back(dir.WriteFile("d" + std::to_string(index++) + ext, damaged));
    }
    // Besides its three damaged copies, each fixture also gives a copy cut to 100 bytes, so twelve
    // files are probed in all.
    names.push_back(dir.WriteFile("cut" + std::to_string(index++) + ext, bytes.substr(0, 100)));
  }
  testing::internal::CaptureStderr();
  for (const std::string& name : names) ProbeImageSize(name);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ProbeImageSize, NamesThatAreNoValidUtf8StillOpen) {
  test::TestDir dir;
  // The file is written under a name whose bytes are not valid UTF-8, and the probe must still
  // open it by those bytes.
  const std::string name = dir.WriteFile("bild-\xE4\xF6.png", dir.ReadFile(Fixture("photo_exif.png")));
  const auto size = ProbeImageSize(name);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->Width, 40);
}

TEST(ReadablePictureExtensions, ListsTheCommonFormatsWithTheirSuffixes) {
  const std::vector<std::string> exts = ReadablePictureExtensions();
  for (const char* expected : {"bmp", "gif", "jpeg", "jpg", "png"}) {
    EXPECT_NE(std::find(exts.begin(), exts.end(), expected), exts.end()) << expected;
  }
  // Besides holding the common formats, the list must be sorted, free of duplicates and made only
  // of lowercase letters and digits.
  EXPECT_TRUE(std::is_sorted(exts.begin(), exts.end()));
  EXPECT_EQ(std::adjacent_find(exts.begin(), exts.end()), exts.end());
  for (const std::string& e : exts) {
    EXPECT_EQ(e.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << e;
  }
}

}  // namespace
}  // namespace lw
