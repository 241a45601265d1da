#include "scan/FolderReadAhead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/FileSystems.h"
#include "platform/ThreadPlacement.h"

namespace lw::walk {

namespace {

// How long the reporting thread waits for the reader before it asks whether to give up.
constexpr auto kPollInterval = std::chrono::milliseconds(20);
// Chunks kept for reuse (their names keep their buffers).
constexpr std::size_t kMaxSpare = 32;
// Looks before the reporting thread goes to sleep: the reader is usually a few microseconds
// from its next step or entry, and waking a sleeping thread costs more than that.
constexpr int kSpinsBeforeSleep = 400;
// The longest sleep for an entry in flight (the reader wakes the sleeper when it is done).
constexpr auto kEntryWait = std::chrono::milliseconds(2);
// Untaken names the reader keeps handed over before it reads statuses: about one chunk, so
// that the next folders' names are there when the reporting thread gets to them.
constexpr std::size_t kNamesAhead = EntryChunk::kChunk;
// Entries the reader reads before it looks for a reporting thread asleep on one of them (a
// fence each time): the sleeper waits a few status reads longer at most.
constexpr std::size_t kEntriesPerSignal = 4;
// Entries claimed at once (one atomic add on the chunk's counter, which the other thread
// reads too): by the reporting thread, which needs the first of them now, and by the reader,
// which looks at the other chunks' counters only between its claims.
constexpr std::size_t kClaimReporting = 4;
constexpr std::size_t kClaimReading = 4;
// Chunks handed over that the reader keeps track of; each keeps its folder open, so a tree of
// tiny folders holds no more than these few open for the look ahead.
constexpr std::size_t kMaxPending = 8;

std::size_t Untaken(const EntryChunk& chunk) {
  const std::size_t next = chunk.next.load(std::memory_order_relaxed);
  return next >= chunk.count ? 0 : chunk.count - next;
}

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

std::size_t EntryChunk::Take(const WalkCriteria& criteria, std::size_t most) {
  if (next.load(std::memory_order_relaxed) >= count) return 0;
  const std::size_t first = next.fetch_add(most, std::memory_order_relaxed);
  if (first >= count) return 0;
  const std::size_t end = std::min(count, first + most);
  std::size_t i = first;
  try {
    for (; i < end; ++i) {
      if (states[i].load(std::memory_order_relaxed) != kPending) continue;  // read while named
      FileEntry& e = entries[i];
      StatEntry(fd, e);
      std::int64_t size = 0;
      const bool passed = criteria.PassesStatusTests(e, size);
      states[i].store(passed ? kPassed : kFailed, std::memory_order_release);
    }
  } catch (...) {
    for (; i < end; ++i) states[i].store(kFailed, std::memory_order_release);  // nobody waits in vain
    throw;
  }
  return end - first;
}

bool FolderReadAhead::Passed(EntryChunk& chunk, std::size_t i) {
  int spins = 0;
  for (;;) {
    const std::uint8_t state = chunk.states[i].load(std::memory_order_acquire);
    if (state != EntryChunk::kPending) return state == EntryChunk::kPassed;
    if (chunk.Take(FCriteria, kClaimReporting) != 0) continue;
    // Entry i is being read on the reader thread: a few microseconds, unless that thread
    // has lost its processor; then sleep rather than keep the processor from it.
    if (++spins < kSpinsBeforeSleep) {
      Pause();
      continue;
    }
    std::unique_lock lock(FEntryMutex);
    chunk.waiter.store(true);
    FEntryRead.wait_for(lock, kEntryWait, [&] { return chunk.states[i].load() != EntryChunk::kPending; });
    chunk.waiter.store(false);
  }
}

FolderReadAhead::FolderReadAhead(ReadAheadSettings settings, const WalkCriteria& criteria,
                                 std::function<bool()> stopped)
    : FSettings(std::move(settings)), FCriteria(criteria), FStopped(std::move(stopped)) {}

FolderReadAhead::~FolderReadAhead() {
  Stop();
  if (FThread.joinable()) FThread.join();
}

void FolderReadAhead::Start() {
  if (FThread.joinable()) return;
  FThread = std::thread([this] { Run(); });
  // The reader works beside the walking thread for the whole walk: started on the walking
  // thread's processor, it would wait there until the scheduler moves it.
  KeepApart(FThread);
}

void FolderReadAhead::Stop() {
  FStop.store(true);
  {
    std::lock_guard lock(FMutex);
  }
  FConsumed.notify_all();
  FProduced.notify_all();
}

// --- the reporting thread's side

ReadAheadStep* FolderReadAhead::Next(const std::function<bool()>& poll) {
  if (FPos < FLocal.size()) return &FLocal[FPos++];
  // The steps replayed so far are done: their chunks are let go, their descriptors closed,
  // outside the lock.
  std::vector<std::shared_ptr<EntryChunk>> spare;
  for (ReadAheadStep& s : FLocal) {
    if (!s.chunk) continue;
    if (s.chunk->releases.fetch_add(1, std::memory_order_acq_rel) == 1) {
      s.chunk->fdRef.reset();
      spare.push_back(std::move(s.chunk));
    }
  }
  FLocal.clear();
  FPos = 0;
  for (int i = 0; i < kSpinsBeforeSleep && !FAvailable.load(std::memory_order_acquire); ++i) Pause();
  std::unique_lock lock(FMutex);
  for (auto& c : spare)
    if (FSpare.size() < kMaxSpare) FSpare.push_back(std::move(c));
  for (;;) {
    if (!FIncoming.empty()) {
      FLocal.swap(FIncoming);
      FIncomingEntries = FIncomingFolders = 0;
      FAvailable.store(false, std::memory_order_relaxed);
      if (FProducerWaiting) FConsumed.notify_one();
      return &FLocal[FPos++];
    }
    if (FDone) {
      if (FError) std::rethrow_exception(FError);
      return nullptr;
    }
    FConsumerWaiting = true;
    const bool woken = FProduced.wait_for(lock, kPollInterval, [this] { return !FIncoming.empty() || FDone; });
    FConsumerWaiting = false;
    if (!woken) {
      lock.unlock();
      if (poll && poll()) return nullptr;
      lock.lock();
    }
  }
}

// --- the reader thread

void FolderReadAhead::Run() {
  std::exception_ptr error;
  try {
    for (const auto& [path, depth] : FSettings.Locations) {
      if (Halted()) break;
      FPath = path;
      FDepthCounter = 0;
      FFrames.clear();
      ReadFolder(depth);
    }
    if (!Halted()) ReadStatuses(0);
  } catch (...) {
    error = std::current_exception();
  }
  DropPending();
  std::lock_guard lock(FMutex);
  FDone = true;
  FError = error;
  FProduced.notify_all();
}

bool FolderReadAhead::Halted() const {
  return FStop.load(std::memory_order_relaxed) || (FStopped && FStopped());
}

void FolderReadAhead::ReadStatuses(std::size_t keepAhead) {
  // A reporting thread asleep on an entry of a chunk is woken after a few more entries have
  // been read, or when this side turns to another chunk or stops: its one fence then covers
  // every entry read since (the state stores before it, the look at the sleeper after it).
  EntryChunk* unsignalled = nullptr;
  std::size_t sinceSignal = 0;
  auto signal = [&] {
    if (!unsignalled) return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (unsignalled->waiter.load()) {
      { std::lock_guard lock(FEntryMutex); }
      FEntryRead.notify_all();
    }
    unsignalled = nullptr;
    sinceSignal = 0;
  };
  struct SignalOnExit {
    decltype(signal)& s;
    ~SignalOnExit() { s(); }
  } signalOnExit{signal};
  while (!FPending.empty() && !Halted()) {
    // Chunks fully taken go first; they are done with on this side.
    if (Untaken(*FPending.front()) == 0) {
      signal();  // before the chunk may go
      Release(FPending.front());
      FPending.erase(FPending.begin());
      continue;
    }
    std::size_t untaken = 0;
    for (const auto& c : FPending) untaken += Untaken(*c);
    if (untaken <= keepAhead && FPending.size() <= kMaxPending) return;
    // The reporting thread takes the oldest chunk's entries one by one; reading the next
    // chunk's meanwhile keeps the two from waiting for each other's entry in flight.
    EntryChunk& chunk = FPending.size() > 1 && Untaken(*FPending[1]) > 0 ? *FPending[1] : *FPending.front();
    if (unsignalled != &chunk) signal();
    unsignalled = &chunk;  // also when the entry's test throws: its state is set before
    const std::size_t taken = chunk.Take(FCriteria, kClaimReading);
    if (taken == 0) continue;
    sinceSignal += taken;
    if (sinceSignal >= kEntriesPerSignal) signal();
  }
}

void FolderReadAhead::DropPending() {
  for (auto& chunk : FPending) Release(chunk);
  FPending.clear();
}

bool FolderReadAhead::Leaving() const {
  if (Halted()) return true;
  const std::uint64_t abandoned = FAbandon.load(std::memory_order_relaxed);
  if (abandoned == 0 || FFrames.empty() || abandoned > FFrames.back().id) return false;
  for (const Frame& f : FFrames)
    if (f.id == abandoned) return true;
  return false;
}

std::shared_ptr<UniqueFd> FolderReadAhead::TopFd() {
  if (FFrames.back().fd && FFrames.back().fd->Valid()) return FFrames.back().fd;
  std::size_t j = FFrames.size() - 1;
  while (j > 0 && !(FFrames[j].fd && FFrames[j].fd->Valid())) --j;
  if (!FFrames[j].fd || !FFrames[j].fd->Valid()) return nullptr;
  int cur = FFrames[j].fd->Get();
  UniqueFd temp;
  for (std::size_t k = j + 1; k < FFrames.size(); ++k) {
    temp = OpenDirAt(cur, FFrames[k].name.c_str());
    if (!temp.Valid()) return nullptr;
    cur = temp.Get();
  }
  return std::make_shared<UniqueFd>(std::move(temp));
}

bool FolderReadAhead::IsAncestor(const struct stat& st) const {
  for (const Frame& f : FFrames)
    if (f.dev == st.st_dev && f.ino == st.st_ino) return true;
  return false;
}

bool FolderReadAhead::MayEnter(const std::string& name) {
  if (!FSettings.SkipPseudoFileSystems && !FSettings.OneFileSystem) return true;
  if (FFrames.empty() || FFrames.back().dev == 0) return true;
  const std::shared_ptr<UniqueFd> dir = TopFd();
  if (!dir) return true;
  const int fd = dir->Get();
  const dev_t only = FSettings.OneFileSystem ? FFrames.front().dev : 0;
  if (!FSettings.SkipPseudoFileSystems) {
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) return true;
    return st.st_dev == FFrames.back().dev || st.st_dev == only;
  }
  return MayEnterFolder(fd, name.c_str(), FFrames.back().dev, only);
}

ReadAheadStep FolderReadAhead::NewStep(ReadAheadStep::Kind kind) {
  ReadAheadStep s;
  s.kind = kind;
  return s;
}

std::shared_ptr<EntryChunk> FolderReadAhead::NewChunk(const std::shared_ptr<UniqueFd>& fdRef, int fd) {
  std::shared_ptr<EntryChunk> chunk;
  {
    std::lock_guard lock(FMutex);
    if (!FSpare.empty()) {
      chunk = std::move(FSpare.back());
      FSpare.pop_back();
    }
  }
  if (!chunk) chunk = std::make_shared<EntryChunk>();
  chunk->count = 0;
  chunk->fd = fd;
  chunk->fdRef = fdRef;
  chunk->next.store(0, std::memory_order_relaxed);
  chunk->releases.store(0, std::memory_order_relaxed);
  return chunk;
}

void FolderReadAhead::Release(std::shared_ptr<EntryChunk>& chunk) {
  if (chunk->releases.fetch_add(1, std::memory_order_acq_rel) == 1) {
    chunk->fdRef.reset();
    std::lock_guard lock(FMutex);
    if (FSpare.size() < kMaxSpare) FSpare.push_back(std::move(chunk));
  }
  chunk.reset();
}

void FolderReadAhead::Push(ReadAheadStep&& step) {
  std::unique_lock lock(FMutex);
  while (!FStop.load(std::memory_order_relaxed) &&
         (FIncomingEntries >= kMaxEntries || FIncomingFolders >= kMaxOpenFolders)) {
    // The stream is full: statuses still to read come before waiting.
    bool untaken = false;
    for (const auto& c : FPending) untaken = untaken || Untaken(*c) > 0;
    if (untaken) {
      lock.unlock();
      ReadStatuses(0);
      lock.lock();
      continue;
    }
    FProducerWaiting = true;
    FConsumed.wait(lock);
    FProducerWaiting = false;
  }
  if (FStop.load(std::memory_order_relaxed)) return;
  if (step.chunk) FIncomingEntries += step.chunk->count;
  if (step.kind == ReadAheadStep::Open) ++FIncomingFolders;
  FIncoming.push_back(std::move(step));
  FAvailable.store(true, std::memory_order_release);
  if (FConsumerWaiting) FProduced.notify_one();
}

void FolderReadAhead::ReadFolder(std::int32_t depth) {
  if (Leaving()) return;
  const std::string folder = WithoutSlash(FPath);
  if (FCriteria.IsSkipped(FPath, folder, FScratch)) return;

  // Open the folder: the location by its path, every other one relative to its parent.
  Frame frame;
  frame.id = ++FLastId;
  UniqueFd fd;
  if (FFrames.empty()) {
    fd = OpenDirPath(FPath);
  } else {
    frame.name = std::string(LastComponent(folder));
    const std::shared_ptr<UniqueFd> parent = TopFd();
    if (parent) fd = OpenDirAt(parent->Get(), frame.name.c_str());
    else errno = EBADF;
  }
  ReadAheadStep open = NewStep(ReadAheadStep::Open);
  open.id = frame.id;
  if (!fd.Valid()) {
    open.error = errno;
  } else {
    struct stat st;
    if (::fstat(fd.Get(), &st) == 0) {
      if (IsAncestor(st)) {  // the same folder again below itself
        open.error = ELOOP;
        fd.Reset();
      } else {
        frame.dev = st.st_dev;
        frame.ino = st.st_ino;
      }
    }
  }
  const int rawFd = fd.Get();
  frame.fd = std::make_shared<UniqueFd>(std::move(fd));
  Push(std::move(open));
  FFrames.push_back(std::move(frame));

  const bool stepDown = depth < 0 || FDepthCounter < depth || FSettings.CountSizeFilesInAllSubdirs;
  const bool wantSubdirs = FSettings.ListAllFolders || stepDown;
  std::vector<std::string> subdirs;
  if (FSettings.ListFolderFirst) {
    if (rawFd >= 0 && wantSubdirs && !Leaving()) {
      ReadEntries(FFrames.back().fd, rawFd, false, &subdirs);
      if (FFrames.size() > kMaxOpenLevels) FFrames.back().fd.reset();
      ReadSubfolders(subdirs, depth, folder, stepDown);
    }
    Push(NewStep(ReadAheadStep::SubsEnd));
    if (rawFd >= 0 && !Leaving()) {
      const std::shared_ptr<UniqueFd> again = TopFd();
      if (again && again->Valid()) {
        if (again->Get() == rawFd) ::lseek(rawFd, 0, SEEK_SET);
        ReadEntries(again, again->Get(), true, nullptr);
      }
    }
    Push(NewStep(ReadAheadStep::FilesEnd));
  } else {
    if (rawFd >= 0 && !Leaving())
      ReadEntries(FFrames.back().fd, rawFd, true, wantSubdirs ? &subdirs : nullptr);
    if (FFrames.size() > kMaxOpenLevels) FFrames.back().fd.reset();
    Push(NewStep(ReadAheadStep::FilesEnd));
    ReadSubfolders(subdirs, depth, folder, stepDown);
    Push(NewStep(ReadAheadStep::SubsEnd));
  }
  ReadAheadStep close = NewStep(ReadAheadStep::Close);
  close.id = FFrames.back().id;
  FFrames.pop_back();
  Push(std::move(close));
}

void FolderReadAhead::ReadEntries(const std::shared_ptr<UniqueFd>& fdRef, int fd, bool testFiles,
                                  std::vector<std::string>* subdirs) {
  DirReader reader(fd, FBuffer);
  std::shared_ptr<EntryChunk> chunk;
  // Hands the names over, then reads statuses of what was handed over while more than about
  // a chunk of names waits for the reporting thread.
  auto flush = [&] {
    if (chunk->count == 0) {  // nothing to hand over: straight back for reuse
      chunk->fdRef.reset();
      std::lock_guard lock(FMutex);
      if (FSpare.size() < kMaxSpare) FSpare.push_back(std::move(chunk));
      chunk.reset();
      return;
    }
    ReadAheadStep s = NewStep(ReadAheadStep::Files);
    s.chunk = chunk;
    Push(std::move(s));
    FPending.push_back(std::move(chunk));
    chunk.reset();
    ReadStatuses(kNamesAhead);
  };
  std::string_view name;
  DirEntryType type;
  std::size_t seen = 0;
  while (reader.Next(name, type)) {
    if ((++seen & 255) == 0 && Leaving()) break;
    if (!chunk) chunk = NewChunk(fdRef, fd);
    FileEntry& e = chunk->entries[chunk->count];
    bool known = false;
    if (type == DirEntryType::Unknown) {  // the file system does not tell: ask the status
      e.Name.assign(name);
      e.DirFd = fd;
      type = StatEntry(fd, e) ? (e.IsDirectory() ? DirEntryType::Directory : DirEntryType::Other)
                              : DirEntryType::Other;
      known = true;
    }
    if (subdirs && type == DirEntryType::Directory) subdirs->emplace_back(name);
    if (!testFiles || !FCriteria.PassesNameTests(name, type, FScratch)) continue;
    std::uint8_t state = EntryChunk::kPending;
    if (known) {
      std::int64_t size = 0;
      state = FCriteria.PassesStatusTests(e, size) ? EntryChunk::kPassed : EntryChunk::kFailed;
    } else {
      e.Name.assign(name);
      e.DirFd = fd;
    }
    chunk->states[chunk->count].store(state, std::memory_order_relaxed);
    if (++chunk->count == EntryChunk::kChunk) {
      flush();
      if (Leaving()) break;
    }
  }
  if (chunk) flush();
  if (reader.Error() != 0) {
    ReadAheadStep s = NewStep(ReadAheadStep::ReadError);
    s.error = reader.Error();
    Push(std::move(s));
  }
}

void FolderReadAhead::ReadSubfolders(std::vector<std::string>& subdirs, std::int32_t depth,
                                     const std::string& folder, bool stepDown) {
  for (std::string& name : subdirs) {
    if (Leaving()) break;
    if (folder == "/" && SameTextIgnoringCase(name, "$RECYCLE.BIN")) continue;
    ReadAheadStep s = NewStep(ReadAheadStep::Sub);
    if (FSettings.ListAllFolders) {
      const std::shared_ptr<UniqueFd> dir = TopFd();
      if (dir && dir->Valid()) {
        FileEntry& e = s.entry;
        e.Name = name;
        e.DirFd = dir->Get();
        if (StatEntry(dir->Get(), e)) {
          s.listed = true;
          s.fd = dir;
        }
      }
    }
    s.enter = stepDown && MayEnter(name);
    const bool enter = s.enter;
    s.name = name;
    Push(std::move(s));
    if (!enter) continue;
    ++FDepthCounter;
    const std::size_t oldLen = FPath.size();
    FPath += name;
    FPath += '/';
    std::string().swap(name);  // the name lives on in the path now
    ReadFolder(depth);
    FPath.resize(oldLen);
    --FDepthCounter;
  }
}

}  // namespace lw::walk
