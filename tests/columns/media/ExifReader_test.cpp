/*
 * Exercises TLmExifReader on two routes: its own decoder for JPEG and TIFF photos, and an external
 * exiftool program whose name-tab-value output ApplyToolOutput parses. ProcessFile chooses the
 * route and fills make, model, date, size, flash and a tag dictionary. ExifColumnText turns that
 * state into column strings, and the Format helpers give the number texts those columns use.
 * Fixture photos are compared against fixed tables and, when exiftool is installed, against its
 * own output. Damaged, missing and non-regular files must give empty values and write nothing to
 * stderr.
 */
#include "columns/media/ExifReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "columns/media/MediaProps.h"
#include "columns/media/MediaTestSupport.h"
#include "support/Tools.h"

namespace lw {
namespace {

using namespace std::chrono_literals;
using test::MediaFixture;

// Swaps the argument order of ExifColumnText so the checks below read reader first.
std::string Column(const TLmExifReader& r, MediaColumn c) { return ExifColumnText(c, r); }

// Default format settings give a decimal comma, and the flash text follows the lowest bit of the
// value: 25 gives Ja, while 0 and 16 give Nein. The focal length is padded to five characters, as
// " 4,28 mm" shows.
TEST(ExifReader, DecodesRealAndMakerNotePhotos) {
  struct Case {
    const char* file;
    const char *make, *model, *dateTime;
    int width, height, flash;
    const char *camera, *exposure, *focal, *fNumber, *iso, *flashText, *lens;
  };
  const Case cases[] = {
      // DateTimeOriginal wins over the main directory's (later) DateTime.
      {"nikon_d2h.jpg", "NIKON CORPORATION", "NIKON D2H", "2003:11:23 18:07:37", 500, 375, 0,
       "NIKON CORPORATION D2H", "1/125 sec", "23,33 mm", "F4,5", "", "Nein", ""},
      // Maker note lens type decoded to its name; the EXIF pixel size wins.
      {"canon_makernote.jpg", "Canon", "Canon EOS 5D", "2019:12:31 23:59:58", 96, 64, 25,
       "Canon EOS 5D", "1/250 sec", "50,00 mm", "F5,6", "400", "Ja", "Canon EF 50mm f/1.8"},
      {"iphone4s_lens.jpg", "Apple", "iPhone 4S", "2014:09:01 15:03:47", 3264, 2448, 16,
       "Apple iPhone 4S", "1/1284 sec", " 4,28 mm", "F2,4", "50", "Nein",
       "iPhone 4S back camera 4.28mm f/2.4"},
      // TIFF route, Nikon maker note lens, exposure only as APEX shutter speed, DateTime only.
      {"nikon_makernote.tif", "NIKON CORPORATION", "NIKON D70", "2005:06:07 08:09:10", 80, 60, 16,
       "NIKON CORPORATION D70", "1/256 sec", "18,00 mm", "F8,0", "200", "Nein", "18-70mm F3.5-4.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TLmExifReader reader;
    ASSERT_TRUE(reader.ProcessFile(MediaFixture(c.file)));
    ASSERT_TRUE(reader.HasEXIF());
    EXPECT_EQ(reader.CameraMake(), c.make);
    EXPECT_EQ(reader.CameraModel(), c.model);
    EXPECT_EQ(reader.DateTimeText(), c.dateTime);
    EXPECT_EQ(reader.Width(), c.width);
    EXPECT_EQ(reader.Height(), c.height);
    EXPECT_EQ(reader.FlashValue(), c.flash);
    EXPECT_EQ(Column(reader, MediaColumn::ExifCamera), c.camera);
    // The width column is the plain decimal of Width().
    EXPECT_EQ(Column(reader, MediaColumn::ExifWidth), std::to_string(c.width));
    EXPECT_EQ(Column(reader, MediaColumn::ExifExposureTime), c.exposure);
    EXPECT_EQ(Column(reader, MediaColumn::ExifFocalLength), c.focal);
    EXPECT_EQ(Column(reader, MediaColumn::ExifFNumber), c.fNumber);
    EXPECT_EQ(Column(reader, MediaColumn::ExifISO), c.iso);
    EXPECT_EQ(Column(reader, MediaColumn::ExifFlash), c.flashText);
    EXPECT_EQ(Column(reader, MediaColumn::ExifLensID), c.lens);
  }
}

// -s3 prints bare values, -f prints "-" for absent tags, -n skips print conversion, and -- ends
// the options. So exactly five lines come back, in the order of the tag options.
TEST(ExifReader, AgreesWithExiftool) {
  for (const char* file : {"nikon_d2h.jpg", "canon_makernote.jpg", "iphone4s_lens.jpg", "nikon_makernote.tif"}) {
    SCOPED_TRACE(file);
    const std::vector<std::string> oracle = test::OracleLines(
        "exiftool", {"-s3", "-f", "-n", "-Make", "-Model", "-DateTimeOriginal", "-Flash", "-ISO",
                     "--", MediaFixture(file)});
    // An empty result is taken to mean exiftool is not installed.
    if (oracle.empty()) LW_MISSING_TOOL("exiftool", "libimage-exiftool-perl");
    ASSERT_EQ(oracle.size(), 5u);
    TLmExifReader reader;
    ASSERT_TRUE(reader.ProcessFile(MediaFixture(file)));
    EXPECT_EQ(reader.CameraMake(), oracle[0]);
    EXPECT_EQ(reader.CameraModel(), oracle[1]);
    if (oracle[2] != "-") {
      EXPECT_EQ(reader.DateTimeText(), oracle[2]);
    }
    // An absent Flash tag is compared as 0, the reader's value when no flash is read.
    EXPECT_EQ(std::to_string(reader.FlashValue()), oracle[3] == "-" ? "0" : oracle[3]);
    if (oracle[4] != "-") {
      // The ISO line is checked through the reader's dictionary under the ISOSpeedRatings name, as
      // a plain number.
      EXPECT_EQ(reader.GetExifValue("ISOSpeedRatings"), oracle[4]);
    }
  }
}

TEST(ExifReader, PictureWithoutCameraDataIsReadButHasNoExif) {
  TLmExifReader reader;
  // The result of ProcessFile says the file was read; HasEXIF says whether camera tags were found.
  EXPECT_TRUE(reader.ProcessFile(MediaFixture("plain.jpg")));
  EXPECT_FALSE(reader.HasEXIF());
  EXPECT_EQ(reader.CameraModel(), "");
  EXPECT_TRUE(reader.Tags().empty());
}

TEST(ExifReader, NotProcessedWhenMissingNotARegularFileOrNotAPhotoType) {
  test::TestDir dir;
  const std::string jpeg = dir.ReadFile(MediaFixture("canon_makernote.jpg"));
  const std::string fifo = dir / "pipe.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The route is chosen by extension, so JPEG contents under .txt or under no extension are not
  // read. A .jpg whose marker is followed by a megabyte of zeros is not searched either.
  const std::string names[] = {dir / "missing.jpg", dir.MakeDir("folder.jpg"), fifo,
                               dir.WriteFile("photo.txt", jpeg), dir.WriteFile("photo", jpeg),
                               // starts like a JPEG picture, then a disk image: not searched
                               dir.WriteFile("image.jpg", "\xFF\xD8" + std::string(1 << 20, '\0'))};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TLmExifReader reader;
    EXPECT_FALSE(reader.ProcessFile(name));
    EXPECT_FALSE(reader.HasEXIF());
  }
}

TEST(ExifReader, ExtensionGivenByTheCallerChoosesTheRoute) {
  test::TestDir dir;
  const std::string name = dir.WriteFile("photo.bin", dir.ReadFile(MediaFixture("canon_makernote.jpg")));
  TLmExifReader reader;
  // An extension passed by the caller replaces the file's own and is matched in any case, so the
  // .bin file takes the JPEG route.
  ASSERT_TRUE(reader.ProcessFile(name, ".JPG"));
  EXPECT_EQ(reader.CameraModel(), "Canon EOS 5D");
}

TEST(ExifReader, DamagedPhotosGiveEmptyValuesQuietly) {
  test::TestDir dir;
  const std::string jpeg = dir.ReadFile(MediaFixture("canon_makernote.jpg"));
  const std::string tiff = dir.ReadFile(MediaFixture("nikon_makernote.tif"));
  std::vector<std::pair<std::string, std::string>> files;  // extension, contents
  // Prefixes of the JPEG from empty up to half its length, and below, prefixes of the TIFF down to
  // its bare header.
  for (std::size_t length : {std::size_t{0}, std::size_t{2}, std::size_t{12}, std::size_t{40},
                             std::size_t{200}, jpeg.size() / 2}) {
    files.emplace_back(".jpg", jpeg.substr(0, length));
  }
  for (std::size_t length : {std::size_t{4}, std::size_t{8}, std::size_t{100}, tiff.size() - 50}) {
    files.emplace_back(".tif", tiff.substr(0, length));
  }
  files.emplace_back(".jpg", std::string(5000, '\xFF'));
  files.emplace_back(".nef", "II*\0\x08\0\0\0\xFF\xFF" + std::string(100, '\xEE'));
  // Every byte of the TIFF's directories overwritten in turn: offsets and counts point
  // anywhere.
  for (std::size_t i = 0; i < tiff.size(); i += 3) {
    std::string damaged = tiff;
    damaged[i] = static_cast<char>(damaged[i] ^ 0xA5);
    files.emplace_back(".tif", damaged);
  }
  // Stderr is captured around every call, so the final check shows that no damaged input makes the
  // decoder print anything.
  testing::internal::CaptureStderr();
  {
    int index = 0;
    for (const auto& [ext, contents] : files) {
      const std::string name = dir.WriteFile("damaged" + std::to_string(index++) + ext, contents);
      TLmExifReader reader;
      const bool processed = reader.ProcessFile(name);
      // A copy may still be processed when the damage hits bytes the decoder never uses. Only the
      // unprocessed ones must leave empty state.
      if (!processed) {
        EXPECT_FALSE(reader.HasEXIF());
        EXPECT_EQ(reader.CameraModel(), "");
        EXPECT_EQ(reader.Width(), 0);
      }
    }
    // Truncated inside the EXIF block: nothing survives.
    TLmExifReader reader;
    const std::string name = dir.WriteFile("cut.jpg", jpeg.substr(0, 60));
    // The check passes when any step fails: not processed, no EXIF, or an empty model.
    EXPECT_FALSE(reader.ProcessFile(name) && reader.HasEXIF() && !reader.CameraModel().empty());
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ExifReader, LyingExtensionIsReadByContents) {
  test::TestDir dir;
  // A TIFF named .jpg still goes to the decoder, which recognises it by its contents.
  const std::string name = dir.WriteFile("photo.jpg", dir.ReadFile(MediaFixture("nikon_makernote.tif")));
  TLmExifReader reader;
  // The .jpg route still succeeds, because the decoder tells TIFF from JPEG by the file's first
  // bytes.
  ASSERT_TRUE(reader.ProcessFile(name));
  EXPECT_EQ(reader.CameraModel(), "NIKON D70");
}

TEST(ExifReader, OnlyTheColumnTagsWhenNotKeepingAll) {
  // With false, the dictionary holds only the tags the columns use. FNumber and LensID are among
  // them; Orientation and Make are not.
  TLmExifReader reader(false);
  ASSERT_TRUE(reader.ProcessFile(MediaFixture("canon_makernote.jpg")));
  EXPECT_EQ(reader.GetExifValue("FNumber"), "F5,6");
  EXPECT_EQ(reader.GetExifValue("LensID"), "Canon EF 50mm f/1.8");
  EXPECT_EQ(reader.GetExifValue("Orientation"), "");
  EXPECT_EQ(reader.GetExifValue("Make"), "");
}

TEST(ExifReader, DecimalSeparatorFollowsTheFormatSettings) {
  FormatSettings english;
  english.DecimalSeparator = ".";
  // Only the decimal separator changes the FNumber and FocalLength texts.
  TLmExifReader reader(true, {}, english);
  ASSERT_TRUE(reader.ProcessFile(MediaFixture("canon_makernote.jpg")));
  EXPECT_EQ(reader.GetExifValue("FNumber"), "F5.6");
  EXPECT_EQ(reader.GetExifValue("FocalLength"), "50.00 mm");
}

// --- the external tool route -------------------------------------------------------------

class ExifToolRoute : public ::testing::Test {
 protected:
  // Writes the body as a program through test::WriteTool. The 2 s timeout and 64 KiB output limit
  // let the hanging and flooding cases end quickly.
  ExifToolSettings Tool(const std::string& body) {
    ExifToolSettings settings;
    settings.Program = test::WriteTool(FDir, "fake-exiftool", body);
    settings.Timeout = 2s;
    settings.MaxOutputBytes = 64 * 1024;
    return settings;
  }
  // The contents are no picture; these scripts answer whatever file they are given.
  std::string Photo(const std::string& name = "raw.cr2") {
    return FDir.WriteFile(name, "not really a raw file");
  }
  test::TestDir FDir;
};

// FromPath leaves Program empty when exiftool cannot be found.
TEST_F(ExifToolRoute, RealExiftoolFillsModelSizeDateAndFlash) {
  const ExifToolSettings real = ExifToolSettings::FromPath();
  if (real.Program.empty()) LW_MISSING_TOOL("exiftool", "libimage-exiftool-perl");
  TLmExifReader reader(true, real);
  ASSERT_TRUE(reader.ProcessFile(MediaFixture("photo_exif.png")));
  ASSERT_TRUE(reader.HasEXIF());
  EXPECT_EQ(reader.CameraMake(), "");  // the tool route takes only the model
  EXPECT_EQ(reader.CameraModel(), "DMC-GX7");
  EXPECT_EQ(Column(reader, MediaColumn::ExifCamera), "DMC-GX7");
  EXPECT_EQ(reader.DateTimeText(), "2016:05:04 12:13:14");
  EXPECT_EQ(reader.Width(), 40);
  EXPECT_EQ(reader.Height(), 30);
  EXPECT_EQ(Column(reader, MediaColumn::ExifFlash), "Ja");
  EXPECT_EQ(Column(reader, MediaColumn::ExifExposureTime), "1/60 sec");
  // A decimal point here: tool values keep their own text and only gain the F or sec, as the
  // ExifColumns cases show.
  EXPECT_EQ(Column(reader, MediaColumn::ExifFNumber), "F2.8");
  EXPECT_EQ(Column(reader, MediaColumn::ExifISO), "800");
}

// The script logs each argument on its own line and answers one Model line. The name holds a
// leading dash, a semicolon, command substitution and backquotes, yet must arrive as one argument
// after --. The absent pwned file shows no shell ran it.
TEST_F(ExifToolRoute, FileNameIsPassedAfterDoubleDashWithoutAShell) {
  const std::string log = FDir / "args.txt";
  const ExifToolSettings tool = Tool("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log +
                                     "'; done\nprintf 'Model\\tX100\\n'\n");
  const std::string name = Photo("-x;$(touch pwned) `id`.dng");
  TLmExifReader reader(true, tool);
  ASSERT_TRUE(reader.ProcessFile(name));
  EXPECT_EQ(reader.CameraModel(), "X100");
  // Without chosen tags the arguments are -fast, -tab and -s, then -- and the name.
  EXPECT_EQ(FDir.ReadFile("args.txt"), "-fast\n-tab\n-s\n--\n" + name + "\n");
  EXPECT_NE(::access((FDir / "pwned").c_str(), F_OK), 0);
  // Asked for chosen tags only, each one an option of its own; a name that is no tag name
  // is not passed on.
  std::filesystem::remove(log);
  // Each valid name becomes its own -Tag option between -s and --. -x;id is dropped because it is
  // no tag name.
  reader.SetToolTags({"Model", "-x;id", "ISO"});
  ASSERT_TRUE(reader.ProcessFile(name));
  EXPECT_EQ(FDir.ReadFile("args.txt"), "-fast\n-tab\n-s\n-Model\n-ISO\n--\n" + name + "\n");
}

// Each case must still return true from ProcessFile but leave no tags. Output printed before a
// nonzero exit or a kill is discarded, and a hang or flood is cut by the timeout or the output
// limit. FileName, FileSize and Error lines alone do not count as EXIF.
TEST_F(ExifToolRoute, FailingMissingOrUnrulyToolGivesNoTags) {
  struct Case {
    const char* name;
    std::string body;  // empty: no tool at all
  };
  const Case cases[] = {
      {"no tool", ""},
      {"exits with an error", "printf 'Model\\tX100\\nImageWidth\\t10\\n'; exit 1\n"},
      {"hangs", "printf 'Model\\tX100\\n'; exec sleep 30\n"},
      {"floods", "exec yes 'Model\tX100'\n"},
      {"killed by a signal", "printf 'Model\\tX100\\n'; kill -9 $$\n"},
      {"prints garbage", "head -c 20000 /dev/urandom | tr -d '\\t'\n"},
      {"prints only file-system tags", "printf 'FileName\\tx\\nFileSize\\t3 kB\\nError\\tFile format error\\n'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExifToolSettings tool;
    if (!c.body.empty()) tool = Tool(c.body);
    TLmExifReader reader(true, tool);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(reader.ProcessFile(Photo()));  // the route always counts as processed
    // The 10 s bound, well above the 2 s timeout, shows that the sleep 30 and the endless yes are
    // cut off.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_FALSE(reader.HasEXIF());
    EXPECT_TRUE(reader.ToolTags().empty());
    EXPECT_EQ(reader.CameraModel(), "");
    EXPECT_EQ(reader.Width(), 0);
  }
}

TEST(ExifToolOutput, DictionaryAndFields) {
  TLmExifReader reader;
  // CRLF endings are stripped, and the first ImageWidth wins. A non-numeric height gives 0, and
  // the date keeps 20 characters, which drops the +01:00. Lines without a tab, names with a blank
  // and empty names are ignored. A byte that is not UTF-8 becomes U+FFFD, and a blank LensID falls
  // back to Lens.
  reader.ApplyToolOutput(
      "ExifToolVersion\t12.57\r\n"
      "Model\tCanon EOS 5D Mark II with a name longer than forty characters\n"
      "ImageWidth\t5616\n"
      "ImageWidth\t160\n"  // a later one (thumbnail) does not replace the first
      "ImageHeight\tabc\n"
      "DateTimeOriginal\t2010:11:12 13:14:15+01:00\n"
      "no tab on this line\n"
      "Bad Name\tvalue\n"
      "\tnameless\n"
      "FlashActivity\t1\n"
      "Flash\tOff, Did not fire\n"
      "LensID\t \n"
      "Lens\tEF24-105mm f/4L IS USM\n"
      "Comment\tbad \xFF byte\n"
      "Trailing");
  EXPECT_TRUE(reader.HasEXIF());
  EXPECT_EQ(reader.CameraModel(), "Canon EOS 5D Mark II with a name longer");
  EXPECT_EQ(reader.CameraMake(), "");
  EXPECT_EQ(reader.Width(), 5616);
  EXPECT_EQ(reader.Height(), 0);
  EXPECT_EQ(reader.DateTimeText(), "2010:11:12 13:14:15+");
  EXPECT_EQ(reader.FlashValue(), 1);  // FlashActivity before the Flash text
  EXPECT_EQ(reader.GetExifValue("ExifToolVersion"), "12.57");
  EXPECT_EQ(reader.GetExifValue("Comment"), "bad \xEF\xBF\xBD byte");
  EXPECT_EQ(reader.GetExifValue("Bad Name"), "");
  EXPECT_EQ(reader.ToolTags().count(""), 0u);
  EXPECT_EQ(Column(reader, MediaColumn::ExifLensID), "EF24-105mm f/4L IS USM");

  struct FlashCase {
    const char* line;
    int flash;
  };
  // A number is taken as the flash value itself; text gives 1 when it reports a firing and 0
  // otherwise.
  for (const FlashCase& c : {FlashCase{"Flash\tOn, Fired\n", 1}, FlashCase{"Flash\tAuto, Did not fire\n", 0},
                             FlashCase{"Flash\tNo Flash\n", 0}, FlashCase{"Flash\t25\n", 25},
                             FlashCase{"Flash\tFired, Return not detected\n", 1}}) {
    TLmExifReader r;
    r.ApplyToolOutput(std::string("Model\tX\n") + c.line);
    EXPECT_EQ(r.FlashValue(), c.flash) << c.line;
  }
}

TEST(ExifColumns, ValuesFromTheTagsByName) {
  struct Case {
    const char* tool;  // tool output standing for the decoded tags
    MediaColumn column;
    const char* expected;
  };
  // Fallback orders: ExposureTime before ShutterSpeedValue, ISOSpeedRatings before ISO, LensID
  // before Lens. sec and F are added only when missing, a blank FNumber gives an empty text, and
  // an absent width shows as "0".
  const Case cases[] = {
      {"ExposureTime\t1/200\n", MediaColumn::ExifExposureTime, "1/200 sec"},
      {"ExposureTime\t1/200 sec\n", MediaColumn::ExifExposureTime, "1/200 sec"},
      {"ShutterSpeedValue\t1/60\n", MediaColumn::ExifExposureTime, "1/60 sec"},
      {"ExposureTime\t1/8\nShutterSpeedValue\t1/60\n", MediaColumn::ExifExposureTime, "1/8 sec"},
      {"Model\tX\n", MediaColumn::ExifExposureTime, ""},
      {"FNumber\t5.6\n", MediaColumn::ExifFNumber, "F5.6"},
      {"FNumber\tF2.8\n", MediaColumn::ExifFNumber, "F2.8"},
      {"FNumber\t  \n", MediaColumn::ExifFNumber, ""},
      {"ISO\t1600\n", MediaColumn::ExifISO, "1600"},
      {"ISOSpeedRatings\t100\nISO\t1600\n", MediaColumn::ExifISO, "100"},
      {"FocalLength\t50.0 mm\n", MediaColumn::ExifFocalLength, "50.0 mm"},
      {"LensID\tAF-S 50mm\nLens\tother\n", MediaColumn::ExifLensID, "AF-S 50mm"},
      {"Lens\t18-55mm\n", MediaColumn::ExifLensID, "18-55mm"},
      {"Flash\t16\n", MediaColumn::ExifFlash, "Nein"},
      {"Flash\t9\n", MediaColumn::ExifFlash, "Ja"},
      {"Model\tX\n", MediaColumn::ExifWidth, "0"},
  };
  for (const Case& c : cases) {
    TLmExifReader reader;
    reader.ApplyToolOutput(c.tool);
    EXPECT_EQ(Column(reader, c.column), c.expected) << c.tool;
  }
}

TEST(ExifFormatting, NumbersAsTheColumnsShowThem) {
  // The exposure fraction is reduced (10/2500 gives 1/250). Times of a second or more show as
  // decimal seconds (25/10 gives 2,5), and a zero on either side gives an empty text.
  EXPECT_EQ(FormatExposureTime(1, 250, ","), "1/250 sec");
  EXPECT_EQ(FormatExposureTime(10, 2500, ","), "1/250 sec");
  EXPECT_EQ(FormatExposureTime(3, 10, ","), "1/3 sec");
  EXPECT_EQ(FormatExposureTime(30, 1, ","), "30 sec");
  EXPECT_EQ(FormatExposureTime(25, 10, ","), "2,5 sec");
  EXPECT_EQ(FormatExposureTime(0, 1024, ","), "");
  EXPECT_EQ(FormatExposureTime(1, 0, ","), "");
  // The APEX value v means 2^-v seconds. 8 gives 1/256, 6.906891 gives about 1/120, and -1 gives 2
  // sec; 1e300 cannot be shown and gives an empty text.
  EXPECT_EQ(FormatShutterSpeedValue(8, ","), "1/256 sec");
  EXPECT_EQ(FormatShutterSpeedValue(6.906891, ","), "1/120 sec");
  EXPECT_EQ(FormatShutterSpeedValue(0, ","), "1 sec");
  EXPECT_EQ(FormatShutterSpeedValue(-1, ","), "2 sec");
  EXPECT_EQ(FormatShutterSpeedValue(1e300, ","), "");
  EXPECT_EQ(FormatFNumber(5.6, ","), "F5,6");
  EXPECT_EQ(FormatFNumber(8, "."), "F8.0");
  EXPECT_EQ(FormatFNumber(3.45, ","), "F3,5");  // half away from zero
  // Two decimals, padded to at least five characters before the unit, so 4.28 gains a leading
  // blank.
  EXPECT_EQ(FormatFocalLength(50, ","), "50,00 mm");
  EXPECT_EQ(FormatFocalLength(4.28, ","), " 4,28 mm");
  EXPECT_EQ(FormatFocalLength(123.456, ","), "123,46 mm");
}

}  // namespace
}  // namespace lw
