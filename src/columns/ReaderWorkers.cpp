#include "columns/ReaderWorkers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "columns/FileColumnContext.h"
#include "foundation/TextEncoding.h"
#include "platform/DirEnum.h"
#include "platform/FolderCommand.h"
#include "platform/PathStatus.h"
#include "platform/ReadOnlyFile.h"

#ifndef LW_LIBEXEC_DIR
#define LW_LIBEXEC_DIR "/usr/local/libexec"
#endif

namespace lw {
namespace {

/// The helper program at `path` with the modules of every job family beside it.
bool IsCompleteWorker(const std::string& path) {
  if (!IsExecutableFile(path)) return false;
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  for (const ReaderJob job : {ReaderJob::Document, ReaderJob::Picture, ReaderJob::Exif, ReaderJob::Media}) {
    if (!IsRegularFile(folder + "listwright-reader-" + ReaderJobFamily(job) + ".so")) return false;
  }
  return true;
}

}  // namespace

// ---- the pool with its warnings ---------------------------------------------------------------

/// Most jobs read ahead and not yet asked for.
constexpr std::size_t kMostReadAhead = 32;
/// Jobs handed to a worker at once: a batch costs one round trip to the worker and back
/// however many files it holds (a round trip costs two process switches, more than reading
/// a small photo's EXIF data).
constexpr std::size_t kBatchSize = 8;
/// The sequence number of a file not found in the folder window.
constexpr std::uint64_t kNoSeq = ~std::uint64_t{0};

/// The folder being walked, read with its own descriptor in directory order, which is the
/// order the walk reports its files in. Only a window of names is kept: the current file and
/// up to kAhead names after it.
struct ReaderWorkers::FolderWindow {
  static constexpr std::size_t kAhead = 64;
  dev_t Dev = 0;
  ino_t Ino = 0;
  DIR* Dir = nullptr;
  bool Usable = true;
  std::uint64_t NextSeq = 0;  ///< sequence number of the next name read
  std::deque<std::pair<std::uint64_t, std::string>> Names;  ///< front: the current file
  /// Per job and lane (1: its first worker's files, 0: the others): the first sequence
  /// number not yet tried.
  using Cursors = std::array<std::array<std::uint64_t, 2>, 5>;  // indexed by the job's number
  Cursors Ahead{};

  std::uint64_t& AheadOf(ReaderJob job, int lane) {
    const auto index = static_cast<std::size_t>(job);
    return Ahead[index < Ahead.size() ? index : 0][static_cast<std::size_t>(lane)];
  }

