/*
 * Carries the tool route and the shared state of TLmExifReader, plus the value formatters the
 * decoded route uses. ProcessFile's tool branch calls ReadWithTool, which builds ToolArguments and
 * runs exiftool either through the shared server or as one process per file; ApplyToolOutput then
 * parses the "-tab -s" lines into FToolTags and maps a few of them to the fields. GetExifValue
 * looks in FToolTags before FTags, so tool answers win over decoded or assigned tags. Reset clears
 * both dictionaries and every field, and ProcessFile and AssignResult call it before filling
 * anything.
 */
#include "columns/media/ExifReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <numeric>

#include "columns/media/ExifToolServer.h"
#include "columns/media/MediaText.h"
#include "columns/media/MediaTypes.h"
#include "foundation/TextTools.h"
#include "platform/ImageProbe.h"
#include "platform/PathStatus.h"
#include "platform/Process.h"
#include "platform/ReadOnlyFile.h"

namespace lw {

using namespace media;

namespace {

// Cap on one tag value in bytes, applied by AddTag and ApplyToolOutput alike.
constexpr std::size_t kMaxTagValue = 4096;

/// Names the tool reports for every file, whatever its contents.
bool IsFileSystemTag(std::string_view name) {
  // A run whose output holds only these names is treated by ApplyToolOutput as finding no camera
  // data.
  static constexpr std::string_view kNames[] = {
      "ExifToolVersion", "FileName", "Directory", "FileSize", "FileModifyDate",
      "FileAccessDate", "FileInodeChangeDate", "FilePermissions", "FileType",
      "FileTypeExtension", "MIMEType", "Error", "Warning"};
  for (std::string_view n : kNames) {
    if (n == name) return true;
  }
  return false;
}

bool IsTagName(std::string_view name) {
  // Both asked tag names and keys in the tool's output must pass this; anything longer than 128 or
  // with other characters is dropped.
  if (name.empty() || name.size() > 128) return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == ':';
    if (!ok) return false;
  }
  return true;
}

/// The flash fired: the tool's numeric value, or its text ("Fired", "On, Fired", "Auto,
/// Fired, Red-eye reduction" against "Off, Did not fire", "No Flash").
int FlashFromToolText(std::string_view text) {
  std::int64_t number = 0;
  // A number is masked to a non-negative int: 16 stays 16, -1 becomes 2147483647. Text counts as
  // fired only if it holds "Fired", so "Off, Did not fire" gives 0.
  if (ParseWholeInteger(text, number)) return static_cast<int>(number & 0x7FFFFFFF);
  return text.find("Fired") != std::string_view::npos ? 1 : 0;
}

int ToolInt(const ExifTagMap& tags, std::string_view name) {
  const auto it = tags.find(name);
  std::int64_t value = 0;
  if (it == tags.end() || !ParseWholeInteger(it->second, value)) return 0;
  // Missing, non-numeric and out-of-range values all give 0, the same as an absent width or
  // height.
  if (value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<int>(value);
}

}  // namespace

ExifToolSettings ExifToolSettings::FromPath() {
  ExifToolSettings settings;
  settings.Program = FindExecutable("exiftool");
  // A server is made only when exiftool was found; the shared_ptr lets copies of these settings
  // share the one running process.
  if (!settings.Program.empty())
    settings.Server =
        std::make_shared<ExifToolServer>(settings.Program, settings.Timeout, settings.MaxOutputBytes);
  return settings;
}

TLmExifReader::TLmExifReader(bool keepAllTags, ExifToolSettings tool, FormatSettings format)
    : FKeepAllTags(keepAllTags), FTool(std::move(tool)), FFormat(std::move(format)) {}

void TLmExifReader::Reset() {
  FHasExif = false;
  FMake.clear();
  FModel.clear();
  FDateTime.clear();
  FWidth = FHeight = FFlash = 0;
  FTags.clear();
  FToolTags.clear();
}

void TLmExifReader::AssignResult(bool hasExif, std::string make, std::string model, std::string dateTime,
                                 int width, int height, int flash, ExifTagMap tags) {
  // Reset also empties FToolTags, so GetExifValue afterwards answers only from the assigned tags.
  Reset();
  FHasExif = hasExif;
  FMake = std::move(make);
  FModel = std::move(model);
  FDateTime = std::move(dateTime);
  FWidth = width;
  FHeight = height;
  FFlash = flash;
  FTags = std::move(tags);
}

const std::string& TLmExifReader::GetSupportedFileTypes() { return ExifFileTypes(); }

std::string TLmExifReader::GetExifValue(std::string_view name) const {
  if (const auto it = FToolTags.find(name); it != FToolTags.end()) return it->second;
  if (const auto it = FTags.find(name); it != FTags.end()) return it->second;
  return {};
}

void TLmExifReader::AddTag(const std::string& name, std::string value) {
  // The cut value goes through CleanText again; emplace keeps an existing name's first value.
  if (value.size() > kMaxTagValue) value = CleanText(value.substr(0, kMaxTagValue));
  FTags.emplace(name, std::move(value));
}

bool TLmExifReader::ReadWithTool(const std::string& fileName) {
  // ProcessFile has already called Reset, so HasEXIF stays false here.
  if (FTool.Program.empty()) return true;  // no tool: processed, nothing found
  std::vector<std::string> arguments = ToolArguments();
  if (FTool.Server) {
    std::string output;
    // A failed run leaves the reader empty but is still reported as processed.
    if (FTool.Server->Run(arguments, fileName, output)) ApplyToolOutput(output);
    return true;
  }
  ProcessOptions options;
  options.Timeout = FTool.Timeout;
  options.MaxOutputBytes = FTool.MaxOutputBytes;
  // The separator goes before the name to end the options, so a file name beginning with "-" is
  // still taken as a file.
  arguments.push_back("--");
  arguments.push_back(fileName);
  const ProcessResult run = RunProcess(FTool.Program, arguments, options);
  if (run.Succeeded()) ApplyToolOutput(run.Output);
  return true;
}

std::vector<std::string> TLmExifReader::ToolArguments() const {
  // With no asked tags, only these three options go out and the tool reports every tag.
  std::vector<std::string> arguments = {"-fast", "-tab", "-s"};
  for (const std::string& tag : FAskedTags)
    if (IsTagName(tag)) arguments.push_back("-" + tag);
  return arguments;
}

bool TLmExifReader::ReadsWithTool(std::string_view fileExt) {
  return !ExtensionInList(fileExt, ExifJpegFileTypes()) && !ExtensionInList(fileExt, ExifTiffFileTypes()) &&
         ExtensionInList(fileExt, ExifFileTypes());
}

void TLmExifReader::ApplyToolOutput(std::string_view output) {
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    std::string_view line = output.substr(start, end - start);
    start = end + 1;
    // Strips the CR of CR LF line ends, which would otherwise stay at the end of each value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, tab);
    if (!IsTagName(name)) continue;
    std::string_view value = line.substr(tab + 1);
    if (value.size() > kMaxTagValue) value = value.substr(0, kMaxTagValue);
    // emplace keeps the first value of a repeated name, matching ExifTagMap's rule.
    FToolTags.emplace(std::string(name), CleanText(value));
  }
  FHasExif = false;
  for (const auto& [name, value] : FToolTags) {
    if (!IsFileSystemTag(name)) {
      FHasExif = true;
      break;
    }
  }
  // Clearing here keeps file-system facts out of GetExifValue when the file had nothing else.
  if (!FHasExif) {
    FToolTags.clear();
    return;
  }
  FWidth = ToolInt(FToolTags, "ImageWidth");
  FHeight = ToolInt(FToolTags, "ImageHeight");
  if (const auto it = FToolTags.find("Model"); it != FToolTags.end()) {
    FModel = std::string(TrimTrailingControls(TruncateCodePoints(it->second, kMaxModel)));
  }
  if (const auto it = FToolTags.find("DateTimeOriginal"); it != FToolTags.end()) {
    FDateTime = TruncateCodePoints(it->second, kMaxDateTime);
  }
  // FlashActivity is preferred; Flash is used only when it is absent.
  if (const auto it = FToolTags.find("FlashActivity"); it != FToolTags.end()) {
    FFlash = FlashFromToolText(it->second);
  } else if (const auto flash = FToolTags.find("Flash"); flash != FToolTags.end()) {
    FFlash = FlashFromToolText(flash->second);
  }
}

