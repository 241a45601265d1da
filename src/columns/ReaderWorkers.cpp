#include "columns/ReaderWorkers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <cstring>
#include <optional>

#include "columns/FileColumnContext.h"
#include "columns/media/ExifToolServer.h"
#include "foundation/TextEncoding.h"
#include "platform/FolderCommand.h"
#include "platform/ReadOnlyFile.h"

#ifndef LW_LIBEXEC_DIR
#define LW_LIBEXEC_DIR "/usr/local/libexec"
#endif

namespace lw {
namespace {

// ---- a small wire format: numbers as 8 bytes, texts with their length in front -------------

class WireWriter {
 public:
  void Int(std::int64_t value) {
    char bytes[8];
    std::memcpy(bytes, &value, 8);
    FOut.append(bytes, 8);
  }
  void Real(double value) {
    std::int64_t bits;
    std::memcpy(&bits, &value, 8);
    Int(bits);
  }
  void Text(std::string_view text) {
    Int(static_cast<std::int64_t>(text.size()));
    FOut.append(text);
  }
  std::string Take() { return std::move(FOut); }

 private:
  std::string FOut;
};

class WireReader {
 public:
  explicit WireReader(std::string_view data) : FData(data) {}
  bool Int(std::int64_t& value) {
    if (FData.size() - FPos < 8) return Fail();
    std::memcpy(&value, FData.data() + FPos, 8);
    FPos += 8;
    return true;
  }
  bool Int32(std::int32_t& value) {
    std::int64_t v;
    if (!Int(v) || v < INT32_MIN || v > INT32_MAX) return Fail();
    value = static_cast<std::int32_t>(v);
    return true;
  }
  bool Real(double& value) {
    std::int64_t bits;
    if (!Int(bits)) return false;
    std::memcpy(&value, &bits, 8);
    return true;
  }
  bool Text(std::string& text) {
    std::int64_t size;
    if (!Int(size) || size < 0 || static_cast<std::uint64_t>(size) > FData.size() - FPos) return Fail();
    text.assign(FData.substr(FPos, static_cast<std::size_t>(size)));
    FPos += static_cast<std::size_t>(size);
    return true;
  }
  bool Ok() const { return FOk; }
  bool AtEnd() const { return FOk && FPos == FData.size(); }

