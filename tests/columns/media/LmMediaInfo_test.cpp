/*
 * Tests the media-info record from three sides: the text-to-number helpers that read the library's
 * answers, the column texts that MediaInfoColumnText makes from a record filled by hand through
 * Fill, and records loaded with LoadFromFile from fixture files. Filled feeds Fill from a table,
 * so the column tests run without any media file. Loaded records are also checked against the
 * mediainfo program where it is installed, and against cut, damaged and unreadable inputs that
 * must fail quickly without leaving values behind.
 */
#include "columns/media/LmMediaInfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <map>

#include "columns/media/MediaProps.h"
#include "columns/media/MediaTestSupport.h"
#include "support/Tools.h"

namespace lw {
namespace {

using test::MediaFixture;

// MediaTextToInt takes only a whole plain number that fits 32 bits, and answers 0 for everything
// else, such as dates, empty text, leading words or overflow; MediaTextToInt64 covers the wider
// range. MediaTextFirstNumber takes the first run of digits, so "3/12" gives 3 and "Track 07 of
// 12" gives 7.
TEST(MediaText, ConversionsOfTheLibraryTexts) {
  EXPECT_EQ(MediaTextToInt("2004"), 2004);
  EXPECT_EQ(MediaTextToInt("2004-05-06"), 0);
  EXPECT_EQ(MediaTextToInt(""), 0);
  EXPECT_EQ(MediaTextToInt("UTC 2004"), 0);
  EXPECT_EQ(MediaTextToInt("99999999999"), 0);  // beyond 32 bits
  EXPECT_EQ(MediaTextToInt64("99999999999"), 99999999999);
  EXPECT_EQ(MediaTextFirstNumber("3/12"), 3);
  EXPECT_EQ(MediaTextFirstNumber("Track 07 of 12"), 7);
  EXPECT_EQ(MediaTextFirstNumber("none"), 0);
  // A decimal point is required: a comma or exponent form gives 0.0 rather than a partly read
  // value.
  EXPECT_EQ(MediaTextToDouble("25.000"), 25.0);
  EXPECT_EQ(MediaTextToDouble("1.778"), 1.778);
  EXPECT_EQ(MediaTextToDouble("25,000"), 0.0);
  EXPECT_EQ(MediaTextToDouble("1e5"), 0.0);
  EXPECT_EQ(MediaTextToRoundedInt("128000"), 128000);
  // Rounding goes half away from zero: 1411.5 becomes 1412 and -2.5 becomes -3, and a value past
  // 32 bits such as 3000000000 gives 0.
  EXPECT_EQ(MediaTextToRoundedInt("1411.5"), 1412);
  EXPECT_EQ(MediaTextToRoundedInt("-2.5"), -3);
  EXPECT_EQ(MediaTextToRoundedInt("3000000000"), 0);
  EXPECT_EQ(MediaTextToRoundedInt("Variable"), 0);
  // Milliseconds become a fraction of a day: 3723000 ms is 3723 s, so 3723/86400; "1 min 2 s" is
  // not a plain number and gives 0.
  EXPECT_DOUBLE_EQ(MediaTextMillisecondsToTime("3723000"), 3723.0 / 86400.0);
  EXPECT_DOUBLE_EQ(MediaTextMillisecondsToTime("1044.000"), 1.044 / 86400.0);
  EXPECT_EQ(MediaTextMillisecondsToTime("1 min 2 s"), 0.0);
}

/// A media-info record filled from a table of library answers.
TLmMediaInfo Filled(const std::map<std::pair<MediaStream, std::string>, std::string>& answers) {
  // Fill asks the callback for each stream and parameter it wants; parameters missing from the
  // table answer an empty string, just as for a field the library does not know.
  TLmMediaInfo info;
  info.Fill([&answers](MediaStream stream, std::string_view parameter) {
    const auto it = answers.find({stream, std::string(parameter)});
    return it == answers.end() ? std::string() : it->second;
  });
  return info;
}

TEST(MediaColumns, TextsFromTheRecord) {
  using S = MediaStream;
  const TLmMediaInfo info = Filled({
      {{S::General, "Performer"}, "Künstler"},
      {{S::General, "Recorded_Date"}, "2010"},
      {{S::General, "Track/Position"}, "3/12"},
      {{S::General, "Duration"}, "3723456"},
      {{S::General, "Video_Format_WithHint_List"}, "AVC"},
      {{S::General, "Audio_Format_WithHint_List"}, "AAC LC / AC-3"},
      {{S::Video, "Width"}, "1920"},
      {{S::Video, "Height"}, "1080"},
      {{S::Video, "FrameRate"}, "25.000"},
      {{S::Video, "FrameCount"}, "93086"},
      {{S::Video, "BitRate"}, "4500500"},
      {{S::Video, "DisplayAspectRatio/String"}, "16:9"},
      {{S::Audio, "SamplingRate"}, "44100"},
      {{S::Audio, "BitRate"}, "127500"},
      {{S::Audio, "Channel(s)"}, "6"},
  });
  // German settings make the decimal separator a comma, as in "25,0".
  const FormatSettings german = FormatSettings::German();
  struct Case {
    MediaColumn column;
    const char* expected;
  };
  // Worked values: a video BitRate of 4500500 is 4500.5 kbit/s, shown rounded as 4501, and the
  // audio 127500 as 128; 44100 Hz is shown as 44; Duration 3723456 ms is 1 h 2 min 3.456 s, shown
  // as 01:02:03; Track/Position "3/12" shows 3; the codec column joins the video list and the
  // audio list, with " / " turned into ", ".
  const Case cases[] = {
      {MediaColumn::FilmWidth, "1920"},         {MediaColumn::FilmHeight, "1080"},
      {MediaColumn::FilmAspectRatio, "16:9"},   {MediaColumn::FilmFrames, "93086"},
      {MediaColumn::FilmFPS, "25,0"},           {MediaColumn::FilmBitRate, "4501"},
      {MediaColumn::MMArtist, "Künstler"},      {MediaColumn::MmTitle, ""},
      {MediaColumn::MmSampleRate, "44"},        {MediaColumn::MmChannels, "6"},
      {MediaColumn::MmDuration, "01:02:03"},    {MediaColumn::MmYear, "2010"},
      {MediaColumn::MmTrack, "3"},              {MediaColumn::MmCodec, "AVC, AAC LC, AC-3"},
      {MediaColumn::AudioBitRate, "128"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MediaInfoColumnText(c.column, info, german), c.expected) << static_cast<int>(c.column);
  }
}

TEST(MediaColumns, EmptyWhereTheNumberIsZeroAndEdgeValues) {
  using S = MediaStream;
  const FormatSettings german = FormatSettings::German();
  // With no answers, each numeric column is empty rather than "0", while the duration still shows
  // as a time of zero.
  const TLmMediaInfo empty = Filled({});
  for (MediaColumn c : {MediaColumn::FilmWidth, MediaColumn::FilmHeight, MediaColumn::FilmFrames,
                        MediaColumn::FilmFPS, MediaColumn::FilmBitRate, MediaColumn::MmSampleRate,
                        MediaColumn::MmYear, MediaColumn::MmTrack, MediaColumn::AudioBitRate,
                        MediaColumn::MmCodec}) {
    EXPECT_EQ(MediaInfoColumnText(c, empty, german), "") << static_cast<int>(c);
  }
  EXPECT_EQ(MediaInfoColumnText(MediaColumn::MmDuration, empty, german), "00:00:00");

  // Durations past a day wrap like a time of day; the year must be a plain number.
  const TLmMediaInfo longOne = Filled({{{S::General, "Duration"}, "90061999"},
                                       {{S::General, "Recorded_Date"}, "2010-05-03"},
                                       {{S::Video, "FrameRate"}, "29.970"},
                                       {{S::General, "Audio_Format_WithHint_List"}, "MPEG Audio"}});
  // 90061999 ms is 25 h 1 min 1.999 s; the day wraps and the seconds are cut, not rounded, giving
  // 01:01:01.
  EXPECT_EQ(MediaInfoColumnText(MediaColumn::MmDuration, longOne, german), "01:01:01");
  // A Recorded_Date with month and day is not a plain number, so the year column stays empty.
  EXPECT_EQ(MediaInfoColumnText(MediaColumn::MmYear, longOne, german), "");
  // 29.970 frames per second, shown with one decimal, becomes "30,0".
  EXPECT_EQ(MediaInfoColumnText(MediaColumn::FilmFPS, longOne, german), "30,0");
  EXPECT_EQ(MediaInfoColumnText(MediaColumn::MmCodec, longOne, german), "MPEG Audio");
}

TEST(TLmMediaInfo, ReadsTaggedAudioAndShortVideos) {
  struct Case {
    const char* file;
    std::map<MediaColumn, std::string> expected;  // unlisted media columns are empty
  };
  using C = MediaColumn;
  // "*" marks a value that depends on the encoder of the fixture: the column must only be
  // non-empty.
  const Case cases[] = {
      {"tagged.mp3",
       {{C::MMArtist, "Die Testband"}, {C::MmTitle, "Kleine Nachtmusik"}, {C::MmAlbum, "Probealbum"},
        {C::MmYear, "2004"}, {C::MmGenre, "Jazz"}, {C::MmTrack, "3"},
        {C::MmSampleRate, "44"}, {C::AudioBitRate, "128"}, {C::MmChannels, "2"},
        {C::MmDuration, "00:00:01"}, {C::MmCodec, "MPEG Audio"}}},
      {"tagged.flac",
       {{C::MMArtist, "Quartett Süd"}, {C::MmTitle, "Übung"}, {C::MmAlbum, "Étude"}, {C::MmYear, "1999"},
        {C::MmGenre, "Klassik"}, {C::MmTrack, "7"}, {C::MmSampleRate, "48"}, {C::MmChannels, "1"},
        {C::MmDuration, "00:00:01"}, {C::MmCodec, "FLAC"}, {C::AudioBitRate, "*"}}},
      {"clip.mp4",
       {{C::FilmWidth, "64"}, {C::FilmHeight, "48"}, {C::FilmAspectRatio, "4:3"}, {C::FilmFrames, "25"},
        {C::FilmFPS, "25,0"}, {C::FilmBitRate, "*"}, {C::MmTitle, "Clip"}, {C::MmComment, "Für Tests"}, {C::MmSampleRate, "44"},
        {C::MmChannels, "1"}, {C::MmDuration, "00:00:01"}, {C::MmCodec, "AVC, AAC LC"},
        {C::AudioBitRate, "*"}}},
      {"clip.mkv",
       {{C::FilmWidth, "64"}, {C::FilmHeight, "36"}, {C::FilmAspectRatio, "16:9"}, {C::FilmFrames, "60"},
        {C::FilmFPS, "30,0"}, {C::MmSampleRate, "48"}, {C::MmChannels, "1"}, {C::MmDuration, "00:00:02"},
        {C::MmCodec, "MPEG-4 Visual, Opus"}}},
  };
  const FormatSettings german = FormatSettings::German();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TLmMediaInfo info;
    ASSERT_TRUE(info.LoadFromFile(MediaFixture(c.file)));
    // Walks every media-info column by its number, from FilmWidth to AudioBitRate, so the
    // enumerators between them must be contiguous; a column absent from the table must come out
    // empty.
    for (int n = static_cast<int>(C::FilmWidth); n <= static_cast<int>(C::AudioBitRate); ++n) {
      const auto column = static_cast<C>(n);
      const auto it = c.expected.find(column);
      const std::string text = MediaInfoColumnText(column, info, german);
      if (it == c.expected.end()) {
        EXPECT_EQ(text, "") << "column " << n;
      } else if (it->second == "*") {
        EXPECT_NE(text, "") << "column " << n;  // encoder-dependent, but present
      } else {
        EXPECT_EQ(text, it->second) << "column " << n;
      }
    }
  }
}

TEST(TLmMediaInfo, AgreesWithTheMediainfoProgram) {
  for (const char* file : {"tagged.mp3", "clip.mp4", "clip.mkv"}) {
    SCOPED_TRACE(file);
    // Each oracle call prints one line per stream, with the fields split by "|".
    const auto general = test::OracleLines(
        "mediainfo", {"--Inform=General;%Duration%|%Performer%|%Track/Position%\\n", MediaFixture(file)});
    const auto video = test::OracleLines(
        "mediainfo", {"--Inform=Video;%FrameCount%|%BitRate%|%DisplayAspectRatio%\\n", MediaFixture(file)});
    const auto audio = test::OracleLines(
        "mediainfo", {"--Inform=Audio;%BitRate%|%SamplingRate%\\n", MediaFixture(file)});
    // Without a general line the mediainfo program is taken as missing and reported as such.
    if (general.empty()) LW_MISSING_TOOL("mediainfo", "mediainfo");
    TLmMediaInfo info;
    ASSERT_TRUE(info.LoadFromFile(MediaFixture(file)));
    // FDuration is in days, so multiplying by 86400000 and rounding gives whole milliseconds, the
    // unit mediainfo prints for Duration.
    const std::string ms = std::to_string(std::llround(info.FDuration * 86400000.0));
    // A track number of 0 stands for no track, which mediainfo prints as an empty field.
    EXPECT_EQ(general[0], ms + "|" + info.FArtist + "|" + (info.FTrackNo ? std::to_string(info.FTrackNo) : ""));
    if (!video.empty() && !video[0].empty()) {
      EXPECT_EQ(video[0].substr(0, video[0].find('|')), std::to_string(info.FFrames));
      // std::to_string prints six decimals, so only the first four characters are compared, for
      // example "1.77" from 1.777778.
      EXPECT_EQ(video[0].substr(video[0].rfind('|') + 1).substr(0, 4),
                std::to_string(info.FAspectRatio).substr(0, 4));
    }
    if (!audio.empty() && !audio[0].empty()) {
      // The sample rate is the field after the first "|", the bit rate before it being left
      // unchecked.
      EXPECT_EQ(audio[0].substr(audio[0].find('|') + 1), std::to_string(info.FAudioSampleRate));
    }
  }
}

TEST(TLmMediaInfo, DamagedOrForeignFilesNeverCrashOrHang) {
  test::TestDir dir;
  std::vector<std::string> names;
  // For each fixture, five cut copies (1, 16 and 300 bytes, a third, and all but the last 10
  // bytes) and one copy with every 97th byte set to 0xFF are written.
  for (const char* file : {"tagged.mp3", "clip.mp4", "clip.mkv", "tagged.flac", "tagged.ogg"}) {
    const std::string data = dir.ReadFile(MediaFixture(file));
    for (std::size_t length : {std::size_t{1}, std::size_t{16}, std::size_t{300}, data.size() / 3,
                               data.size() - 10}) {
      names.push_back(dir.WriteFile("cut" + std::to_string(names.size()) + "-" + file, data.substr(0, length)));
    }
    // Damage the middle: length fields and boxes pointing anywhere.
    std::string damaged = data;
    for (std::size_t i = 0; i < damaged.size(); i += 97) damaged[i] = static_cast<char>(0xFF);
    names.push_back(dir.WriteFile("damaged-" + std::string(file), damaged));
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TLmMediaInfo info;
    // The result of the load is not checked; the test only asks that the reading returns and
    // leaves a width that is not negative.
    info.LoadFromFile(name);  // any answer, but values only from what could be read
    EXPECT_GE(info.FWidth, 0);
  }

  // Opening a FIFO for reading blocks until some writer opens it, so this case together with the
  // 10 second limit below checks that the load does not wait on it.
  const std::string fifo = dir / "pipe.mp3";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string jpeg = dir.ReadFile(MediaFixture("plain.jpg"));
  struct Case {
    const char* what;
    std::string name;
  };
  // Each of these must be refused: a missing path, an empty file, plain text, a folder and the
  // pipe.
  const Case refused[] = {
      {"missing", dir / "missing.mp3"},
      {"empty", dir.WriteFile("empty.mp3", "")},
      {"text", dir.WriteFile("notes.mp3", std::string(4000, 'x'))},
      {"folder", dir.MakeDir("album.mp3")},
      {"pipe", fifo},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    TLmMediaInfo info;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(info.LoadFromFile(c.name));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // A refused load must leave the fields at their empty defaults.
    EXPECT_EQ(info.FArtist, "");
    EXPECT_EQ(info.FDuration, 0.0);
  }
}

TEST(TLmMediaInfo, LyingExtensionAndOddNames) {
  test::TestDir dir;
  // An MP3 named .mp (the extension test lets ".mp" through) and an MP3 with a name that is
  // no valid UTF-8: both read from their contents.
  for (const std::string& name : {std::string("song.mp"), std::string("lied-\xFC\xE4.avi")}) {
    SCOPED_TRACE(name);
    TLmMediaInfo info;
    ASSERT_TRUE(info.LoadFromFile(dir.WriteFile(name, dir.ReadFile(MediaFixture("tagged.mp3")))));
    EXPECT_EQ(info.FArtist, "Die Testband");
    // An audio-only file leaves the video width at 0.
    EXPECT_EQ(info.FWidth, 0);
  }
}

}  // namespace
}  // namespace lw
