// Reading camera data: JPEG and TIFF through exiv2, the other photo formats through the
// exiftool runner. Kept apart from the rest of TLmExifReader, which the program uses to hold
// and show a worker's answer, so that only the EXIF module (and the worker) link exiv2.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <mutex>

// exiv2 0.27 hands out its objects in std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include "columns/media/ExifReader.h"
#include "columns/media/MediaText.h"
#include "columns/media/MediaTypes.h"
#include "foundation/TextTools.h"
#include "platform/ImageProbe.h"
#include "platform/PathStatus.h"
#include "platform/ReadOnlyFile.h"

namespace lw {

using namespace media;

namespace {

void QuietLog(int, const char*) {}

/// exiv2 reports oddities of damaged files on stderr by default; the program keeps quiet about
/// them (a damaged file just gives empty values). Also prepares its XMP parser once, as exiv2
/// asks before reading from several threads.
void PrepareExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::LogMsg::setHandler(QuietLog);
    Exiv2::XmpParser::initialize();
  });
}

// exiv2 searches a JPEG picture with a broken structure byte by byte for its next marker:
// minutes for a disk image named ".jpg". Such a file has no camera data worth that.
bool HasSoundStructure(const std::string& fileName) {
  const int fd = OpenRegularFileForReading(AT_FDCWD, fileName.c_str());
  if (fd < 0) return false;
  const bool sound = JpegStructureIsSound(fd);
  ::close(fd);
  return sound;
}

bool IsFormattedTag(std::string_view name) {
  return name == "ExposureTime" || name == "ShutterSpeedValue" || name == "FNumber" ||
         name == "FocalLength" || name == "ISOSpeedRatings" || name == "LensID";
}

/// "137" or "(137)": a lens number without a name.
bool IsBareNumber(std::string_view text) {
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
  std::int64_t ignored = 0;
  return ParseWholeInteger(text, ignored);
}

const Exiv2::Exifdatum* FindDatum(const Exiv2::ExifData& data, const char* key) {
  const auto it = data.findKey(Exiv2::ExifKey(key));
  if (it == data.end() || it->count() == 0) return nullptr;
  return &*it;
}

std::string DatumText(const Exiv2::ExifData& data, const char* key) {
  const Exiv2::Exifdatum* d = FindDatum(data, key);
  return d == nullptr ? std::string() : std::string(TrimTrailingControls(CleanText(d->toString())));
}

}  // namespace

bool TLmExifReader::ProcessFile(const std::string& fileName, std::string_view fileExt) {
  Reset();
  std::string ext(fileExt);
  if (ext.empty()) {
    const std::size_t slash = fileName.rfind('/');
    const std::size_t dot = fileName.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = fileName.substr(dot);
  }
  if (!IsRegularFile(fileName)) return false;
  try {
    if (ExtensionInList(ext, ExifJpegFileTypes()) || ExtensionInList(ext, ExifTiffFileTypes())) {
      return ReadDecoded(fileName);
    }
    if (ExtensionInList(ext, ExifFileTypes())) return ReadWithTool(fileName);
  } catch (...) {
    Reset();
  }
  return false;
}

