#pragma once
// The picture, photo and media readers as the column value function uses them: one
// MediaProps per reported file, with a lazy load per reader (each opens the file at most once,
// later calls answer from the first result) and the display text of every column these
// readers fill.
//
// Typical use in the value function, per file:
//   MediaProps props(fullName, ext, settings);          // settings built once per search
//   if (props.LoadExif()) value = props.ColumnText(MediaColumn::ExifCamera);

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "columns/media/ExifReader.h"
#include "columns/media/LmMediaInfo.h"
#include "columns/media/MediaTypes.h"
#include "foundation/DateTime.h"
#include "foundation/FormatSettings.h"
#include "platform/ImageProbe.h"

namespace lw {

/// The columns the media readers fill, numbered as the column catalogue numbers them, so
/// `static_cast<MediaColumn>(ordinal)` maps a catalogue value here.
enum class MediaColumn : int {
  ImageWidth = 25,
  ImageHeight = 26,
  ExifCamera = 28,
  ExifWidth = 29,
  ExifHeight = 30,
  ExifExposureTime = 31,
  ExifFocalLength = 32,
  ExifFNumber = 33,
  ExifISO = 34,
  ExifFlash = 35,
  ExifLensID = 36,
  FilmWidth = 37,
  FilmHeight = 38,
  FilmAspectRatio = 39,
  FilmFrames = 40,
  FilmFPS = 41,
  FilmBitRate = 42,
  MMArtist = 43,
  MmTitle = 44,
  MmAlbum = 45,
  MmComment = 46,
  MmSampleRate = 47,
  MmChannels = 48,
  MmDuration = 49,
  MmYear = 50,
  MmGenre = 51,
  MmTrack = 52,
  MmCodec = 53,
  AudioBitRate = 54,
};

/// Which reader fills a column.
enum class MediaReaderKind { Picture, Exif, MediaInfo };
MediaReaderKind ReaderOfColumn(MediaColumn column);

/// What the readers need from the run; build it once per search (it asks the image library
/// for its formats and looks for exiftool), then share it read-only.
struct MediaReaderSettings {
  /// `PictureExts`: "*.ext" patterns of the pictures whose size is read.
  std::string PictureExts;
  ExifToolSettings ExifTool;
  /// Decimal separator of the formatted numbers.
  FormatSettings Format = FormatSettings::German();

  /// The picture list from the image library and exiftool from $PATH.
  static MediaReaderSettings Build(const FormatSettings& format);
};

/// The media readers of one reported file.
class MediaProps {
 public:
  /// `fileExt` is the name's extension with its dot (empty when none); the settings must
  /// outlive this object.
  MediaProps(std::string fullFileName, std::string fileExt, const MediaReaderSettings& settings);
  ~MediaProps();
  MediaProps(const MediaProps&) = delete;
  MediaProps& operator=(const MediaProps&) = delete;

  /// The extension is one the reader is tried on (no file access).
  bool IsPictureFile() const;
  bool IsExifFile() const;
  bool IsMediaFile() const;

  /// Reads the picture's pixel size; true when it could be read. Runs once per file.
  bool LoadPicture();
  /// Reads the camera data; true only when the file holds some. Runs once per file.
  bool LoadExif();
  /// Reads the media facts; true when the library recognised the file. Runs once per file.
  bool LoadMediaInfo();

  /// The display text of `column` from its reader's result; empty when that reader has not
  /// loaded (call its Load first).
  std::string ColumnText(MediaColumn column) const;

  /// The photo's date and time ("YYYY:MM:DD HH:NN:SS" read from the camera data) as a local
  /// date-time; nothing when the EXIF data did not load or holds no valid date.
  std::optional<TDateTime> ExifPhotoDate() const;
  /// The raw date-time text of the camera data (empty when none).
  std::string ExifDateTimeText() const;

  /// The readers' results, null until loaded.
  const TLmExifReader* Exif() const { return FExifLoaded ? FExif.get() : nullptr; }
  const TLmMediaInfo* MediaInfo() const { return FMediaLoaded ? FMedia.get() : nullptr; }
  std::optional<ImageSize> Picture() const { return FPicture; }

 private:
  std::string FFileName;
  std::string FFileExt;
  const MediaReaderSettings& FSettings;
  std::optional<bool> FPictureTried, FExifTried, FMediaTried;
  std::optional<ImageSize> FPicture;
  std::unique_ptr<TLmExifReader> FExif;
  std::unique_ptr<TLmMediaInfo> FMedia;
  bool FExifLoaded = false;
  bool FMediaLoaded = false;
};

// Column texts from reader results (used by MediaProps, exposed for their tests).

/// The camera column: make and model without the make repeated ("Canon" + "Canon EOS 5D"
/// gives "Canon EOS 5D", "NIKON CORPORATION" + "NIKON D70" gives "NIKON CORPORATION D70",
/// "Apple" + "iPhone 12" gives "Apple iPhone 12").
std::string ExifCameraName(std::string_view make, std::string_view model);
std::string ExifColumnText(MediaColumn column, const TLmExifReader& exif);
/// The tags the external tool must report for the EXIF columns numbered in `columns` (the
/// photo date 27, and 28 to 36), in a fixed order without repeats: what ExifColumnText and
/// the reader's fields are made from. Picture width and height are always among them, so a
/// photo is still told from a file without camera data. Empty when none of the columns is
/// an EXIF column.
std::vector<std::string> ExifToolTagsFor(const std::vector<int>& columns);
std::string MediaInfoColumnText(MediaColumn column, const TLmMediaInfo& info,
                                const FormatSettings& format);
std::string PictureColumnText(MediaColumn column, const ImageSize& size);
/// "YYYY:MM:DD HH:NN:SS" (seconds may be missing) as a TDateTime; nothing when invalid.
std::optional<TDateTime> ParseExifDateTime(std::string_view text);

}  // namespace lw
