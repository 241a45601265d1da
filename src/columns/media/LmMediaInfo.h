#pragma once
// Audio and video properties of one file through the MediaInfo library: the general, first
// video and first audio stream's values that the film and music columns show.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/DateTime.h"

namespace lw {

/// The stream a MediaInfo value is asked of.
enum class MediaStream { General, Video, Audio };

/// One file's media facts. Numbers that could not be read are 0, texts empty.
class TLmMediaInfo {
 public:
  TDateTime FDuration = 0;       ///< general duration as a time of day
  std::int32_t FBytesPerSek = 0; ///< video bit rate, bits per second
  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  double FAspectRatio = 0;       ///< display aspect ratio as a number (1.778)
  std::string FAspectRatioNice;  ///< the same as text ("16:9")
  std::int64_t FFrames = 0;
  double FFPS = 0;
  std::int32_t FYear = 0;
  std::string FGenre;
  std::string FComment;
  std::string FTitle;
  std::string FArtist;
  std::string FAlbum;
  TDateTime FAudioDuration = 0;
  std::int32_t FAudioBitRate = 0;     ///< bits per second
  std::int32_t FAudioSampleRate = 0;  ///< Hz
  std::string FAudioChannels;
  std::int32_t FTrackNo = 0;
  std::string FAudioCodecs;
  std::string FVideoCodecs;

  /// Sets every number to 0 and every text to empty.
  void Clear();

  /// Reads the file's media facts. False (fields cleared) when the file cannot be opened, is
  /// no regular file, or holds nothing the library recognises; true otherwise, even when the
  /// file has no audio or video stream. Never throws.
  bool LoadFromFile(const std::string& fileName);

  /// Fills the fields from the library's text answers (`query` answers one parameter of one
  /// stream, empty when unknown): the conversions of LoadFromFile, apart from the library.
  void Fill(const std::function<std::string(MediaStream, std::string_view)>& query);

  static const std::string& GetSupportedFileTypes();
  static const std::string& GetSupportedFileTypesAudio();
  static const std::string& GetSupportedFileTypesVideo();
};

// Conversions of the library's texts (exposed for their tests).

/// The whole text as a 32-bit integer, else 0 ("2004" gives 2004, "2004-05-06" gives 0).
std::int32_t MediaTextToInt(std::string_view text);
/// The whole text as a 64-bit integer, else 0.
std::int64_t MediaTextToInt64(std::string_view text);
/// The first run of digits as an integer, else 0 ("3/12" gives 3).
std::int32_t MediaTextFirstNumber(std::string_view text);
/// A decimal number with "." as decimal point ("25.000"), else 0.
double MediaTextToDouble(std::string_view text);
/// A decimal number rounded half away from zero to a 32-bit integer, else 0.
std::int32_t MediaTextToRoundedInt(std::string_view text);
/// Milliseconds (whole or with a fraction, "61440" or "61440.000") as a TDateTime, else 0.
TDateTime MediaTextMillisecondsToTime(std::string_view text);

}  // namespace lw
