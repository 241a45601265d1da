#pragma once
// The folder reading of a walk on a thread of its own. It walks the locations in exactly the
// order the reporting thread will (each folder's files, then its subfolders one by one, or
// the other way round), reads every folder with getdents64 and applies the name tests, and
// hands the results over as a stream of steps:
//
//   Open(id, error) [Files(chunk)... ReadError?] FilesEnd [Sub(name)...] SubsEnd Close(id)
//
// (subfolders first when they come first), where each Sub that is entered is followed by that
// folder's own steps. A chunk goes over as soon as its names are known; its statuses (statx)
// and the tests on them are then shared: the reporting thread takes the entries nobody has
// taken yet when it gets there, and the reader keeps about one chunk of names ahead of it
// (reading the next folders' names, which only it can do) and otherwise reads statuses of
// the chunks handed over, the one after the reporting thread's first. So the reporting thread
// finds names waiting at every folder change instead of waiting for the next folder to be
// read, and both threads read statuses while there are any to read.
//
// The reporting thread replays the stream and fires the events, so they come in the same
// order and with the same values as when one thread does everything. Memory and open
// descriptors stay bounded: the stream holds at most a few thousand entries and a few dozen
// open folders, and the reader waits for room.
//
// A folder the reporting thread decides to skip after it has been read (its new-folder event
// said so) is abandoned: the reader leaves it at its next look and the reporting thread drops
// its steps up to its Close.

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/DirEnum.h"
#include "scan/WalkRules.h"

namespace lw::walk {

/// Up to kChunk file candidates of one folder, named by the reader. Their statuses are read
/// by whichever thread comes first: the reader right after handing the chunk over, the
/// reporting thread when it reaches an entry nobody has taken yet. Entries are taken in
/// order, so the reporting thread never waits long for one in flight on the other thread.
/// What both threads write sits on cache lines of its own: the claim counter (one atomic
/// add per claim), the states, and the hand-back counters; the fields the reader sets before
/// handing the chunk over are only read afterwards.
struct EntryChunk {
  static constexpr std::size_t kChunk = 256;
  static constexpr std::size_t kLine = 64;
  enum : std::uint8_t { kPending = 0, kPassed = 1, kFailed = 2 };

  std::vector<FileEntry> entries = std::vector<FileEntry>(kChunk);
  std::size_t count = 0;
  int fd = -1;
  std::shared_ptr<UniqueFd> fdRef;  ///< keeps the folder open
  alignas(kLine) std::array<std::atomic<std::uint8_t>, kChunk> states{};
  alignas(kLine) std::atomic<std::size_t> next{0};  ///< the next entry nobody has taken
  alignas(kLine) std::atomic<int> releases{0};      ///< both threads let go: the chunk may be reused
  std::atomic<bool> waiter{false};   ///< the reporting thread sleeps until an entry is read

  /// Claims up to `most` entries nobody has taken (one atomic add), reads their statuses and
  /// tests them, in order; returns how many were claimed (0: none is left).
  std::size_t Take(const WalkCriteria& criteria, std::size_t most);
};

/// One step of the stream. Descriptors are shared: the folder stays open while a step that
/// reports one of its entries is waiting or being reported.
struct ReadAheadStep {
  enum Kind : std::uint8_t { Open, Files, ReadError, FilesEnd, Sub, SubsEnd, Close };
  Kind kind = Open;
  int error = 0;            ///< Open: why the folder could not be opened (0: it is open); ReadError
  std::uint64_t id = 0;     ///< Open, Close: the folder's number in walking order
  std::shared_ptr<EntryChunk> chunk;  ///< Files
  std::shared_ptr<UniqueFd> fd;  ///< Sub: the folder holding the subfolder (when listed)
  FileEntry entry;          ///< Sub: the subfolder's own status (when listed)
  std::string name;         ///< Sub: the subfolder's name
  bool listed = false;      ///< Sub: `entry` holds its status (folders are listed, lfAll)
  bool enter = false;       ///< Sub: the walk steps into it; its steps follow
};

/// What the reader needs to know of the walk.
struct ReadAheadSettings {
  /// The locations: absolute paths with trailing "/", and their depths.
  std::vector<std::pair<std::string, std::int32_t>> Locations;
  bool ListFolderFirst = false;
  bool ListAllFolders = false;  ///< lfAll: every subfolder is reported with its status
  bool CountSizeFilesInAllSubdirs = false;
  bool SkipPseudoFileSystems = true;
  bool OneFileSystem = false;
};

class FolderReadAhead {
 public:
  /// What the stream may hold before the reader waits: entries, and folders kept open.
  static constexpr std::size_t kMaxEntries = 4096;
  static constexpr std::size_t kMaxOpenFolders = 48;

