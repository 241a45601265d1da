#pragma once
// Camera data of photos. JPEG and TIFF files (with Nikon's TIFF-based raw files) are decoded
// with exiv2, maker notes included; the other photo and raw formats of the photo list are read
// by the external program exiftool, started without a shell and bounded in time and output.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/FormatSettings.h"

namespace lw {

class ExifToolServer;

/// How the external tool is run.
struct ExifToolSettings {
  /// Full path of exiftool; empty: the tool route finds nothing.
  std::string Program;
  std::chrono::milliseconds Timeout{20000};
  std::size_t MaxOutputBytes = 4u << 20;
  /// One exiftool kept running for every reader made with these settings (and their
  /// copies); none: exiftool is started once per file.
  std::shared_ptr<ExifToolServer> Server;

  /// exiftool looked up in the folders of $PATH (Program empty when it is not there), with
  /// a server of its own.
  static ExifToolSettings FromPath();
};

/// Tag dictionary: name -> value, the first occurrence of a name wins.
using ExifTagMap = std::map<std::string, std::string, std::less<>>;

class TLmExifReader {
 public:
  /// Longest camera make, camera model and date text kept, in code points.
  static constexpr std::size_t kMaxMake = 32;
  static constexpr std::size_t kMaxModel = 40;
  static constexpr std::size_t kMaxDateTime = 20;

  /// `keepAllTags`: keep every decoded tag by name, not only those the columns ask for.
  /// `format` gives the decimal separator of the formatted numbers.
  explicit TLmExifReader(bool keepAllTags = true, ExifToolSettings tool = {},
                         FormatSettings format = FormatSettings::German());

  /// Resets the reader and reads `fileName`, choosing the route by its extension `fileExt`
  /// (with dot; taken from the name when empty): JPEG and TIFF group decoded here, the rest of
  /// the photo list by the external tool. False when the file is missing or no regular file,
  /// when the extension is not in the photo list, or when decoding failed; the tool route
  /// reports true whenever the file exists (HasEXIF tells whether it found anything).
  /// Never throws.
  bool ProcessFile(const std::string& fileName, std::string_view fileExt = {});
  /// An EXIF block was found (decoded route) or the tool reported camera or picture tags.
  bool HasEXIF() const { return FHasExif; }
  /// The value of the tag `name`: the tool's dictionary first, then the decoded tags.
  std::string GetExifValue(std::string_view name) const;

  const std::string& CameraMake() const { return FMake; }
  const std::string& CameraModel() const { return FModel; }
  /// "YYYY:MM:DD HH:MM:SS" as the file holds it (DateTimeOriginal over DateTime).
  const std::string& DateTimeText() const { return FDateTime; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int FlashValue() const { return FFlash; }
  const ExifTagMap& Tags() const { return FTags; }
  const ExifTagMap& ToolTags() const { return FToolTags; }

  /// The tags asked of the external tool (its names, such as "Model"); none: every tag.
  void SetToolTags(std::vector<std::string> tags) { FAskedTags = std::move(tags); }
  const std::vector<std::string>& AskedToolTags() const { return FAskedTags; }
  /// The options the external tool runs with before the file name: "-fast" (which only
  /// spares it a search for trailers behind the picture data), tab-separated short names,
  /// and the tags asked for.
  std::vector<std::string> ToolArguments() const;
  /// Whether a file with the extension `fileExt` (with dot) is read by the external tool.
  static bool ReadsWithTool(std::string_view fileExt);

  /// Takes the tool's "-tab -s" output (one "Name<TAB>Value" line per tag) as the result of a
  /// tool run: the dictionary and the fields it maps to. Lines without a tab or with a name
  /// that is no tag name are skipped.
  void ApplyToolOutput(std::string_view output);

  void Reset();

  /// Takes a result another reader found (one in a worker process): the fields, and the tags
  /// by name as GetExifValue gives them.
  void AssignResult(bool hasExif, std::string make, std::string model, std::string dateTime, int width,
                    int height, int flash, ExifTagMap tags);

  static const std::string& GetSupportedFileTypes();

 private:
  bool ReadDecoded(const std::string& fileName);
  bool ReadWithTool(const std::string& fileName);
  void AddTag(const std::string& name, std::string value);

  bool FKeepAllTags;
  ExifToolSettings FTool;
  FormatSettings FFormat;
  bool FHasExif = false;
  std::string FMake, FModel, FDateTime;
  int FWidth = 0, FHeight = 0, FFlash = 0;
  ExifTagMap FTags;
  ExifTagMap FToolTags;
  std::vector<std::string> FAskedTags;
};

// Formatting of decoded values (exposed for their tests). `decimal` is the decimal separator.

/// An exposure time as the camera's fraction: "1/250 sec", "2 sec", "2,5 sec".
std::string FormatExposureTime(std::int64_t numerator, std::int64_t denominator,
                               std::string_view decimal);
/// An APEX shutter speed value (2^-value seconds) as an exposure time ("1/256 sec").
std::string FormatShutterSpeedValue(double apex, std::string_view decimal);
/// "F5,6".
std::string FormatFNumber(double fNumber, std::string_view decimal);
/// "50,00 mm", padded to five characters before " mm" (" 4,28 mm").
std::string FormatFocalLength(double millimetres, std::string_view decimal);

}  // namespace lw
