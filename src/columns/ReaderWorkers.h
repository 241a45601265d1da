#pragma once
// The readers of outside file formats (PDF through qpdf, zipped office documents through
// libzip and pugixml, EXIF data through exiv2 and exiftool, audio and video through
// MediaInfo, picture sizes through the image probe) run in worker processes: the helper
// program "listwright-reader", started by a WorkerPool once per listing. The column readers
// open and check the file in the program, lend the descriptor to a worker and decode its
// answer; the worker runs the very same reading functions on "/proc/<pid>/fd/<n>".
//
// A worker that crashes, runs out of memory or time costs that file's columns and one
// German warning (OnWarning, standard error by default); the listing goes on. When no helper
// program is there, or none can be started, the readers read in the program as before.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "columns/media/ExifReader.h"
#include "columns/media/LmMediaInfo.h"
#include "columns/readers/DocInfo.h"
#include "foundation/FormatSettings.h"
#include "platform/ImageProbe.h"
#include "platform/WorkerPool.h"

namespace lw {

/// The jobs a reader worker does; the numbers travel between program and worker.
enum class ReaderJob : std::uint32_t { Document = 1, Picture = 2, Exif = 3, Media = 4 };

/// How one job on a worker went, as the column readers need it.
enum class ReaderJobStatus {
  Done,     ///< data came back (decoded into the caller's record)
  NoData,   ///< the file holds nothing for this reader
  Failed,   ///< the worker failed on this file: columns empty, warning given
  NotRun,   ///< no worker could run it: read in the program instead
};

/// The parameters of an EXIF job: how the reader formats numbers and runs exiftool.
struct ExifJobSettings {
  std::string FileExt;
  ExifToolSettings Tool;
  FormatSettings Format = FormatSettings::German();
};

/// The worker pool of one listing with its warnings.
class ReaderWorkers {
 public:
  explicit ReaderWorkers(WorkerPoolOptions options);

  /// Runs `job` on the open file `fd` and leaves the answer in `data`. `fileName` names the
  /// file in a warning. A job started ahead for the same key is taken instead of starting
  /// another one (see Prefetch).
  ReaderJobStatus Run(ReaderJob job, std::string_view parameters, int fd, std::string_view fileName,
                      std::string& data, const std::string& key = {});

  /// Starts `job` on a free worker ahead of need under `key` (a file's identity); false when
  /// no worker is free. The descriptor may be closed once this returns.
  bool Prefetch(const std::string& key, ReaderJob job, std::string_view parameters, int fd);
  bool HasPrefetched(const std::string& key) const { return FPool.HasJob(key); }

  /// Receives each warning (one line, valid UTF-8, no line break); standard error when unset.
  std::function<void(const std::string& line)> OnWarning;

  WorkerPool& Pool() { return FPool; }

 private:
  void Warn(WorkerOutcome outcome, std::string_view fileName);

  WorkerPool FPool;
  std::string FLastWarned;
};

/// The helper program next to the running program (the build tree) or in its installed
/// place (<prefix>/libexec/listwright/); empty when neither is there.
std::string ReaderWorkerProgram();

/// The limits of the listing's workers: two of them, 1 GiB of address space each, 30 s of
/// CPU and 40 s of wall-clock time per file (exiftool's own limit is 20 s).
WorkerPoolOptions DefaultReaderWorkerOptions(std::string program);

/// The warning for a file whose worker failed (exposed for tests).
std::string ReaderWorkerWarning(WorkerOutcome outcome, std::string_view fileName,
                                const WorkerPoolOptions& options);

// ---- the jobs, shared by the program (in-process reading) and the worker ----------------------

/// Document information of the file at `path`, the family chosen by the listed `name`.
bool ReadDocumentJob(const std::string& path, std::string_view name, TOfficeDocInfo& info);

std::string EncodeDocumentJob(std::string_view name);
std::string EncodeExifJob(const ExifJobSettings& settings);

std::string EncodeDocInfo(const TOfficeDocInfo& info);
bool DecodeDocInfo(std::string_view data, TOfficeDocInfo& info);
std::string EncodeImageSize(const ImageSize& size);
bool DecodeImageSize(std::string_view data, ImageSize& size);
/// The EXIF result as the columns read it: the fields and the tags they ask for.
std::string EncodeExifResult(const TLmExifReader& reader);
bool DecodeExifResult(std::string_view data, TLmExifReader& reader);
std::string EncodeMediaInfo(const TLmMediaInfo& info);
bool DecodeMediaInfo(std::string_view data, TLmMediaInfo& info);

/// The worker's side: does one job (the handler of WorkerMain in "listwright-reader").
bool RunReaderJob(const WorkerJob& job, std::string& reply);

}  // namespace lw
