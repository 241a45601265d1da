/*
 * Tests the extension lists that choose readers: ExtensionInList matches case-insensitively as a
 * substring of a pattern list, the media-info type lists join audio and video with their shared
 * entry once, ImageFileGroupMasks merges, sorts and deduplicates patterns with the photo list, and
 * BuildPictureExts lists the readable picture formats as "*." patterns.
 */
#include "columns/media/MediaTypes.h"

#include <gtest/gtest.h>

#include <cctype>

#include "columns/media/LmMediaInfo.h"

namespace lw {
namespace {

TEST(ExtensionInList, SubstringOfTheListLetterCaseIgnored) {
  struct Case {
    const char* ext;
    const std::string& list;
    bool expected;
  };
  // A substring test means ".mp" matches "*.mp3", leaving the real check to the reader; an empty
  // extension never matches.
  const Case cases[] = {
      {".JPG", ExifFileTypes(), true},
      {".Cr2", ExifFileTypes(), true},
      {".tif", ExifTiffFileTypes(), true},
      {".tiff", ExifTiffFileTypes(), true},
      {".NEF", ExifTiffFileTypes(), true},
      {".jpg", ExifTiffFileTypes(), false},
      {".mp", MediaFileTypes(), true},  // occurs in "*.mp3": the library decides
      {".MKV", MediaFileTypesVideo(), true},
      {".mkv", MediaFileTypesAudio(), false},
      {".asf", MediaFileTypesAudio(), true},
      {".asf", MediaFileTypesVideo(), true},
      {".webm", MediaFileTypes(), false},
      {".txt", ExifFileTypes(), false},
      {"", ExifFileTypes(), false},
      {"", MediaFileTypes(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtensionInList(c.ext, c.list), c.expected) << c.ext << " in " << c.list.substr(0, 20);
  }
}

TEST(MediaFileTypes, AllIsAudioThenVideoWithTheSharedTypeOnce) {
  // The combined list is the audio list with its last six characters, the entry it shares with the
  // video list, cut off, then ";" and the video list.
  EXPECT_EQ(TLmMediaInfo::GetSupportedFileTypes(),
            MediaFileTypesAudio().substr(0, MediaFileTypesAudio().size() - 6) + ";" +
                MediaFileTypesVideo());
  EXPECT_EQ(TLmMediaInfo::GetSupportedFileTypesAudio(), MediaFileTypesAudio());
  EXPECT_EQ(TLmMediaInfo::GetSupportedFileTypesVideo(), MediaFileTypesVideo());
}

TEST(ImageFileGroupMasks, JoinsSortsAndDropsRepeats) {
  // The added patterns are joined with the built-in photo list; "*.zzz" is kept though unknown,
  // and the repeated "*.bmp" must collapse to one.
  const std::string masks = ImageFileGroupMasks("*.PNG;*.bmp;*.jpg;*.zzz;*.bmp");
  // Sorted letter case ignored, each pattern once (the photo list has *.png and *.jpg too,
  // and *.nef twice).
  EXPECT_EQ(masks.substr(0, 31), "*.3fr;*.acr;*.bmp;*.btf;*.ciff;");
  EXPECT_NE(masks.find(";*.zzz"), std::string::npos);
  EXPECT_EQ(masks.find("*.bmp"), masks.rfind("*.bmp"));
  EXPECT_EQ(masks.find("*.nef"), masks.rfind("*.nef"));
  EXPECT_EQ(masks.find("*.jpg;"), masks.rfind("*.jpg"));
  std::string lower = masks;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Compared in lower case because "*.PNG" and the list's "*.png" must merge into one entry.
  EXPECT_EQ(lower.find("*.png"), lower.rfind("*.png"));  // "*.PNG" and "*.png" are one
  EXPECT_EQ(masks.find(";;"), std::string::npos);
}

TEST(BuildPictureExts, PatternsOfTheReadableFormats) {
  const std::string exts = BuildPictureExts();
  for (const char* ext : {".jpg", ".png", ".gif", ".bmp"}) EXPECT_TRUE(ExtensionInList(ext, exts)) << ext;
  EXPECT_EQ(exts.substr(0, 2), "*.");
  EXPECT_EQ(ImageFileGroupMasks().find(";;"), std::string::npos);
  EXPECT_NE(ImageFileGroupMasks().find("*.x3f"), std::string::npos);
}

}  // namespace
}  // namespace lw
