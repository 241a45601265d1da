/*
 * Turns the text answers of the MediaInfo library into the numbers and texts of TLmMediaInfo. Fill
 * asks a caller-supplied query for each general, video and audio parameter and passes each answer
 * through one of the strict parsers here, so a text that is not entirely a well-formed number
 * leaves its field at 0. The integer parsers all rest on MediaTextToInt64. The decimal ones rest
 * on ParseDecimal, with RoundToInt32 keeping rounded values inside the 32-bit range.
 */
#include "columns/media/LmMediaInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "columns/media/MediaTypes.h"
#include "foundation/Utf8.h"
#include "platform/ReadOnlyFile.h"

namespace lw {
namespace {

// Milliseconds in one day. TDateTime counts days, so 61440 ms becomes 61440 / 86400000, about
// 0.000711.
constexpr double kMsPerDay = 86400000.0;

/// The text as a plain decimal number: optional sign, digits, optional "." and digits.
bool ParseDecimal(std::string_view text, double& value) {
  if (text.empty()) return false;
  std::size_t i = 0;
  if (text[0] == '-' || text[0] == '+') ++i;
  bool digits = false, dot = false;
  // The characters are checked before from_chars runs, because from_chars alone would accept forms
  // such as "1e5", "inf" or "nan". A lone "." or "-" fails below because it has no digit.
  for (std::size_t j = i; j < text.size(); ++j) {
    const char c = text[j];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  // from_chars takes a leading '-' but not a '+', so the '+' is dropped here: "+2.5" parses as
  // 2.5.
  std::string plain(text[0] == '+' ? text.substr(1) : text);
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // Rejects a value past double's range (ec is not errc()) and any text not read to its end.
  return ec == std::errc() && end == plain.data() + plain.size() && std::isfinite(value);
}

std::int32_t RoundToInt32(double value) {
  const double r = std::round(value);  // halves away from zero
  // The negated range test also catches NaN, which fails every comparison. An out-of-range value
  // gives 0 instead of an undefined cast, so 3e9 yields 0.
  if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())) {
    return 0;
  }
  return static_cast<std::int32_t>(r);
}

}  // namespace

// Assigning a default-built object resets every field to its in-class initialiser, without listing
// the fields here.
void TLmMediaInfo::Clear() { *this = TLmMediaInfo(); }

std::int64_t MediaTextToInt64(std::string_view text) {
  std::int64_t value = 0;
  if (text.empty()) return 0;
  const char* first = text.data();
  // from_chars does not accept '+', so it is skipped. A lone "+" then parses nothing and gives 0.
  if (*first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
  // Trailing text or overflow gives 0: "12px" and "99999999999999999999" both yield 0.
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::int32_t MediaTextToInt(std::string_view text) {
  const std::int64_t v = MediaTextToInt64(text);
  // A value that fits in 64 bits but not in 32 gives 0 instead of a wrapped number.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(v);
}

std::int32_t MediaTextFirstNumber(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && !(text[start] >= '0' && text[start] <= '9')) ++start;
  std::size_t end = start;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return MediaTextToInt(text.substr(start, end - start));
}

double MediaTextToDouble(std::string_view text) {
  double value = 0;
  return ParseDecimal(text, value) ? value : 0.0;
}

std::int32_t MediaTextToRoundedInt(std::string_view text) {
  double value = 0;
  return ParseDecimal(text, value) ? RoundToInt32(value) : 0;
}

TDateTime MediaTextMillisecondsToTime(std::string_view text) {
  double ms = 0;
  // A negative or unparsable duration gives 0. The milliseconds are rounded to whole ones first,
  // so "61440.6" counts as 61441 ms.
  if (!ParseDecimal(text, ms) || ms < 0) return 0;
  return std::round(ms) / kMsPerDay;
}

void TLmMediaInfo::Fill(const std::function<std::string(MediaStream, std::string_view)>& query) {
  Clear();
  using S = MediaStream;
  FArtist = query(S::General, "Performer");
  FTitle = query(S::General, "Title");
  FAlbum = query(S::General, "Album");
  FComment = query(S::General, "Comment");
  // Recorded_Date must be a bare year. A full date is not a whole integer and leaves FYear at 0.
  FYear = MediaTextToInt(query(S::General, "Recorded_Date"));
  FGenre = query(S::General, "Genre");
  // Track/Position may read "3/12". Only the first number, the track, is kept.
  FTrackNo = MediaTextFirstNumber(query(S::General, "Track/Position"));
  // Bit rates may carry a fraction, so they are rounded: "128000.5" gives 128001.
  FAudioBitRate = MediaTextToRoundedInt(query(S::Audio, "BitRate"));
  FAudioSampleRate = MediaTextToInt(query(S::Audio, "SamplingRate"));
  FAudioChannels = query(S::Audio, "Channel(s)");
  FAudioDuration = MediaTextMillisecondsToTime(query(S::Audio, "Duration"));
  FAudioCodecs = query(S::General, "Audio_Format_WithHint_List");
  FDuration = MediaTextMillisecondsToTime(query(S::General, "Duration"));
  FHeight = MediaTextToInt(query(S::Video, "Height"));
  FWidth = MediaTextToInt(query(S::Video, "Width"));
  FFPS = MediaTextToDouble(query(S::Video, "FrameRate"));
  FFrames = MediaTextToInt64(query(S::Video, "FrameCount"));
  FBytesPerSek = MediaTextToRoundedInt(query(S::Video, "BitRate"));
  FAspectRatioNice = query(S::Video, "DisplayAspectRatio/String");
  FAspectRatio = MediaTextToDouble(query(S::Video, "DisplayAspectRatio"));
  FVideoCodecs = query(S::General, "Video_Format_WithHint_List");
}

const std::string& TLmMediaInfo::GetSupportedFileTypes() { return MediaFileTypes(); }
const std::string& TLmMediaInfo::GetSupportedFileTypesAudio() { return MediaFileTypesAudio(); }
const std::string& TLmMediaInfo::GetSupportedFileTypesVideo() { return MediaFileTypesVideo(); }

}  // namespace lw
