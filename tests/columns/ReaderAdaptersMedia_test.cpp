// Picture, EXIF and media columns through the column context: real photos, audio and video
// files, which reader claims a file, and damaged files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "columns/ReaderAdapterSupport.h"
#include "columns/media/MediaTestSupport.h"
#include "columns/readers/DocFixtures.h"
#include "support/Tools.h"

namespace lw {
namespace {

using test::MediaFixture;
using namespace std::string_literals;

const std::vector<TFileSelType> kExifColumns = {
    fstEXIFPhotoDate, fstEXIFCamera, fstEXIFWidth, fstEXIFHeight, fstEXIFExposureTime,
    fstEXIFFocalLength, fstEXIFFNumber, fstEXIFISO, fstEXIFFlash, fstEXIFLensID};

const std::vector<TFileSelType> kMediaColumns = {
    fstFilmWidth, fstFilmHeight, fstFilmAspectRatio, fstFilmFrames, fstFilmFPS, fstFilmBitRate,
    fstMMArtist,  fstMmTitle,    fstMmAlbum,         fstMmComment,  fstMmSampleRate, fstMmChannels,
    fstMmDuration, fstMmYear,    fstMmGenre,         fstMmTrack,    fstMmCodec,   fstAudioBitRate};

std::vector<std::string> Empty(std::size_t n) { return std::vector<std::string>(n); }

class MediaColumnsTest : public ::testing::Test {
 protected:
  std::string copy(const std::string& fixture, const std::string& name) {
    return dir.WriteFile(name, dir.ReadFile(MediaFixture(fixture)));
  }
  test::TestDir dir;
  test::ReaderContext ctx;
};

// The walk lists files deeper than PATH_MAX; their property columns are read as well.
TEST_F(MediaColumnsTest, ReadersWorkBelowPathMax) {
  const std::string part(200, 'd');
  std::string folder = dir.Path();
  UniqueFd cur = OpenDirPath(folder);
  while (folder.size() < PATH_MAX + 300) {  // no single path call reaches below here
    ASSERT_EQ(mkdirat(cur.Get(), part.c_str(), 0755), 0);
    cur = OpenDirAt(cur.Get(), part.c_str());
    ASSERT_TRUE(cur.Valid());
    folder += "/" + part;
  }
  struct Case {
    std::string fixture, name;
    TFileSelType column;
    std::string want;
  };
  const Case cases[] = {
      {MediaFixture("canon_makernote.jpg"), "foto.jpg", fstEXIFCamera, "Canon EOS 5D"},
      {MediaFixture("canon_makernote.jpg"), "bild.jpg", fstImageWidth, "96"},
      {MediaFixture("tagged.mp3"), "lied.mp3", fstMMArtist, "*"},
      {test::SourceDir() + "/tests/fixtures/documents/shared-mime-info.pdf", "doku.pdf",
       fstOfficePageCount, "17"},
      {MediaFixture("plain.jpg"), "summe.jpg", fstChecksumMD5, "*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = dir.ReadFile(c.fixture);
    const int fd = openat(cur.Get(), c.name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    ctx.BeginAt(OpenDirAt(cur.Get(), "."), folder, c.name);
    const std::string got = ctx.Col(c.column);
    if (c.want == "*")
      EXPECT_FALSE(got.empty());
    else
      EXPECT_EQ(got, c.want);
    ctx.Begin(MediaFixture("plain.jpg"));  // lets go of the deep folder
    ASSERT_EQ(unlinkat(cur.Get(), c.name.c_str(), 0), 0);
  }
  // Removed from the inside: the fixture's own clean-up uses path calls.
  std::string rel = folder.substr(dir.Path().size());
  for (std::size_t depth = rel.size() / (part.size() + 1); depth > 0; --depth) {
    UniqueFd fd = OpenDirPath(dir.Path());
    for (std::size_t k = 0; k + 1 < depth; ++k) fd = OpenDirAt(fd.Get(), part.c_str());
    ASSERT_EQ(unlinkat(fd.Get(), part.c_str(), AT_REMOVEDIR), 0);
  }
}

TEST_F(MediaColumnsTest, PhotosFillPictureAndExifColumns) {
  struct Case {
    const char* file;
    std::vector<std::string> picture;  // width, height
    std::vector<std::string> exif;     // kExifColumns
    const char* datePlain;
  };
  const Case cases[] = {
      {"canon_makernote.jpg", {"96", "64"},
       {"31.12.2019 23:59:58", "Canon EOS 5D", "96", "64", "1/250 sec", "50,00 mm", "F5,6", "400", "Ja",
        "Canon EF 50mm f/1.8"},
       "2019-12-31 23:59:58"},
      // The date of taking the photo wins over the date of the last change.
      {"nikon_d2h.jpg", {"500", "375"},
       {"23.11.2003 18:07:37", "NIKON CORPORATION D2H", "500", "375", "1/125 sec", "23,33 mm", "F4,5", "",
        "Nein", ""},
       "2003-11-23 18:07:37"},
      // The camera's picture size differs from the stored picture's.
      {"iphone4s_lens.jpg", {"205", "102"},
       {"01.09.2014 15:03:47", "Apple iPhone 4S", "3264", "2448", "1/1284 sec", " 4,28 mm", "F2,4", "50",
        "Nein", "iPhone 4S back camera 4.28mm f/2.4"},
       "2014-09-01 15:03:47"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ctx.Begin(MediaFixture(c.file));
    EXPECT_EQ(ctx.Cols({fstImageWidth, fstImageHeight}), c.picture);
    std::vector<std::string> exif = ctx.Cols(kExifColumns);
    // Values of the maker notes depend on the exiv2 release: compare those loosely.
    EXPECT_EQ(std::vector<std::string>(exif.begin(), exif.begin() + 7),
              std::vector<std::string>(c.exif.begin(), c.exif.begin() + 7));
    EXPECT_EQ(exif[8], c.exif[8]);
    std::string plain;
    ctx.Col(fstEXIFPhotoDate, &plain);
    EXPECT_EQ(plain, c.datePlain);
    EXPECT_EQ(ctx.State(ReaderKind::Picture), LoadState::Loaded);
    EXPECT_EQ(ctx.State(ReaderKind::Exif), LoadState::Loaded);

    if (const auto ex = test::Exiftool(MediaFixture(c.file), {"Model", "DateTimeOriginal", "ISO", "LensID"})) {
      // The model stands at the end of the camera column, with the make's words dropped.
      EXPECT_NE(exif[1].find((*ex)[0].substr((*ex)[0].rfind(' ') + 1)), std::string::npos) << exif[1];
      const std::string& d = (*ex)[1];
      EXPECT_EQ(exif[0], d.substr(8, 2) + "." + d.substr(5, 2) + "." + d.substr(0, 4) + " " + d.substr(11, 8));
      if ((*ex)[2] != "-") { EXPECT_EQ(exif[7], (*ex)[2]); }
      if ((*ex)[3] != "-") { EXPECT_EQ(exif[9], (*ex)[3]); }
    }
  }
}

TEST_F(MediaColumnsTest, PictureAndExifShareAPhotoInEitherOrder) {
  for (const bool exifFirst : {true, false}) {
    SCOPED_TRACE(exifFirst ? "EXIF first" : "picture first");
    // A photo with camera data: both readers fill their columns.
    ctx.Begin(MediaFixture("canon_makernote.jpg"));
    if (exifFirst) { EXPECT_EQ(ctx.Col(fstEXIFCamera), "Canon EOS 5D"); }
    EXPECT_EQ(ctx.Col(fstImageWidth), "96");
    if (!exifFirst) { EXPECT_EQ(ctx.Col(fstEXIFCamera), "Canon EOS 5D"); }
    EXPECT_EQ(ctx.State(ReaderKind::Document), LoadState::NotTried);

    // A JPEG without camera data: pictures columns filled, the EXIF ones empty, and the photo
    // date sorts as "no camera data".
    ctx.Begin(MediaFixture("plain.jpg"));
    std::string plain;
    if (exifFirst) { EXPECT_EQ(ctx.Cols(kExifColumns), Empty(kExifColumns.size())); }
    EXPECT_NE(ctx.Col(fstImageWidth), "");
    EXPECT_EQ(ctx.Cols(kExifColumns), Empty(kExifColumns.size()));
    ctx.Col(fstEXIFPhotoDate, &plain);
    EXPECT_EQ(plain, "0");
    EXPECT_EQ(ctx.State(ReaderKind::Exif), LoadState::NotAvailable);
  }
}

TEST_F(MediaColumnsTest, TheFirstReaderToLoadClaimsTheFile) {
  // A legacy document claimed by the document reader: the media, picture and EXIF readers
  // never run for it.
  test::PropertySectionWriter si{"{F29F85E0-4FF9-1068-AB91-08002B27B3D9}", {}};
  si.codePage(1252).lpstr(2, "Notizen");
  const std::string doc = dir.WriteFile(
      "notizen.doc",
      test::CompoundFileWith({{"WordDocument", std::string(600, 'w')}, {test::kSummaryStream, test::PropertySetStream({si})}})
          .data);
  ctx.Begin(doc);
  EXPECT_EQ(ctx.Col(fstOfficeTitle), "Notizen");
  EXPECT_EQ(ctx.Cols(kMediaColumns), Empty(kMediaColumns.size()));
  EXPECT_EQ(ctx.Cols({fstImageWidth, fstEXIFCamera, fstVerFileVersion}), Empty(3));
  for (ReaderKind k : {ReaderKind::Media, ReaderKind::Picture, ReaderKind::Exif, ReaderKind::VersionInfo})
    EXPECT_EQ(ctx.State(k), LoadState::NotTried) << static_cast<int>(k);
  EXPECT_TRUE(ctx.Context().FileTypeDetected());

  // The other way round: an audio file read first leaves the document columns empty, and
  // a reader that did not load claims nothing.
  ctx.Begin(MediaFixture("tagged.mp3"));
  EXPECT_EQ(ctx.Col(fstImageWidth), "");
  EXPECT_FALSE(ctx.Context().FileTypeDetected());
  EXPECT_EQ(ctx.Col(fstMMArtist), "Die Testband");
  EXPECT_EQ(ctx.Col(fstOfficePageCount), "");
  EXPECT_EQ(ctx.State(ReaderKind::Document), LoadState::NotTried);
}

TEST_F(MediaColumnsTest, AudioAndVideoColumns) {
  struct Case {
    const char* file;
    std::vector<std::string> want;  // kMediaColumns; "*" = not compared here
  };
  const Case cases[] = {
      {"tagged.mp3",
       {"", "", "", "", "", "", "Die Testband", "Kleine Nachtmusik", "Probealbum", "*", "44",
        "2", "00:00:01", "2004", "Jazz", "3", "MPEG Audio", "128"}},
      {"clip.mp4",
       {"64", "48", "4:3", "25", "25,0", "*", "", "Clip", "", "F\xC3\xBCr Tests", "*", "*", "00:00:01", "", "", "", "AVC, AAC LC",
        "*"}},
      {"clip.mkv", {"64", "36", "16:9", "*", "30,0", "*", "", "", "", "", "48", "*", "00:00:02", "", "", "", "*", "*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The file is read once: after the first column it may be gone.
    const std::string path = copy(c.file, c.file);
    ctx.Begin(path);
    std::vector<std::string> got = {ctx.Col(kMediaColumns[0])};
    ASSERT_EQ(::unlink(path.c_str()), 0);
    for (std::size_t i = 1; i < kMediaColumns.size(); ++i) got.push_back(ctx.Col(kMediaColumns[i]));
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (std::string(c.want[i]) != "*") { EXPECT_EQ(got[i], c.want[i]) << FileSelTypeToStr(kMediaColumns[i]); }
    }
    // Cross-check with the mediainfo program.
    const auto video = test::OracleLines("mediainfo", {"--Inform=Video;%Width%|%Height%|%FrameCount%|%BitRate%", MediaFixture(c.file)});
    const auto audio = test::OracleLines("mediainfo", {"--Inform=Audio;%SamplingRate%|%BitRate%", MediaFixture(c.file)});
    const auto general = test::OracleLines("mediainfo", {"--Inform=General;%Comment%|%Title%", MediaFixture(c.file)});
    if (general.empty()) LW_MISSING_TOOL("mediainfo", "mediainfo");
    EXPECT_EQ(got[9] + "|" + got[7], general[0]);
    if (!video.empty() && !video[0].empty()) {
      std::vector<std::string> f;
      std::string_view line = video[0];
      for (std::size_t bar; (bar = line.find('|')) != std::string_view::npos; line.remove_prefix(bar + 1))
        f.emplace_back(line.substr(0, bar));
      f.emplace_back(line);
      EXPECT_EQ(got[0], f[0]);
      EXPECT_EQ(got[1], f[1]);
      EXPECT_EQ(got[3], f[2]);
      if (!f[3].empty()) { EXPECT_EQ(got[5], std::to_string((std::stoll(f[3]) + 500) / 1000)); }
    }
    if (!audio.empty() && !audio[0].empty()) {
      const std::string& a = audio[0];
      const std::string rate = a.substr(0, a.find('|'));
      if (!rate.empty()) { EXPECT_EQ(got[10], std::to_string((std::stoll(rate) + 500) / 1000)); }
    }
  }
}

TEST_F(MediaColumnsTest, DamagedFilesEmptyOnlyTheirOwnRow) {
  const std::string jpeg = dir.ReadFile(MediaFixture("canon_makernote.jpg"));
  const std::string mp4 = dir.ReadFile(MediaFixture("clip.mp4"));
  struct Case {
    const char* name;
    std::string bytes;
    TFileSelType column;
    const char* good;      // a good file read next in the same context
    const char* goodValue;
  };
  std::string brokenPdf = test::Pdf({{"Title", "(x)"}}, {{"0 0 100 100", 0}});
  brokenPdf.resize(brokenPdf.size() / 3);
  const Case cases[] = {
      {"kaputt.jpg", jpeg.substr(0, 60), fstEXIFCamera, "canon_makernote.jpg", "Canon EOS 5D"},
      {"kaputt2.jpg", jpeg.substr(0, 60), fstImageWidth, "canon_makernote.jpg", "96"},
      {"leer.jpg", "", fstEXIFPhotoDate, "canon_makernote.jpg", "31.12.2019 23:59:58"},
      {"kaputt.mp4", "\0\0\0\x18" "ftypisom garbage follows"s + std::string(200, '\xff'), fstFilmWidth,
       "clip.mp4", "64"},
      {"halb.mp4", mp4.substr(0, 40), fstFilmWidth, "clip.mp4", "64"},
      {"text.mp3", "kein Ton, nur Text", fstMMArtist, "tagged.mp3", "Die Testband"},
      {"kaputt.docx", "PK\x03\x04 no archive", fstOfficeTitle, nullptr, nullptr},
      {"kaputt.pdf", brokenPdf, fstOfficePageCount, nullptr, nullptr},
      {"kaputt.dll", "MZ\x90\0"s, fstVerFileVersion, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.Begin(dir.WriteFile(c.name, c.bytes));
    std::string plain;
    EXPECT_EQ(ctx.Col(c.column, &plain), "");
    EXPECT_EQ(ctx.Col(fstFileNameExtReal), c.name);  // the rest of the row goes on
    if (c.good) {
      ctx.Begin(MediaFixture(c.good));
      EXPECT_EQ(ctx.Col(c.column), c.goodValue);
    }
  }
}

}  // namespace
}  // namespace lw
