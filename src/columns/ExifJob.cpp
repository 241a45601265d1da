// EXIF data (exiv2, exiftool) as a reader worker's job and its answer.
#include "columns/ReaderWire.h"
#include "columns/ReaderWorkers.h"
#include "columns/media/ExifToolServer.h"

namespace lw {

using wire::WireReader;
using wire::WireWriter;

namespace {

/// The tags the EXIF columns ask for by name.
constexpr const char* kExifColumnTags[] = {"ExposureTime", "ShutterSpeedValue", "FocalLength", "FNumber",
                                           "ISOSpeedRatings", "ISO", "LensID", "Lens"};

}  // namespace

std::string EncodeExifJob(const ExifJobSettings& settings) {
  WireWriter w;
  w.Text(settings.FileExt);
  w.Text(settings.Tool.Program);
  w.Int(settings.Tool.Timeout.count());
  w.Int(static_cast<std::int64_t>(settings.Tool.MaxOutputBytes));
  w.Text(settings.Format.DecimalSeparator);
  w.Text(settings.Format.ThousandSeparator);
  return w.Take();
}

std::string EncodeExifResult(const TLmExifReader& x) {
  WireWriter w;
  w.Int(x.HasEXIF() ? 1 : 0);
  w.Text(x.CameraMake());
  w.Text(x.CameraModel());
  w.Text(x.DateTimeText());
  w.Int(x.Width());
  w.Int(x.Height());
  w.Int(x.FlashValue());
  for (const char* name : kExifColumnTags) w.Text(x.GetExifValue(name));
  return w.Take();
}

bool DecodeExifResult(std::string_view data, TLmExifReader& x) {
  WireReader r(data);
  std::int64_t hasExif = 0;
  std::string make, model, dateTime;
  int width = 0, height = 0, flash = 0;
  r.Int(hasExif);
  r.Text(make);
  r.Text(model);
  r.Text(dateTime);
  r.Int32(width);
  r.Int32(height);
  r.Int32(flash);
  ExifTagMap tags;
  for (const char* name : kExifColumnTags) {
    std::string value;
    if (r.Text(value) && !value.empty()) tags.emplace(name, std::move(value));
  }
  if (!r.AtEnd()) {
    x.Reset();
    return false;
  }
  x.AssignResult(hasExif != 0, std::move(make), std::move(model), std::move(dateTime), width, height, flash,
                 std::move(tags));
  return true;
}

bool RunExifJob(const WorkerJob& job, std::string& reply) {
  if (job.Fd < 0) return false;
  WireReader r(job.Parameters);
  ExifJobSettings s;
  std::int64_t timeout = 0, maxOutput = 0;
  r.Text(s.FileExt);
  r.Text(s.Tool.Program);
  r.Int(timeout);
  r.Int(maxOutput);
  r.Text(s.Format.DecimalSeparator);
  r.Text(s.Format.ThousandSeparator);
  if (!r.AtEnd() || maxOutput < 0) return false;
  s.Tool.Timeout = std::chrono::milliseconds(timeout);
  s.Tool.MaxOutputBytes = static_cast<std::size_t>(maxOutput);
  // One reader for the worker's life, so whatever it keeps between files stays.
  static std::unique_ptr<TLmExifReader> reader;
  static std::string readerSettings;
  const std::string settingsKey = s.Tool.Program + '\0' + std::to_string(timeout) + '\0' +
                                  std::to_string(maxOutput) + '\0' + s.Format.DecimalSeparator + '\0' +
                                  s.Format.ThousandSeparator;
  if (!reader || readerSettings != settingsKey) {
    // One exiftool kept running for the worker's files (it ends with the worker).
    if (!s.Tool.Program.empty())
      s.Tool.Server =
          std::make_shared<ExifToolServer>(s.Tool.Program, s.Tool.Timeout, s.Tool.MaxOutputBytes);
    reader = std::make_unique<TLmExifReader>(true, s.Tool, s.Format);
    readerSettings = settingsKey;
  }
  if (!reader->ProcessFile(job.FdPath, s.FileExt) || !reader->HasEXIF()) return false;
  reply = EncodeExifResult(*reader);
  return true;
}

}  // namespace lw
