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
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "columns/ColumnReader.h"
#include "columns/media/ExifReader.h"
#include "columns/media/LmMediaInfo.h"
#include "columns/readers/DocInfo.h"
#include "foundation/FormatSettings.h"
#include "platform/ImageProbe.h"
#include "platform/WorkerPool.h"

namespace lw {

/// The jobs a reader worker does; the numbers travel between program and worker.
enum class ReaderJob : std::uint32_t { Document = 1, Picture = 2, Exif = 3, Media = 4 };

/// The family a job belongs to, which names the worker's module for it
/// ("listwright-reader-<family>.so"); empty for an unknown job.
inline const char* ReaderJobFamily(ReaderJob job) {
  switch (job) {
    case ReaderJob::Document: return "document";
    case ReaderJob::Picture: return "picture";
    case ReaderJob::Exif: return "exif";
    case ReaderJob::Media: return "media";
  }
  return "";
}

/// How one job on a worker went, as the column readers need it.
enum class ReaderJobStatus {
  Done,     ///< data came back (decoded into the caller's record)
  NoData,   ///< the file holds nothing for this reader
  Failed,   ///< the worker failed on this file: columns empty, warning given
  NotRun,   ///< no worker could run it: read in the program instead
};

/// How a column reader makes its job for any file of a folder: which files it takes and the
/// parameters for one of them. The look-ahead uses it on the files the walk will come to.
struct ReaderJobSource {
  ReaderJob Job = ReaderJob::Document;
  std::function<bool(const ColumnFile& file)> Accepts;
  std::function<std::string(const ColumnFile& file)> Parameters;
  /// The files whose job runs an outside program that a worker keeps running (exiftool):
  /// they all go to the first worker, so a listing starts that program once. Unset: none.
  std::function<bool(const ColumnFile& file)> OneWorker;
};

/// The parameters of an EXIF job: how the reader formats numbers and runs exiftool.
struct ExifJobSettings {
  std::string FileExt;
  ExifToolSettings Tool;
  /// The tags asked of exiftool; none: every tag.
  std::vector<std::string> ToolTags;
  FormatSettings Format = FormatSettings::German();
};

/// The worker pool of one listing with its warnings.
class ReaderWorkers {
 public:
  explicit ReaderWorkers(WorkerPoolOptions options);
  ~ReaderWorkers();

  /// Runs `job` on the open file `fd` and leaves the answer in `data`. `fileName` names the
  /// file in a warning.
  /// `slot`: the worker to run it on (-1: any).
  ReaderJobStatus Run(ReaderJob job, std::string_view parameters, int fd, std::string_view fileName,
                      std::string& data, int slot = -1);

  /// Runs the source's job on `file` (opened as `fd`), as Run does. The file goes to a worker
  /// in one batch with the jobs of the next files of the same folder, in the folder's own
  /// order, which is the walk's: for each file the jobs of every source in use that accepts
  /// it (a folder of photos, films and documents keeps both workers busy as one of photos
  /// does). The other free workers get batches of the files after those: so both workers
  /// read while the listing goes on, and a round trip to a worker serves several files. A
  /// result read ahead is used only when the file is still the one that was read (device,
  /// inode, size and times agree); one the walk never asks for is dropped. The source is in
  /// use from then on (UseSource).
  ReaderJobStatus Read(const ReaderJobSource& source, const ColumnFile& file, int fd, std::string& data);

  /// Puts a column reader's source in use: the look-ahead makes its jobs from now on, next to
  /// those of the other sources in use (one source per job; a second one of the same job
  /// replaces the first). The source's functions are called until ForgetSource.
  void UseSource(const ReaderJobSource& source);
  /// Takes the source of `job` out of use (its reader ends).
  void ForgetSource(ReaderJob job);

  /// The answer read ahead for `file`, found by the walk's facts of it (its inode, size and
  /// times), so the reader need not open the file again: as Read, or NotRun when no answer
  /// for this very file is there or under way (then the reader opens it and calls Read).
  ReaderJobStatus Answered(const ReaderJobSource& source, const ColumnFile& file, std::string& data);

  /// Receives each warning (one line, valid UTF-8, no line break); standard error when unset.
  std::function<void(const std::string& line)> OnWarning;

  WorkerPool& Pool() { return FPool; }
  /// Jobs started ahead whose answers have not been asked for yet.
  std::size_t PendingJobs() const { return FPending.size(); }

 private:
  void Warn(WorkerOutcome outcome, std::string_view fileName);
  ReaderJobStatus Finish(WorkerResult result, std::string_view fileName, std::string& data);
  /// Hands batches of the files after `file` to the free workers. `located`: whether the
  /// folder window has found `file` (-1: not looked yet).
  void ReadAhead(const ColumnFile& file, int located);
  /// Adds to `batch` for the worker in `slot` (up to its size) the jobs that the sources in
  /// use make of `file` and the files after it and that are not under way, each file opened
  /// once (the descriptors in `opened`, for the caller to close); their folder sequence
  /// numbers go to `seqs`. Files for the first worker go to another only with `anyLane`.
  void AddFollowing(const ColumnFile& file, int slot, bool anyLane, std::vector<WorkerRequest>& batch,
                    std::vector<std::uint64_t>& seqs, std::vector<int>& opened);
  /// Notes a batch as sent: its jobs wait in FPending.
  void NoteSent(const std::vector<WorkerRequest>& batch, const std::vector<std::uint64_t>& seqs);
  /// Moves the folder window to `file`; false when the file is not found in it.
  bool FindInFolder(const ColumnFile& file);
  /// Drops the answers of `job` read ahead for files before the one of `key` in the folder
  /// (the walk passed them by: its filters).
  void DropPendingBefore(ReaderJob job, const std::string& key);

  WorkerPool FPool;
  std::string FLastWarned;
  // The look-ahead: the folder being walked, read in its own order a window at a time.
  struct FolderWindow;
  std::unique_ptr<FolderWindow> FFolder;
  /// The sources in use, in the order of their jobs.
  std::vector<ReaderJobSource> FSources;
  /// Background jobs in the order they were started, with the file's place in the folder.
  struct PendingJob {
    ReaderJob Job;
    std::string Key;
    std::uint64_t Seq;
  };
  std::deque<PendingJob> FPending;
};

/// The helper program next to the running program (the build tree) or in its installed
/// place (<prefix>/libexec/listwright/), with its modules beside it; empty when neither is
/// there.
std::string ReaderWorkerProgram();

/// The limits of the listing's workers: two of them (one where the program may use only one
/// core), 1 GiB of address space each, 30 s of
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

/// The worker's side: does one job, whichever its kind.
bool RunReaderJob(const WorkerJob& job, std::string& reply);
/// One family's jobs. Each is also built into a module of its own (listwright-reader-<family>.so,
/// see ReaderWorkerMain.cpp), which the worker loads with its libraries on its first job of
/// that family.
bool RunDocumentJob(const WorkerJob& job, std::string& reply);
bool RunPictureJob(const WorkerJob& job, std::string& reply);
bool RunExifJob(const WorkerJob& job, std::string& reply);
bool RunMediaJob(const WorkerJob& job, std::string& reply);

}  // namespace lw