  ~FolderWindow() {
    if (Dir) ::closedir(Dir);
  }
  /// Reads one more regular file's name; false at the end.
  bool ReadOne() {
    while (Dir) {
      errno = 0;
      const dirent* e = ::readdir(Dir);
      if (!e) {
        ::closedir(Dir);
        Dir = nullptr;
        return false;
      }
      if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
      Names.emplace_back(NextSeq++, e->d_name);
      return true;
    }
    return false;
  }
};

namespace {

/// The identity of a file as a job's key: a file changed or replaced since gets another key.
std::string FileKey(ReaderJob job, std::uint64_t device, std::uint64_t inode, std::int64_t size,
                    std::int64_t modified, std::int64_t modifiedNs, std::int64_t changed, std::int64_t changedNs) {
  return std::to_string(static_cast<std::uint32_t>(job)) + ':' + std::to_string(device) + ':' +
         std::to_string(inode) + ':' + std::to_string(size) + ':' + std::to_string(modified) + '.' +
         std::to_string(modifiedNs) + ':' + std::to_string(changed) + '.' + std::to_string(changedNs);
}

std::string FileKey(ReaderJob job, const struct stat& st) {
  return FileKey(job, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec,
                 st.st_ctim.tv_nsec);
}

/// The key of an open file.
std::string FileKey(ReaderJob job, int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return FileKey(job, st);
}

}  // namespace

ReaderWorkers::ReaderWorkers(WorkerPoolOptions options) : FPool(std::move(options)) {}

ReaderWorkers::~ReaderWorkers() = default;

ReaderJobStatus ReaderWorkers::Finish(WorkerResult result, std::string_view fileName, std::string& data) {
  switch (result.Outcome) {
    case WorkerOutcome::Done:
      data = std::move(result.Data);
      return ReaderJobStatus::Done;
    case WorkerOutcome::NoData:
      return ReaderJobStatus::NoData;
    case WorkerOutcome::NotStarted:
      return ReaderJobStatus::NotRun;
    default:
      Warn(result.Outcome, fileName);
      return ReaderJobStatus::Failed;
  }
}

ReaderJobStatus ReaderWorkers::Run(ReaderJob job, std::string_view parameters, int fd,
                                   std::string_view fileName, std::string& data, int slot) {
  return Finish(FPool.Run(static_cast<std::uint32_t>(job), parameters, fd, slot), fileName, data);
}

ReaderJobStatus ReaderWorkers::Read(const ReaderJobSource& source, const ColumnFile& file, int fd,
                                    std::string& data) {
  UseSource(source);
  const int slot = source.OneWorker && source.OneWorker(file) ? 0 : -1;
  const std::string key = FileKey(source.Job, fd);
  if (key.empty()) return Run(source.Job, source.Parameters(file), fd, file.FullFileName, data, slot);
  // The file itself (unless it was read ahead) together with the next jobs, as one batch;
  // then batches of the following files for the workers that are still free; then its answer.
  bool pending = FPool.HasJob(key);
  int located = -1;  // whether the folder window found the file: not looked yet
  if (!pending) {
    const int free = slot >= 0 ? (FPool.IsFree(slot) ? slot : -1) : FPool.FreeSlot();
    if (free >= 0) {
      std::vector<WorkerRequest> batch;
      std::vector<std::uint64_t> seqs;
      std::vector<int> opened;
      located = FindInFolder(file) ? 1 : 0;
      batch.push_back({key, static_cast<std::uint32_t>(source.Job), source.Parameters(file), fd});
      seqs.push_back(located == 1 ? FFolder->Names.front().first : kNoSeq);
      if (located == 1) AddFollowing(file, free, false, batch, seqs, opened);
      if (FPool.Submit(batch, free)) {
        NoteSent(batch, seqs);
        pending = true;
      }
      for (const int o : opened) ::close(o);
    }
  }
  ReadAhead(file, located);
  // The look-ahead may have given the file itself to a worker that had nothing else to do.
  if (!pending) pending = FPool.HasJob(key);
  if (!pending) return Run(source.Job, source.Parameters(file), fd, file.FullFileName, data, slot);
  DropPendingBefore(source.Job, key);
  std::optional<WorkerResult> result = FPool.Take(key, [&] { ReadAhead(file, located); });
  // Nothing under the key: its batch's worker failed on another file before answering.
  if (!result) return Run(source.Job, source.Parameters(file), fd, file.FullFileName, data, slot);
  return Finish(std::move(*result), file.FullFileName, data);
}

void ReaderWorkers::UseSource(const ReaderJobSource& source) {
  auto it = std::find_if(FSources.begin(), FSources.end(),
                         [&source](const ReaderJobSource& s) { return s.Job >= source.Job; });
  if (it != FSources.end() && it->Job == source.Job) return;
  FSources.insert(it, source);
}

void ReaderWorkers::ForgetSource(ReaderJob job) {
  std::erase_if(FSources, [job](const ReaderJobSource& s) { return s.Job == job; });
}

ReaderJobStatus ReaderWorkers::Answered(const ReaderJobSource& source, const ColumnFile& file, std::string& data) {
  // The walk's own facts of the file give its key: a regular file in the folder being read
  // ahead lies on the folder's device.
  if (FPending.empty() || !FFolder || !file.Entry || !file.Entry->StatOk || !file.Entry->IsRegular())
    return ReaderJobStatus::NotRun;
  const FileEntry& e = *file.Entry;
  const std::string key = FileKey(source.Job, FFolder->Dev, e.Inode, e.Size, e.Modified.Seconds,
                                  e.Modified.Nanoseconds, e.Changed.Seconds, e.Changed.Nanoseconds);
  if (!FPool.HasJob(key)) return ReaderJobStatus::NotRun;
  ReadAhead(file, -1);
  DropPendingBefore(source.Job, key);
  std::optional<WorkerResult> result = FPool.Take(key, [&] { ReadAhead(file, -1); });
  if (!result) return ReaderJobStatus::NotRun;
  return Finish(std::move(*result), file.FullFileName, data);
}

void ReaderWorkers::NoteSent(const std::vector<WorkerRequest>& batch, const std::vector<std::uint64_t>& seqs) {
  for (std::size_t i = 0; i < batch.size(); ++i)
    FPending.push_back({static_cast<ReaderJob>(batch[i].Kind), batch[i].Key, seqs[i]});
}

void ReaderWorkers::DropPendingBefore(ReaderJob job, const std::string& key) {
  const auto own = std::find_if(FPending.begin(), FPending.end(),
                                [&](const PendingJob& p) { return p.Job == job && p.Key == key; });
  if (own == FPending.end()) return;
  const std::uint64_t seq = own->Seq;
  FPending.erase(own);
  // Jobs of this reader for files before this one are for files the walk passed by (its
  // filters): their answers are not wanted.
  for (auto it = FPending.begin(); it != FPending.end();) {
    if (it->Job != job || it->Seq >= seq) {
      ++it;
      continue;
    }
    FPool.Take(it->Key);
    it = FPending.erase(it);
  }
}

bool ReaderWorkers::FindInFolder(const ColumnFile& file) {
  struct stat dirStat {};
  if (file.DirFd < 0 || ::fstat(file.DirFd, &dirStat) != 0 || !S_ISDIR(dirStat.st_mode)) return false;
  if (!FFolder || FFolder->Dev != dirStat.st_dev || FFolder->Ino != dirStat.st_ino) {
    // Another folder: what was read ahead in the last one is not wanted any more.
    for (const PendingJob& p : FPending) FPool.Take(p.Key);
    FPending.clear();
    FFolder = std::make_unique<FolderWindow>();
    FFolder->Dev = dirStat.st_dev;
    FFolder->Ino = dirStat.st_ino;
    const int fd = ::openat(file.DirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      FFolder->Dir = ::fdopendir(fd);
      if (!FFolder->Dir) ::close(fd);
    }
  }
  FolderWindow& w = *FFolder;
  if (!w.Usable) return false;
  // The walk moves forward: names before the current file are dropped.
  for (std::size_t read = 0;; ++read) {
    while (!w.Names.empty() && w.Names.front().second != file.Name) w.Names.pop_front();
    if (!w.Names.empty()) break;
    // Not within a few thousand names: the walk's order is not the folder's; give up here.
    if (read > 4096 || !w.ReadOne()) {
      w.Usable = false;
      return false;
    }
  }
  while (w.Names.size() <= FolderWindow::kAhead && w.ReadOne()) {
  }
  return true;
}

void ReaderWorkers::ReadAhead(const ColumnFile& file, int located) {
  while (FPending.size() < kMostReadAhead) {
    const int slot = FPool.FreeSlot();
    if (slot < 0) return;
    if (located < 0) located = FindInFolder(file) ? 1 : 0;
    if (located == 0) return;
    std::vector<WorkerRequest> batch;
    std::vector<std::uint64_t> seqs;
    std::vector<int> opened;
    AddFollowing(file, slot, false, batch, seqs, opened);
    if (batch.empty() && slot != 0) {
      // A worker with nothing else to do takes files meant for the first one when a whole
      // batch of them waits (it starts an exiftool of its own, which pays off for a folder of
      // raw photos, not for the last few photos of a mixed folder).
      const FolderWindow::Cursors before = FFolder->Ahead;
      AddFollowing(file, slot, true, batch, seqs, opened);
      if (batch.size() < kBatchSize) {
        FFolder->Ahead = before;
        batch.clear();
        seqs.clear();
      }
    }
    const bool sent = !batch.empty() && FPool.Submit(batch, slot);
    if (sent) NoteSent(batch, seqs);
    for (const int o : opened) ::close(o);
    if (!sent) return;
  }
}

void ReaderWorkers::AddFollowing(const ColumnFile& file, int slot, bool anyLane, std::vector<WorkerRequest>& batch,
                                 std::vector<std::uint64_t>& seqs, std::vector<int>& opened) {
  FolderWindow& w = *FFolder;
  const std::string folder(file.Folder);
  for (const auto& [seq, name] : w.Names) {
    // The file at hand (the front) too: its other readers take their answers from the batch.
    ColumnFile next;
    std::string full;
    int fd = -1;
    struct stat st {};
    for (const ReaderJobSource& source : FSources) {
      // Answers read ahead wait in the program; a bounded number of them.
      if (batch.size() >= kBatchSize || FPending.size() + batch.size() >= kMostReadAhead) return;
      if (seq < w.AheadOf(source.Job, 0) && seq < w.AheadOf(source.Job, 1)) continue;
      if (next.Name.empty()) {
        next.Folder = folder;
        next.Name = name;
        full = (folder == "/" ? std::string() : folder) + "/" + name;
        next.FullFileName = full;
        next.FileExt = NameExtension(name);
        next.DirFd = file.DirFd;
        next.OpenName = name.c_str();
      }
      // A file for the first worker only waits in its own lane while others fill a batch.
      const int lane = source.OneWorker && source.OneWorker(next) ? 1 : 0;
      std::uint64_t& ahead = w.AheadOf(source.Job, lane);
      if (seq < ahead || (lane == 1 && slot != 0 && !anyLane)) continue;
      ahead = seq + 1;
      if (!source.Accepts(next)) continue;
      if (fd < 0) {
        fd = OpenRegularFileToLend(file.DirFd, name.c_str(), st);
        if (fd < 0) break;  // gone or no regular file: no reader gets it
        opened.push_back(fd);
      }
      std::string key = FileKey(source.Job, st);
      if (FPool.HasJob(key) ||
          std::any_of(batch.begin(), batch.end(), [&key](const WorkerRequest& r) { return r.Key == key; }))
        continue;
      batch.push_back({std::move(key), static_cast<std::uint32_t>(source.Job), source.Parameters(next), fd});
      seqs.push_back(seq);
    }
  }
}

void ReaderWorkers::Warn(WorkerOutcome outcome, std::string_view fileName) {
  // Several readers of one file (picture size and EXIF data) give one warning.
  if (fileName == FLastWarned) return;
  FLastWarned.assign(fileName);
  const std::string line = ReaderWorkerWarning(outcome, fileName, FPool.Options());
  if (OnWarning) {
    OnWarning(line);
    return;
  }
  std::fputs((line + "\n").c_str(), stderr);
  std::fflush(stderr);
}

std::string ReaderWorkerWarning(WorkerOutcome outcome, std::string_view fileName,
                                const WorkerPoolOptions& options) {
  std::string reason;
  switch (outcome) {
    case WorkerOutcome::OutOfMemory:
      reason = "sie braucht mehr als " + std::to_string(options.MemoryLimitBytes >> 20) + " MB Speicher";
      break;
    case WorkerOutcome::CpuTimeExceeded:
      reason = "das Lesen braucht mehr als " + std::to_string(options.CpuSecondsPerJob) + " Sekunden Rechenzeit";
      break;
    case WorkerOutcome::TimedOut:
      reason = "das Lesen dauert länger als " +
               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(options.WallClockPerJob).count()) +
               " Sekunden";
      break;
    default:
      reason = "das Leseprogramm ist dabei abgestürzt";
      break;
  }
  std::string name(fileName);
  MakeValidUtf8(name);
  for (char& c : name)
    if (c == '\n' || c == '\r') c = ' ';
  return "Warnung: Die Eigenschaften der Datei \"" + name + "\" konnten nicht gelesen werden (" + reason +
         "); ihre Spalten bleiben leer.";
}

std::string ReaderWorkerProgram() {
  const std::string self = ProgramPath("");
  if (!self.empty()) {
    const std::string dir = self.substr(0, self.rfind('/'));
    for (const std::string& candidate :
         {dir + "/listwright-reader", dir + "/../libexec/listwright/listwright-reader"})
      if (IsCompleteWorker(candidate)) return candidate;
  }
  const std::string installed = std::string(LW_LIBEXEC_DIR) + "/listwright/listwright-reader";
  return IsCompleteWorker(installed) ? installed : std::string();
}

WorkerPoolOptions DefaultReaderWorkerOptions(std::string program) {
  WorkerPoolOptions options;
  options.Program = std::move(program);
  // Two, so that slow columns use both cores; one where the program may use only one core.
  options.Workers = std::min(2, UsableCores());
  options.MemoryLimitBytes = std::size_t{1} << 30;
  options.CpuSecondsPerJob = 30;
  options.WallClockPerJob = std::chrono::seconds(40);
  return options;
}

}  // namespace lw