 private:
  bool Fail() {
    FOk = false;
    return false;
  }
  std::string_view FData;
  std::size_t FPos = 0;
  bool FOk = true;
};

/// The tags the EXIF columns ask for by name.
constexpr const char* kExifColumnTags[] = {"ExposureTime", "ShutterSpeedValue", "FocalLength", "FNumber",
                                           "ISOSpeedRatings", "ISO", "LensID", "Lens"};

bool IsExecutable(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// ---- the pool with its warnings ---------------------------------------------------------------

/// Most jobs read ahead and not yet asked for.
constexpr std::size_t kMostReadAhead = 32;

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
  std::map<ReaderJob, std::uint64_t> Ahead;  ///< per job: first sequence number not yet tried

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

/// The identity of an open file as a job's key: a file changed or replaced since gets
/// another key.
std::string FileKey(ReaderJob job, int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return std::to_string(static_cast<std::uint32_t>(job)) + ':' + std::to_string(st.st_dev) + ':' +
         std::to_string(st.st_ino) + ':' + std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) +
         '.' + std::to_string(st.st_mtim.tv_nsec) + ':' + std::to_string(st.st_ctim.tv_sec) + '.' +
         std::to_string(st.st_ctim.tv_nsec);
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
                                   std::string_view fileName, std::string& data) {
  return Finish(FPool.Run(static_cast<std::uint32_t>(job), parameters, fd), fileName, data);
}

ReaderJobStatus ReaderWorkers::Read(const ReaderJobSource& source, const ColumnFile& file, int fd,
                                    std::string& data) {
  const std::string key = FileKey(source.Job, fd);
  if (key.empty()) return Run(source.Job, source.Parameters(file), fd, file.FullFileName, data);
  // The file itself first (unless it was read ahead), then the following ones on the workers
  // that are still free, then its answer.
  bool pending = FPool.HasJob(key);
  if (!pending && FPool.Submit(key, static_cast<std::uint32_t>(source.Job), source.Parameters(file), fd)) {
    FPending.emplace_back(source.Job, key);
    pending = true;
  }
  ReadAhead(source, file);
  if (!pending) return Run(source.Job, source.Parameters(file), fd, file.FullFileName, data);
  DropPendingBefore(source.Job, key);
  std::optional<WorkerResult> result = FPool.Take(key);
  if (!result) return Run(source.Job, source.Parameters(file), fd, file.FullFileName, data);
  return Finish(std::move(*result), file.FullFileName, data);
}

void ReaderWorkers::DropPendingBefore(ReaderJob job, const std::string& key) {
  // Jobs of this reader started before this file's are for files the walk passed by (its
  // filters): their answers are not wanted.
  for (auto it = FPending.begin(); it != FPending.end();) {
    if (it->first != job) {
      ++it;
      continue;
    }
    if (it->second == key) {
      FPending.erase(it);
      return;
    }
    FPool.Take(it->second);
    it = FPending.erase(it);
  }
}

bool ReaderWorkers::FindInFolder(const ColumnFile& file) {
  struct stat dirStat {};
  if (file.DirFd < 0 || ::fstat(file.DirFd, &dirStat) != 0 || !S_ISDIR(dirStat.st_mode)) return false;
  if (!FFolder || FFolder->Dev != dirStat.st_dev || FFolder->Ino != dirStat.st_ino) {
    // Another folder: what was read ahead in the last one is not wanted any more.
    for (const auto& [job, key] : FPending) FPool.Take(key);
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

void ReaderWorkers::ReadAhead(const ReaderJobSource& source, const ColumnFile& file) {
  if (!FPool.HasFreeWorker() || !FindInFolder(file)) return;
  FolderWindow& w = *FFolder;
  std::uint64_t& ahead = w.Ahead[source.Job];
  const std::string folder(file.Folder);
  for (const auto& [seq, name] : w.Names) {
    // Answers read ahead wait in the program; a bounded number of them.
    if (FPending.size() >= kMostReadAhead || !FPool.HasFreeWorker()) break;
    if (seq <= w.Names.front().first || seq < ahead) continue;
    ahead = seq + 1;
    ColumnFile next;
    next.Folder = folder;
    next.Name = name;
    const std::string full = (folder == "/" ? std::string() : folder) + "/" + name;
    next.FullFileName = full;
    next.FileExt = NameExtension(name);
    next.DirFd = file.DirFd;
    next.OpenName = name.c_str();
    if (!source.Accepts(next)) continue;
    const int fd = OpenRegularFileForReading(file.DirFd, name.c_str());
    if (fd < 0) continue;
    const std::string key = FileKey(source.Job, fd);
    if (!key.empty() && !FPool.HasJob(key) &&
        FPool.Submit(key, static_cast<std::uint32_t>(source.Job), source.Parameters(next), fd))
      FPending.emplace_back(source.Job, key);
    ::close(fd);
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
      if (IsExecutable(candidate)) return candidate;
  }
  const std::string installed = std::string(LW_LIBEXEC_DIR) + "/listwright/listwright-reader";
  return IsExecutable(installed) ? installed : std::string();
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

// ---- jobs -----------------------------------------------------------------------------------

bool ReadDocumentJob(const std::string& path, std::string_view name, TOfficeDocInfo& info) {
  if (IsMSOfficeDocInfoFile(name)) return GetMSOfficeDocInfo(path, info);
  if (IsOpenOfficeDocInfoFile(name)) return GetOpenOfficeDocInfo(path, info);
  if (IsPDFDocInfoFile(name)) return GetPDFDocInfo(path, info);
  info.Clear();
  return false;
}

std::string EncodeDocumentJob(std::string_view name) {
  WireWriter w;
  w.Text(name);
  return w.Take();
}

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

std::string EncodeDocInfo(const TOfficeDocInfo& d) {
  WireWriter w;
  for (const std::string* t : {&d.Title, &d.Subject, &d.Author, &d.Keywords, &d.Comments, &d.Category,
                               &d.Template, &d.LastSavedBy, &d.RevisionNumber, &d.CreatingApplication,
                               &d.PageSizes})
    w.Text(*t);
  w.Int(d.EditingTimeSec);
  w.Real(d.LastPrinted);
  w.Real(d.Created);
  w.Real(d.LastSaved);
  w.Int(d.PageCount);
  w.Int(d.WordCount);
  w.Int(d.CharCount);
  w.Int(d.Found);
  return w.Take();
}

bool DecodeDocInfo(std::string_view data, TOfficeDocInfo& d) {
  d.Clear();
  WireReader r(data);
  for (std::string* t : {&d.Title, &d.Subject, &d.Author, &d.Keywords, &d.Comments, &d.Category, &d.Template,
                         &d.LastSavedBy, &d.RevisionNumber, &d.CreatingApplication, &d.PageSizes})
    r.Text(*t);
  std::int64_t found = 0;
  r.Int32(d.EditingTimeSec);
  r.Real(d.LastPrinted);
  r.Real(d.Created);
  r.Real(d.LastSaved);
  r.Int32(d.PageCount);
  r.Int32(d.WordCount);
  r.Int32(d.CharCount);
  r.Int(found);
  d.Found = static_cast<std::uint32_t>(found);
  if (!r.AtEnd()) d.Clear();
  return r.AtEnd();
}

std::string EncodeImageSize(const ImageSize& size) {
  WireWriter w;
  w.Int(size.Width);
  w.Int(size.Height);
  return w.Take();
}

bool DecodeImageSize(std::string_view data, ImageSize& size) {
  WireReader r(data);
  r.Int32(size.Width);
  r.Int32(size.Height);
  return r.AtEnd() && size.Width > 0 && size.Height > 0;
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

std::string EncodeMediaInfo(const TLmMediaInfo& m) {
  WireWriter w;
  w.Real(m.FDuration);
  w.Int(m.FBytesPerSek);
  w.Int(m.FWidth);
  w.Int(m.FHeight);
  w.Real(m.FAspectRatio);
  w.Text(m.FAspectRatioNice);
  w.Int(m.FFrames);
  w.Real(m.FFPS);
  w.Int(m.FYear);
  for (const std::string* t : {&m.FGenre, &m.FComment, &m.FTitle, &m.FArtist, &m.FAlbum}) w.Text(*t);
  w.Real(m.FAudioDuration);
  w.Int(m.FAudioBitRate);
  w.Int(m.FAudioSampleRate);
  w.Text(m.FAudioChannels);
  w.Int(m.FTrackNo);
  w.Text(m.FAudioCodecs);
  w.Text(m.FVideoCodecs);
  return w.Take();
}

bool DecodeMediaInfo(std::string_view data, TLmMediaInfo& m) {
  m.Clear();
  WireReader r(data);
  r.Real(m.FDuration);
  r.Int32(m.FBytesPerSek);
  r.Int32(m.FWidth);
  r.Int32(m.FHeight);
  r.Real(m.FAspectRatio);
  r.Text(m.FAspectRatioNice);
  r.Int(m.FFrames);
  r.Real(m.FFPS);
  r.Int32(m.FYear);
  for (std::string* t : {&m.FGenre, &m.FComment, &m.FTitle, &m.FArtist, &m.FAlbum}) r.Text(*t);
  r.Real(m.FAudioDuration);
  r.Int32(m.FAudioBitRate);
  r.Int32(m.FAudioSampleRate);
  r.Text(m.FAudioChannels);
  r.Int32(m.FTrackNo);
  r.Text(m.FAudioCodecs);
  r.Text(m.FVideoCodecs);
  if (!r.AtEnd()) m.Clear();
  return r.AtEnd();
}

bool RunReaderJob(const WorkerJob& job, std::string& reply) {
  if (job.Fd < 0) return false;
  switch (static_cast<ReaderJob>(job.Kind)) {
    case ReaderJob::Document: {
      WireReader r(job.Parameters);
      std::string name;
      if (!r.Text(name)) return false;
      TOfficeDocInfo info;
      if (!ReadDocumentJob(job.FdPath, name, info)) return false;
      reply = EncodeDocInfo(info);
      return true;
    }
    case ReaderJob::Picture: {
      const std::optional<ImageSize> size = ProbeImageSize(job.FdPath);
      if (!size) return false;
      reply = EncodeImageSize(*size);
      return true;
    }
    case ReaderJob::Exif: {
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
    case ReaderJob::Media: {
      TLmMediaInfo info;
      if (!info.LoadFromFile(job.FdPath)) return false;
      reply = EncodeMediaInfo(info);
      return true;
    }
  }
  return false;
}

}  // namespace lw
