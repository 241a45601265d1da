/*
 * Turns what the three readers found into column texts. ReaderOfColumn picks a column's reader by
 * its place in MediaColumn. ExifColumnText, MediaInfoColumnText and PictureColumnText then format
 * the values of a TLmExifReader, a TLmMediaInfo or an ImageSize. ExifToolTagsFor lists the
 * exiftool tags that the chosen columns need, and ParseExifDateTime turns an EXIF date text into a
 * TDateTime. Unknown columns give empty text. MediaInfo numbers of 0 show as empty, while picture
 * and EXIF sizes show "0".
 */
#include "columns/media/MediaProps.h"

#include <cmath>
#include <cstdio>

#include "columns/media/MediaText.h"
#include "foundation/TextTools.h"

namespace lw {

using namespace media;

namespace {

// Folds only ASCII letters, so the bytes of multibyte UTF-8 characters are compared as they are.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// UTF-8 continuation bytes have the form 10xxxxxx. Masking with 0xC0 keeps the top two bits for
// the test.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string Decimal(std::int64_t value) { return std::to_string(value); }

// A 0 stands for a value MediaInfo could not read, so it shows as an empty cell.
std::string DecimalOrEmpty(std::int64_t value) { return value == 0 ? std::string() : std::to_string(value); }

std::string TrimBoth(std::string_view text) { return std::string(TrimControls(text)); }

/// "HH:NN:SS" of the time of day of `value` (whole days dropped, so 25 hours show as 01).
std::string TimeOfDayText(TDateTime value) {
  // NaN, infinities and negative values show as zero time and never reach llround.
  if (!std::isfinite(value) || value < 0) return "00:00:00";
  constexpr std::int64_t kMsPerDay = 86400000;
  // The value is rounded to whole milliseconds, then whole days are dropped. For example, 1.5 days
  // plus 61440 ms gives 12:01:01, because the 61.44 seconds are truncated to 61.
  const auto ms = static_cast<std::int64_t>(std::llround(value * kMsPerDay)) % kMsPerDay;
  const std::int64_t seconds = ms / 1000;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

/// The video and audio codec lists as one: "AVC, AAC LC". The library separates several
/// streams of one kind with " / "; those become ", " as well.
std::string CodecText(const std::string& video, const std::string& audio) {
  std::string joined = video;
  // A '/' between the two lists lets the loop below join them with the same ", " as the library's
  // own separators.
  if (!video.empty() && !audio.empty()) joined += '/';
  joined += audio;
  std::string out;
  for (std::size_t i = 0; i < joined.size(); ++i) {
    // Spaces on both sides of each '/' are dropped before ", " goes in. Video "AVC / HEVC" with
    // audio "AAC" becomes "AVC, HEVC, AAC".
    if (joined[i] == '/') {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += ", ";
      while (i + 1 < joined.size() && joined[i + 1] == ' ') ++i;
    } else {
      out += joined[i];
    }
  }
  return out;
}

}  // namespace

MediaReaderKind ReaderOfColumn(MediaColumn column) {
  // This depends on the order of MediaColumn. Every value up to ImageHeight is a picture column,
  // the values after that up to ExifLensID are EXIF columns, and all later ones are MediaInfo
  // columns. Reordering the enum changes which reader a column gets.
  const int n = static_cast<int>(column);
  if (n <= static_cast<int>(MediaColumn::ImageHeight)) return MediaReaderKind::Picture;
  if (n <= static_cast<int>(MediaColumn::ExifLensID)) return MediaReaderKind::Exif;
  return MediaReaderKind::MediaInfo;
}

MediaReaderSettings MediaReaderSettings::Build(const FormatSettings& format) {
  MediaReaderSettings settings;
  settings.PictureExts = BuildPictureExts();
  settings.ExifTool = ExifToolSettings::FromPath();
  settings.Format = format;
  return settings;
}

std::string ExifCameraName(std::string_view make, std::string_view model) {
  if (model.empty()) return std::string(make);
  std::size_t i = 0;
  while (i < make.size() && i < model.size() && FoldAscii(make[i]) == FoldAscii(model[i])) ++i;
  // Never split a character: step back to the start of the one that differs.
  while (i > 0 && i < make.size() && IsContinuationByte(make[i])) --i;
  while (i > 0 && i < model.size() && IsContinuationByte(model[i])) --i;
  // Make "Canon" with model "Canon EOS 5D" shares all five make bytes, so only the model is
  // returned.
  if (i > 0 && i == make.size()) return std::string(model);  // the model names the make
  // Only whole words are dropped from the model: "NIKON D70" after "NIKON CORPORATION" loses
  // "NIKON ", while "SLT-A77" after "Sony" keeps its "S".
  while (i > 0 && model[i - 1] != ' ') --i;
  // When the names share no whole word, make and model are joined with a space. When the make is
  // empty, the model stands alone.
  if (i == 0) return make.empty() ? std::string(model) : std::string(make) + " " + std::string(model);
  // With "NIKON CORPORATION" and "NIKON D70", the shared prefix is 6 bytes and model[5] is a
  // space, so i stays 6 and the text is "NIKON CORPORATION D70".
  return std::string(make) + " " + std::string(model.substr(i));
}

std::string ExifColumnText(MediaColumn column, const TLmExifReader& exif) {
  switch (column) {
    case MediaColumn::ExifCamera:
      return ExifCameraName(exif.CameraMake(), exif.CameraModel());
    case MediaColumn::ExifWidth:
      return Decimal(exif.Width());
    case MediaColumn::ExifHeight:
      return Decimal(exif.Height());
    case MediaColumn::ExifExposureTime: {
      std::string value = exif.GetExifValue("ExposureTime");
      if (value.empty()) value = exif.GetExifValue("ShutterSpeedValue");
      const std::string_view suffix = " sec";
      // " sec" is appended only once, so "1/250" becomes "1/250 sec" and a value already ending in
      // " sec" is left alone.
      if (!value.empty() && !(value.size() >= suffix.size() &&
                              value.compare(value.size() - suffix.size(), suffix.size(), suffix) == 0)) {
        value += suffix;
      }
      return value;
    }
    case MediaColumn::ExifFocalLength:
      return exif.GetExifValue("FocalLength");
    case MediaColumn::ExifFNumber: {
      std::string value = TrimBoth(exif.GetExifValue("FNumber"));
      // A trimmed "2.8" becomes "F2.8". A value already starting with 'F' is kept as it is.
      if (!value.empty() && value.front() != 'F') value.insert(0, "F");
      return value;
    }
    case MediaColumn::ExifISO: {
      std::string value = exif.GetExifValue("ISOSpeedRatings");
      return value.empty() ? exif.GetExifValue("ISO") : value;
    }
    case MediaColumn::ExifFlash:
      // Bit 0 of the EXIF Flash value tells whether the flash fired. The texts are German for yes
      // and no.
      return (exif.FlashValue() & 1) != 0 ? "Ja" : "Nein";
    case MediaColumn::ExifLensID: {
      std::string value = exif.GetExifValue("LensID");
      // A LensID that trims to empty falls back to Lens. A LensID that is kept is returned
      // untrimmed.
      return TrimBoth(value).empty() ? exif.GetExifValue("Lens") : value;
    }
    default:
      return {};
  }
}

std::vector<std::string> ExifToolTagsFor(const std::vector<int>& columns) {
  // Per column (27 photo date, 28 camera ... 36 lens) the tags its text comes from.
  static const std::vector<std::vector<const char*>> kTags = {
      {"DateTimeOriginal"},
      {"Model"},
      {},  // width and height: always asked for
      {},
      {"ExposureTime", "ShutterSpeedValue"},
      {"FocalLength"},
      {"FNumber"},
      {"ISOSpeedRatings", "ISO"},
      {"FlashActivity", "Flash"},
      {"LensID", "Lens"}};
  // Column numbers 27 to 36 map to kTags rows 0 to 9. Any other number is ignored.
  constexpr int kFirst = 27;
  std::vector<bool> chosen(kTags.size(), false);
  bool any = false;
  for (const int column : columns) {
    if (column < kFirst || column >= kFirst + static_cast<int>(kTags.size())) continue;
    chosen[static_cast<std::size_t>(column - kFirst)] = true;
    any = true;
  }
  // When no photo column is chosen, no tags are returned at all, not even the sizes.
  if (!any) return {};
  // Width and height lead every non-empty list, and the other tags follow in row order. For
  // example, columns {28, 36} give ImageWidth, ImageHeight, Model, LensID, Lens.
  std::vector<std::string> tags = {"ImageWidth", "ImageHeight"};
  for (std::size_t i = 0; i < kTags.size(); ++i)
    if (chosen[i])
      for (const char* tag : kTags[i]) tags.emplace_back(tag);
  return tags;
}

std::string MediaInfoColumnText(MediaColumn column, const TLmMediaInfo& info,
                                const FormatSettings& format) {
  switch (column) {
    case MediaColumn::FilmWidth:
      return DecimalOrEmpty(info.FWidth);
    case MediaColumn::FilmHeight:
      return DecimalOrEmpty(info.FHeight);
    case MediaColumn::FilmAspectRatio:
      return info.FAspectRatioNice;
    case MediaColumn::FilmFrames:
      return DecimalOrEmpty(info.FFrames);
    case MediaColumn::FilmFPS:
      // A frame rate of 0 means it was not read and shows as empty. Other rates get one decimal
      // place with the format's decimal separator.
      return info.FFPS == 0 ? std::string() : FormatFixed(info.FFPS, 1, format.DecimalSeparator);
    case MediaColumn::FilmBitRate:
      // Bits per second are shown in thousands through DivideRounded. A result of 0 shows as
      // empty.
      return DecimalOrEmpty(DivideRounded(info.FBytesPerSek, 1000));
    case MediaColumn::MMArtist:
      return info.FArtist;
    case MediaColumn::MmTitle:
      return info.FTitle;
    case MediaColumn::MmAlbum:
      return info.FAlbum;
    case MediaColumn::MmComment:
      return info.FComment;
    case MediaColumn::MmSampleRate:
      return DecimalOrEmpty(DivideRounded(info.FAudioSampleRate, 1000));
    case MediaColumn::MmChannels:
      return info.FAudioChannels;
    case MediaColumn::MmDuration:
      // Unlike the numeric columns, the duration always shows, as "00:00:00" when it is 0.
      return TimeOfDayText(info.FDuration);
    case MediaColumn::MmYear:
      return DecimalOrEmpty(info.FYear);
    case MediaColumn::MmGenre:
      return info.FGenre;
    case MediaColumn::MmTrack:
      return DecimalOrEmpty(info.FTrackNo);
    case MediaColumn::MmCodec:
      return CodecText(info.FVideoCodecs, info.FAudioCodecs);
    case MediaColumn::AudioBitRate:
      return DecimalOrEmpty(DivideRounded(info.FAudioBitRate, 1000));
    default:
      return {};
  }
}

std::string PictureColumnText(MediaColumn column, const ImageSize& size) {
  // Picture sizes show 0 as "0", unlike the MediaInfo columns.
  if (column == MediaColumn::ImageWidth) return Decimal(size.Width);
  if (column == MediaColumn::ImageHeight) return Decimal(size.Height);
  return {};
}

std::optional<TDateTime> ParseExifDateTime(std::string_view text) {
  // "YYYY:MM:DD HH:NN:SS"; the seconds may be missing.
  auto digits = [&text](std::size_t pos, std::size_t count, int& value) {
    // Each field must lie entirely inside the text and hold only digits, so a one-digit month
    // fails.
    if (pos + count > text.size()) return false;
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      value = value * 10 + (text[i] - '0');
    }
    return true;
  };
  auto sep = [&text](std::size_t pos, char a, char b) {
    return pos < text.size() && (text[pos] == a || text[pos] == b);
  };
  // second starts at 0 for texts that stop after the minutes. The other fields are set by digits
  // before any use, since the chain below stops at the first failure.
  int year, month, day, hour, minute, second = 0;
  if (!digits(0, 4, year) || !sep(4, ':', '-') || !digits(5, 2, month) || !sep(7, ':', '-') ||
      !digits(8, 2, day) || !sep(10, ' ', 'T') || !digits(11, 2, hour) || !sep(13, ':', ':') ||
      !digits(14, 2, minute)) {
    return std::nullopt;
  }
  // Any text past the minutes must begin with ":SS", where 16 is the length up to the minutes.
  // Text after the seconds is ignored.
  if (text.size() > 16 && (!sep(16, ':', ':') || !digits(17, 2, second))) return std::nullopt;
  const auto date = TryEncodeDate(year, month, day);
  // An hour of 24 or more gives no time. Checking the other ranges is left to TryEncodeDate and
  // TryEncodeTime.
  const auto time = hour < 24 ? TryEncodeTime(hour, minute, second) : std::nullopt;
  if (!date || !time) return std::nullopt;
  return *date + *time;
}

}  // namespace lw
