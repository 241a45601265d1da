#pragma once
// The property readers as the column context plugs them in: one IColumnReader per reader
// kind, each reading the file once in Load and answering every one of its columns from what
// it kept, formatted as the listing shows it.
//
//   document properties   office and PDF files       "Office" columns
//   version resource      .exe .dll .ocx .vdx        "VerInfo" columns
//   picture               PictureExts                picture width and height
//   EXIF data             the photo list             "Bilder EXIF" columns
//   media information     the audio and video list   "Video" and "Audio" columns

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "columns/ColumnReader.h"
#include "columns/media/MediaProps.h"
#include "foundation/DateTime.h"
#include "foundation/FormatSettings.h"

namespace lw {

class ReaderWorkers;

// The readers of outside formats hand their files to `workers` (see ReaderWorkers) when it is
// given, and read in the program through their family's module (see ReaderModules) when it
// is null or cannot run a job. A module that cannot be loaded costs the family's columns and
// one warning per reader, to `onWarning` (standard error when unset).
using ReaderWarningSink = std::function<void(const std::string& line)>;

/// Document properties of office documents (legacy, zipped XML, OpenDocument) and PDF files.
std::unique_ptr<IColumnReader> MakeDocumentColumnReader(std::shared_ptr<ReaderWorkers> workers = nullptr,
                                                        ReaderWarningSink onWarning = {});
/// The version resource of program files.
std::unique_ptr<IColumnReader> MakeVersionColumnReader();
/// The pixel size of pictures whose extension is in `media->PictureExts`.
std::unique_ptr<IColumnReader> MakePictureColumnReader(
    std::shared_ptr<const MediaReaderSettings> media, std::shared_ptr<ReaderWorkers> workers = nullptr,
    ReaderWarningSink onWarning = {});
/// Camera data of photos (exiv2 for JPEG and TIFF, the external tool for the rest).
std::unique_ptr<IColumnReader> MakeExifColumnReader(
    std::shared_ptr<const MediaReaderSettings> media, std::shared_ptr<ReaderWorkers> workers = nullptr,
    ReaderWarningSink onWarning = {});
/// Audio and video facts through the MediaInfo library.
std::unique_ptr<IColumnReader> MakeMediaColumnReader(std::shared_ptr<ReaderWorkers> workers = nullptr,
                                                     ReaderWarningSink onWarning = {});

// Text forms of the document columns (exposed for their tests).

/// A multi-line text as one line: the lines (split at CR LF, LF or CR; a final line break
/// adds no empty line) joined with ", ". A line that already ends with ", " is followed
/// directly by the next one, a line ending in "," by one blank. Blank lines give empty parts:
/// "a\n\nb" gives "a, , b".
std::string JoinLines(std::string_view text);

/// An editing time in seconds as hours, the time separator and two-digit minutes, rounded to
/// whole minutes: 3725 gives "1:02", 90000 gives "25:00".
std::string EditingTimeText(std::int64_t seconds, const FormatSettings& fs);

/// The photo-date column: the display text and the sortable text of the camera's date-time
/// text. `haveExif` false (no camera data) gives the sortable text "0"; an empty or
/// unreadable date gives an empty display text and the zero moment "1899-12-30 00:00:00".
void ExifPhotoDateColumn(bool haveExif, std::string_view dateTimeText, const FormatSettings& fs,
                         std::string& plainValue, std::string& value);

}  // namespace lw
