// The exiftool output parser, the EXIF column texts built from it, and the text helpers of
// the media readers on arbitrary bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "columns/media/ExifReader.h"
#include "columns/media/LmMediaInfo.h"
#include "columns/media/MediaProps.h"
#include "columns/media/MediaText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  lw::TLmExifReader reader;
  reader.ApplyToolOutput(text);
  for (int n = static_cast<int>(lw::MediaColumn::ExifCamera); n <= static_cast<int>(lw::MediaColumn::ExifLensID); ++n) {
    const std::string value = lw::ExifColumnText(static_cast<lw::MediaColumn>(n), reader);
    // Everything shown comes out as valid UTF-8.
    if (lw::media::CleanText(value) != value) std::abort();
  }

  const std::size_t split = text.find('\0');
  const std::string_view make = text.substr(0, split);
  const std::string_view model = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
  (void)lw::ExifCameraName(make, model);
  (void)lw::ParseExifDateTime(text);

  const std::string clean = lw::media::CleanText(text);
  if (lw::media::CleanText(clean) != clean) std::abort();
  (void)lw::media::TruncateCodePoints(clean, size % 50);
  (void)lw::MediaTextToInt(text);
  (void)lw::MediaTextFirstNumber(text);
  (void)lw::MediaTextToRoundedInt(text);
  (void)lw::MediaTextMillisecondsToTime(text);
  return 0;
}