std::string FormatExposureTime(std::int64_t numerator, std::int64_t denominator,
                               std::string_view decimal) {
  // Zero or negative parts give "". The fraction is reduced first: 10/2500 becomes 1/250, giving
  // "1/250 sec"; 5/2 gives 2.5 seconds, "2,5 sec".
  if (numerator <= 0 || denominator <= 0) return {};
  const std::int64_t g = std::gcd(numerator, denominator);
  numerator /= g;
  denominator /= g;
  if (denominator == 1) return std::to_string(numerator) + " sec";
  if (numerator == 1) return "1/" + std::to_string(denominator) + " sec";
  const double seconds = static_cast<double>(numerator) / static_cast<double>(denominator);
  if (seconds >= 1.0) return FormatFixed(seconds, 1, decimal, true) + " sec";
  // An odd fraction below one second, as cameras write 10/2500: shown as 1/N.
  return "1/" + FormatFixed(1.0 / seconds, 0, decimal) + " sec";
}

std::string FormatShutterSpeedValue(double apex, std::string_view decimal) {
  // The range bounds pow's result. Apex 8 gives 2^-8 = 1/256, "1/256 sec"; apex -1 gives "2 sec".
  if (!std::isfinite(apex) || apex < -20 || apex > 40) return {};
  const double seconds = std::pow(2.0, -apex);
  if (seconds >= 1.0) return FormatFixed(seconds, 1, decimal, true) + " sec";
  return "1/" + FormatFixed(1.0 / seconds, 0, decimal) + " sec";
}

std::string FormatFNumber(double fNumber, std::string_view decimal) {
  return "F" + FormatFixed(fNumber, 1, decimal);
}

std::string FormatFocalLength(double millimetres, std::string_view decimal) {
  std::string number = FormatFixed(millimetres, 2, decimal);
  // "4,28" has four characters and gets one leading blank; "50,00" gets none.
  if (number.size() < 5) number.insert(0, 5 - number.size(), ' ');
  return number + " mm";
}

}  // namespace lw
