// EXIF data (exiv2, exiftool) as a reader worker's job (its wire forms are in ReaderAnswers.cpp).
#include "columns/ReaderWire.h"
#include "columns/ReaderWorkers.h"
#include "columns/media/ExifToolServer.h"

namespace lw {

using wire::WireReader;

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