bool TLmExifReader::ReadDecoded(const std::string& fileName) {
  if (!HasSoundStructure(fileName)) return false;
  PrepareExiv2();
  try {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(fileName);
    if (image.get() == nullptr) return false;
    image->readMetadata();
    const Exiv2::ExifData& data = image->exifData();
    if (data.empty()) return true;  // a readable picture without camera data
    FHasExif = true;

    FMake = std::string(
        TrimTrailingControls(TruncateCodePoints(DatumText(data, "Exif.Image.Make"), kMaxMake)));
    FModel = std::string(
        TrimTrailingControls(TruncateCodePoints(DatumText(data, "Exif.Image.Model"), kMaxModel)));
    // The main directory's DateTime is read first; the EXIF directory's DateTimeOriginal wins.
    FDateTime = TruncateCodePoints(DatumText(data, "Exif.Image.DateTime"), kMaxDateTime);
    if (std::string original = DatumText(data, "Exif.Photo.DateTimeOriginal"); !original.empty()) {
      FDateTime = TruncateCodePoints(original, kMaxDateTime);
    }
    auto number = [&data](const char* key, int& target) {
      if (const Exiv2::Exifdatum* d = FindDatum(data, key)) {
        const long v = d->toLong(0);
        if (d->value().ok() && v > 0 && v <= INT32_MAX) target = static_cast<int>(v);
      }
    };
    number("Exif.Image.ImageWidth", FWidth);
    number("Exif.Image.ImageLength", FHeight);
    number("Exif.Photo.PixelXDimension", FWidth);
    number("Exif.Photo.PixelYDimension", FHeight);
    if (const Exiv2::Exifdatum* d = FindDatum(data, "Exif.Photo.Flash")) {
      const long v = d->toLong(0);
      if (d->value().ok() && v >= 0 && v <= 0xFFFF) FFlash = static_cast<int>(v);
    }

    const std::string& decimal = FFormat.DecimalSeparator;
    if (const Exiv2::Exifdatum* d = FindDatum(data, "Exif.Photo.ExposureTime")) {
      const Exiv2::Rational r = d->toRational(0);
      if (std::string text = FormatExposureTime(r.first, r.second, decimal); !text.empty()) {
        AddTag("ExposureTime", std::move(text));
      }
    }
    if (const Exiv2::Exifdatum* d = FindDatum(data, "Exif.Photo.ShutterSpeedValue")) {
      const Exiv2::Rational r = d->toRational(0);
      if (r.second != 0) {
        const double apex = static_cast<double>(r.first) / r.second;
        if (std::string text = FormatShutterSpeedValue(apex, decimal); !text.empty()) {
          AddTag("ShutterSpeedValue", std::move(text));
        }
      }
    }
    if (const Exiv2::Exifdatum* d = FindDatum(data, "Exif.Photo.FNumber")) {
      const Exiv2::Rational r = d->toRational(0);
      if (r.first > 0 && r.second > 0) AddTag("FNumber", FormatFNumber(static_cast<double>(r.first) / r.second, decimal));
    }
    if (const Exiv2::Exifdatum* d = FindDatum(data, "Exif.Photo.FocalLength")) {
      const Exiv2::Rational r = d->toRational(0);
      if (r.first > 0 && r.second > 0) {
        AddTag("FocalLength", FormatFocalLength(static_cast<double>(r.first) / r.second, decimal));
      }
    }
    if (const Exiv2::Exifdatum* d = FindDatum(data, "Exif.Photo.ISOSpeedRatings")) {
      const long v = d->toLong(0);
      if (d->value().ok() && v > 0) AddTag("ISOSpeedRatings", std::to_string(v));
    }
    // The lens as the maker note names it (Canon, Nikon, Sony, Pentax, Minolta ...) or, for
    // newer cameras, the EXIF lens model.
    // A lens number the library could not name is no lens name.
    if (const auto lens = Exiv2::lensName(data); lens != data.end()) {
      std::string text = std::string(TrimTrailingControls(CleanText(lens->print(&data))));
      if (!text.empty() && !IsBareNumber(text)) AddTag("LensID", std::move(text));
    }
    for (const Exiv2::Exifdatum& d : data) {
      const std::string group = d.groupName();
      if (group == "MakerNote" || d.key() == "Exif.Photo.MakerNote") continue;
      const std::string name = d.tagName();
      // The formatted tags above stand as formatted, or not at all when their value is
      // unusable (an exposure time of 0/1024).
      if (IsFormattedTag(name)) continue;
      if (!FKeepAllTags && name != "Lens" && name != "LensModel") continue;
      if (FTags.count(name) != 0) continue;
      AddTag(name, std::string(TrimTrailingControls(CleanText(d.print(&data)))));
    }
    // Cameras that name the lens only as LensModel (EXIF 2.3, Canon's maker note).
    if (FTags.count("Lens") == 0) {
      if (const auto it = FTags.find("LensModel"); it != FTags.end() && !it->second.empty()) {
        AddTag("Lens", it->second);
      }
    }
    return true;
  } catch (...) {
    Reset();
    return false;
  }
}

}  // namespace lw
