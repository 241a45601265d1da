// The media readers of one file read in the calling process (tests, benchmarks and the
// reader modules). Apart from the column texts in MediaProps.cpp, which the program uses, so
// that the program links none of the readers' libraries.
#include "columns/media/MediaProps.h"
#include "columns/media/MediaText.h"
#include "columns/media/MediaTypes.h"
#include "platform/ImageProbe.h"

namespace lw {

using namespace media;

// Only stores the name, the extension and a reference to the settings; no file is opened until one
// of the Load calls.
MediaProps::MediaProps(std::string fullFileName, std::string fileExt,
                       const MediaReaderSettings& settings)
    : FFileName(std::move(fullFileName)), FFileExt(std::move(fileExt)), FSettings(settings) {}

MediaProps::~MediaProps() = default;

// Each of the three tests matches the extension against its list anew on every call; nothing is
// cached.
bool MediaProps::IsPictureFile() const { return ExtensionInList(FFileExt, FSettings.PictureExts); }
bool MediaProps::IsExifFile() const { return ExtensionInList(FFileExt, ExifFileTypes()); }
bool MediaProps::IsMediaFile() const { return ExtensionInList(FFileExt, MediaFileTypes()); }

bool MediaProps::LoadPicture() {
  // An empty optional means the reader has not been tried yet; after the first call it holds the
  // outcome, so a failed probe is not repeated either.
  if (!FPictureTried) {
    // A file whose extension is not in PictureExts is never probed and counts as failed.
    if (IsPictureFile()) FPicture = ProbeImageSize(FFileName);
    FPictureTried = FPicture.has_value();
  }
  return *FPictureTried;
}

bool MediaProps::LoadExif() {
  if (!FExifTried) {
    FExifLoaded = false;
    if (IsExifFile()) {
      // The reader object is made only for EXIF extensions, so FExif stays null otherwise; this is
      // why every use of FExif checks FExifLoaded first.
      FExif = std::make_unique<TLmExifReader>(true, FSettings.ExifTool, FSettings.Format);
      // A file that is processed but holds no EXIF block counts as not loaded, so its columns stay
      // empty.
      FExifLoaded = FExif->ProcessFile(FFileName, FFileExt) && FExif->HasEXIF();
    }
    FExifTried = FExifLoaded;
  }
  return *FExifTried;
}

bool MediaProps::LoadMediaInfo() {
  if (!FMediaTried) {
    FMediaLoaded = false;
    if (IsMediaFile()) {
      FMedia = std::make_unique<TLmMediaInfo>();
      FMediaLoaded = FMedia->LoadFromFile(FFileName);
    }
    FMediaTried = FMediaLoaded;
  }
  return *FMediaTried;
}

std::string MediaProps::ColumnText(MediaColumn column) const {
  switch (ReaderOfColumn(column)) {
    case MediaReaderKind::Picture:
      return FPicture ? PictureColumnText(column, *FPicture) : std::string();
    case MediaReaderKind::Exif:
      return FExifLoaded ? ExifColumnText(column, *FExif) : std::string();
    case MediaReaderKind::MediaInfo:
      return FMediaLoaded ? MediaInfoColumnText(column, *FMedia, FSettings.Format) : std::string();
  }
  // Reached only for a value outside the three reader kinds.
  return {};
}

std::string MediaProps::ExifDateTimeText() const {
  return FExifLoaded ? FExif->DateTimeText() : std::string();
}

std::optional<TDateTime> MediaProps::ExifPhotoDate() const {
  if (!FExifLoaded) return std::nullopt;
  return ParseExifDateTime(FExif->DateTimeText());
}

}  // namespace lw
