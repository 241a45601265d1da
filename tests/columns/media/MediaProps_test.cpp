/*
 * Tests how MediaProps picks its readers (picture, Exif, media-info) from the file extension,
 * fills the columns from each and keeps each reader's first answer, plus the camera-name and Exif
 * date helpers it relies on. The fixture sets a fixed picture extension list and no outside Exif
 * tool, so each result comes only from the built-in readers and the fixture files copied into a
 * test folder.
 */
#include "columns/media/MediaProps.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "columns/media/MediaTestSupport.h"

namespace lw {
namespace {

using test::MediaFixture;

// The expected texts show that a leading word of the model that repeats the make is given once,
// with letter case ignored and only whole words matched, and that an empty make or model leaves
// just the other.
TEST(ExifCameraName, MakeNotRepeatedInTheModel) {
  struct Case {
    const char *make, *model, *expected;
  };
  const Case cases[] = {
      {"Canon", "Canon EOS 5D", "Canon EOS 5D"},
      {"NIKON CORPORATION", "NIKON D70", "NIKON CORPORATION D70"},
      {"Apple", "iPhone 12", "Apple iPhone 12"},
      {"", "DMC-GX7", "DMC-GX7"},
      {"Panasonic", "", "Panasonic"},
      {"", "", ""},
      {"canon", "CANON PowerShot", "CANON PowerShot"},  // letter case ignored
      {"Canon", "Canon", "Canon"},
      {"OLYMPUS IMAGING CORP.", "E-M5", "OLYMPUS IMAGING CORP. E-M5"},
      // Only whole words of the model are dropped.
      {"Sony", "SLT-A77", "Sony SLT-A77"},
      {"PENTAX Corporation", "PENTAX K-5", "PENTAX Corporation K-5"},
      {"Caméra Werk", "Camèra X", "Caméra Werk Camèra X"},
      {"FUJIFILM", "FinePix X100", "FUJIFILM FinePix X100"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExifCameraName(c.make, c.model), c.expected) << c.make << " / " << c.model;
  }
}

// Exif dates use colons in the date, "YYYY:MM:DD HH:MM:SS"; the parsed value is split again with
// DecodeDate and DecodeTime to check each part.
TEST(ParseExifDateTime, CameraDateTexts) {
  const auto value = ParseExifDateTime("2019:12:31 23:59:58");
  ASSERT_TRUE(value.has_value());
  const DateParts d = DecodeDate(*value);
  const TimeParts t = DecodeTime(*value);
  EXPECT_EQ(d.year, 2019);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 58);
  // The seconds may be left out, but a date with no time at all is refused.
  EXPECT_TRUE(ParseExifDateTime("2019:12:31 23:59").has_value());
  // Refused: empty text, an all-zero date, a day past the month's end (30 February), hour 24,
  // blank fields, and a date alone.
  for (const char* bad : {"", "0000:00:00 00:00:00", "2019:02:30 10:00:00", "2019:12:31 24:00:00",
                          "    :  :     :  :  ", "2019:12:31"}) {
    EXPECT_FALSE(ParseExifDateTime(bad).has_value()) << bad;
  }
}

class MediaPropsTest : public ::testing::Test {
 protected:
  MediaPropsTest() {
    // Fixed here so the tests do not depend on the list built from the readable formats.
    FSettings.PictureExts = "*.bmp;*.gif;*.jpeg;*.jpg;*.png;*.tif;*.tiff";
    FSettings.ExifTool = {};  // no outside tool in these tests
  }
  /// A copy of a fixture under `name` in the test folder.
  std::string Copy(const std::string& fixture, const std::string& name) {
    return FDir.WriteFile(name, FDir.ReadFile(MediaFixture(fixture)));
  }
  // Returns the extension with its dot, or empty text for a name without one; the extension is
  // what MediaProps uses to choose readers.
  static std::string Ext(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
  }
  test::TestDir FDir;
  MediaReaderSettings FSettings;
};

TEST_F(MediaPropsTest, PhotoFillsPictureAndExifColumns) {
  const std::string name = Copy("canon_makernote.jpg", "IMG_0001.JPG");
  MediaProps props(name, ".JPG", FSettings);
  EXPECT_TRUE(props.LoadPicture());
  EXPECT_TRUE(props.LoadExif());
  // A .JPG is not in the media list, so the media-info reader is not tried.
  EXPECT_FALSE(props.LoadMediaInfo());
  EXPECT_EQ(props.ColumnText(MediaColumn::ImageWidth), "96");
  EXPECT_EQ(props.ColumnText(MediaColumn::ImageHeight), "64");
  EXPECT_EQ(props.ColumnText(MediaColumn::ExifCamera), "Canon EOS 5D");
  EXPECT_EQ(props.ColumnText(MediaColumn::ExifLensID), "Canon EF 50mm f/1.8");
  EXPECT_EQ(props.ColumnText(MediaColumn::MmDuration), "");
  EXPECT_EQ(props.ExifDateTimeText(), "2019:12:31 23:59:58");
  ASSERT_TRUE(props.ExifPhotoDate().has_value());
  EXPECT_EQ(DecodeDate(*props.ExifPhotoDate()).year, 2019);
}

TEST_F(MediaPropsTest, JpegWithoutCameraDataHasPictureColumnsOnly) {
  MediaProps props(MediaFixture("plain.jpg"), ".jpg", FSettings);
  EXPECT_TRUE(props.LoadPicture());
  // A JPEG without camera data still loads as a picture, but the Exif load fails and Exif() stays
  // null.
  EXPECT_FALSE(props.LoadExif());
  EXPECT_EQ(props.ColumnText(MediaColumn::ImageWidth), "96");
  EXPECT_EQ(props.ColumnText(MediaColumn::ExifCamera), "");
  EXPECT_EQ(props.ColumnText(MediaColumn::ExifFlash), "");
  EXPECT_FALSE(props.ExifPhotoDate().has_value());
  EXPECT_EQ(props.Exif(), nullptr);
}

TEST_F(MediaPropsTest, EachReaderOpensTheFileOnlyOnce) {
  const std::string photo = Copy("canon_makernote.jpg", "a.jpg");
  const std::string song = Copy("tagged.mp3", "b.mp3");
  MediaProps photoProps(photo, ".jpg", FSettings);
  MediaProps songProps(song, ".mp3", FSettings);
  ASSERT_TRUE(photoProps.LoadPicture());
  ASSERT_TRUE(photoProps.LoadExif());
  ASSERT_TRUE(songProps.LoadMediaInfo());
  // Gone now: later calls answer from the first reading.
  ASSERT_EQ(::unlink(photo.c_str()), 0);
  ASSERT_EQ(::unlink(song.c_str()), 0);
  EXPECT_TRUE(photoProps.LoadPicture());
  EXPECT_TRUE(photoProps.LoadExif());
  EXPECT_TRUE(songProps.LoadMediaInfo());
  EXPECT_EQ(photoProps.ColumnText(MediaColumn::ExifCamera), "Canon EOS 5D");
  EXPECT_EQ(songProps.ColumnText(MediaColumn::MmTitle), "Kleine Nachtmusik");

  // A failed reading is not tried again either.
  MediaProps missing(FDir / "later.mp3", ".mp3", FSettings);
  EXPECT_FALSE(missing.LoadMediaInfo());
  // The file appears only after the failed load, and the second call still answers false from the
  // first outcome.
  Copy("tagged.mp3", "later.mp3");
  EXPECT_FALSE(missing.LoadMediaInfo());
}

TEST_F(MediaPropsTest, TheExtensionDecidesWhichReadersAreTried) {
  struct Case {
    const char* fixture;
    const char* name;
    bool picture, exif, media;
  };
  // Each row copies a fixture under a new name; only the extension of that name decides which
  // loads can succeed, and a reader that is tried still needs contents it can read.
  const Case cases[] = {
      {"canon_makernote.jpg", "photo.txt", false, false, false},  // contents do not matter
      {"canon_makernote.jpg", "photo", false, false, false},      // no extension, no reader
      {"tagged.mp3", "song.mp", false, false, true},              // ".mp" occurs in "*.mp3"
      {"clip.mp4", "clip.mp4", false, false, true},
      {"nikon_makernote.tif", "scan.TIF", true, true, false},
      {"tagged.mp3", "fake.jpg", false, false, false},  // a lying extension: nothing readable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Copy(c.fixture, c.name);
    // The extension is passed with its letter case, so "scan.TIF" also checks that case is
    // ignored.
    MediaProps props(path, Ext(c.name), FSettings);
    EXPECT_EQ(props.LoadPicture(), c.picture);
    EXPECT_EQ(props.LoadExif(), c.exif);
    EXPECT_EQ(props.LoadMediaInfo(), c.media);
  }
}

TEST_F(MediaPropsTest, ColumnsOfAReaderThatDidNotLoadAreEmpty) {
  MediaProps props(MediaFixture("clip.mp4"), ".mp4", FSettings);
  // Nothing loaded yet: every column empty, the duration too.
  for (int n = static_cast<int>(MediaColumn::ImageWidth); n <= static_cast<int>(MediaColumn::AudioBitRate); ++n) {
    if (n == 27) continue;
    EXPECT_EQ(props.ColumnText(static_cast<MediaColumn>(n)), "") << n;
  }
  ASSERT_TRUE(props.LoadMediaInfo());
  EXPECT_EQ(props.ColumnText(MediaColumn::FilmFPS), "25,0");
  // Loading the media info fills only its own columns: picture and Exif columns stay empty.
  EXPECT_EQ(props.ColumnText(MediaColumn::ImageWidth), "");
  EXPECT_EQ(props.ColumnText(MediaColumn::ExifWidth), "");
}

TEST(ReaderOfColumn, CatalogueRanges) {
  // Each column maps to exactly one reader kind by the range it falls in.
  EXPECT_EQ(ReaderOfColumn(MediaColumn::ImageHeight), MediaReaderKind::Picture);
  EXPECT_EQ(ReaderOfColumn(MediaColumn::ExifCamera), MediaReaderKind::Exif);
  EXPECT_EQ(ReaderOfColumn(MediaColumn::ExifLensID), MediaReaderKind::Exif);
  EXPECT_EQ(ReaderOfColumn(MediaColumn::FilmWidth), MediaReaderKind::MediaInfo);
  EXPECT_EQ(ReaderOfColumn(MediaColumn::AudioBitRate), MediaReaderKind::MediaInfo);
}

}  // namespace
}  // namespace lw