  /// `criteria` must outlive the reader; `stopped` answers whether the walk was aborted.
  FolderReadAhead(ReadAheadSettings settings, const WalkCriteria& criteria, std::function<bool()> stopped);
  /// Stops the reader and waits for it.
  ~FolderReadAhead();
  FolderReadAhead(const FolderReadAhead&) = delete;
  FolderReadAhead& operator=(const FolderReadAhead&) = delete;

  void Start();
  /// The next step, waiting for it. While waiting, `poll` is asked now and then whether to give
  /// up (then nullptr). Also nullptr when the stream has ended. The step stays valid until the
  /// next call. An error that ended the reader is thrown here.
  ReadAheadStep* Next(const std::function<bool()>& poll);
  /// Whether entry i of a Files step passed the tests. Entries nobody has taken yet are read
  /// here; one being read on the reader thread is waited for.
  bool Passed(EntryChunk& chunk, std::size_t i);
  /// The folder with this number is not wanted: the reader leaves it at its next look.
  void Abandon(std::uint64_t id) { FAbandon.store(id, std::memory_order_relaxed); }
  /// Ends the reading (the walk was stopped).
  void Stop();

 private:
  struct Frame {
    std::shared_ptr<UniqueFd> fd;
    std::string name;
    dev_t dev = 0;
    ino_t ino = 0;
    std::uint64_t id = 0;
  };

  // --- reader thread
  void Run();
  void ReadFolder(std::int32_t depth);
  void ReadEntries(const std::shared_ptr<UniqueFd>& fdRef, int fd, bool testFiles,
                   std::vector<std::string>* subdirs);
  void ReadSubfolders(std::vector<std::string>& subdirs, std::int32_t depth, const std::string& folder,
                      bool stepDown);
  bool Halted() const;
  /// Reads statuses of the chunks handed over until no more than `keepAhead` of their entries
  /// are left untaken (0: all of them); chunks fully taken are let go.
  void ReadStatuses(std::size_t keepAhead);
  /// Lets go of the chunks handed over without reading further statuses (the walk stops).
  void DropPending();
  bool Leaving() const;
  std::shared_ptr<UniqueFd> TopFd();
  bool IsAncestor(const struct stat& st) const;
  bool MayEnter(const std::string& name);
  ReadAheadStep NewStep(ReadAheadStep::Kind kind);
  std::shared_ptr<EntryChunk> NewChunk(const std::shared_ptr<UniqueFd>& fdRef, int fd);
  /// Lets go of a chunk; the second thread to do so puts it back for reuse.
  void Release(std::shared_ptr<EntryChunk>& chunk);
  void Push(ReadAheadStep&& step);

  ReadAheadSettings FSettings;
  const WalkCriteria& FCriteria;
  std::function<bool()> FStopped;
  std::thread FThread;

  // Reader state.
  std::vector<Frame> FFrames;
  std::string FPath;  // folder being read, trailing "/"
  std::int32_t FDepthCounter = 0;
  std::uint64_t FLastId = 0;
  DirBuffer FBuffer;
  std::u32string FScratch;
  /// Chunks handed over whose entries may not all have been taken yet, oldest first.
  std::vector<std::shared_ptr<EntryChunk>> FPending;

  // The stream between the threads.
  std::mutex FMutex;
  std::condition_variable FProduced, FConsumed;
  std::vector<ReadAheadStep> FIncoming;
  std::size_t FIncomingEntries = 0, FIncomingFolders = 0;
  std::vector<std::shared_ptr<EntryChunk>> FSpare;
  std::atomic<bool> FAvailable{false};  ///< FIncoming holds steps
  bool FDone = false;
  bool FConsumerWaiting = false, FProducerWaiting = false;
  std::exception_ptr FError;
  std::atomic<bool> FStop{false};
  // The reporting thread waiting for an entry in flight on the reader thread.
  std::mutex FEntryMutex;
  std::condition_variable FEntryRead;
  std::atomic<std::uint64_t> FAbandon{0};

  // Reporting thread's side: the steps taken over, and the one being replayed.
  std::vector<ReadAheadStep> FLocal;
  std::size_t FPos = 0;
};

}  // namespace lw::walk
