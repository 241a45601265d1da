#pragma once
// Checksums of many files on both cores: the walk opens each file and queues it, worker
// threads digest whole files side by side (one file is hashed while the next is read), and
// the results come back tagged with the caller's number for the file, in any order.
//
// The largest waiting file is taken first. A worker that finds nothing waiting joins a worker
// that is busy with a large file: from the next chunk on the joiner reads the file and feeds
// every digest but the slowest into the owner's digests, and the owner digests the same
// chunks with the slowest one. The joiner goes back to the queue as soon as files wait there
// again, and the owner reads on alone. So the last large files of a run keep both cores busy.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "columns/Checksums.h"

namespace lw {

class ChecksumPipeline {
 public:
  /// One file's digests; `Ok` false when it could not be opened or read (digests empty).
  struct Result {
    std::int64_t Id = 0;
    bool Ok = false;
    ChecksumResult Digests;
  };

  /// Files waiting for a worker, at most (each holds an open descriptor).
  static constexpr std::size_t kMaxWaiting = 32;
  /// Bytes read per system call.
  static constexpr std::size_t kChunkSize = 256 * 1024;
  /// Chunks read ahead by a joined worker.
  static constexpr std::size_t kRing = 8;
  /// Files from this size on may be shared by two workers.
  static constexpr std::uint64_t kShareMinSize = 4u << 20;

  /// `workers` threads (at least one), started on the first Add.
  explicit ChecksumPipeline(unsigned workers = 2);
  /// Stops the workers; files not yet digested are dropped.
  ~ChecksumPipeline();
  ChecksumPipeline(const ChecksumPipeline&) = delete;
  ChecksumPipeline& operator=(const ChecksumPipeline&) = delete;

  /// Opens `name` (relative to `dirFd`, as FileChecksummer::Compute does) and queues it for
  /// the digests `kinds`. Waits while kMaxWaiting files are queued. A file that cannot be
  /// opened gives its failed result at once.
  void Add(std::int64_t id, int dirFd, const char* name, unsigned kinds);
  /// Moves the results finished so far to the end of `out`.
  void TakeResults(std::vector<Result>& out);
  /// Waits until every queued file is done, then moves all results to the end of `out`.
  void Finish(std::vector<Result>& out);
  /// Gives up: queued files are dropped, files being read stop at their next chunk.
  void Cancel();

  /// How often a worker joined another one's file (for tests and measurements).
  std::uint64_t Joins() const { return FJoins.load(); }

  /// The read call the workers use; tests put one here that fails in the middle of a file.
  /// Set before the first Add.
  using ReadFunction = ssize_t (*)(int fd, void* buffer, std::size_t size);
  ReadFunction Read = &::read;

 private:
  struct Job {
    std::int64_t Id;
    int Fd;
    unsigned Kinds;
    std::uint64_t Size;
  };
  struct Worker;
  void WorkerLoop(Worker& self);
  Worker* HelpCandidate(const Worker& self) const;
  bool Digest(Worker& self, const Job& job, ChecksumResult& out);
  bool DigestShared(Worker& self, unsigned own);
  bool Help(Worker& owner);

  unsigned FWorkerCount;
  std::vector<std::unique_ptr<Worker>> FWorkers;
  std::mutex FMutex;
  std::condition_variable FWorkCv;  // workers wait for jobs or a file to join
  std::condition_variable FRoomCv;  // Add waits for room, Finish for the end
  std::deque<Job> FJobs;
  std::vector<Result> FResults;
  std::size_t FBusy = 0;
  bool FQuit = false;
  std::atomic<bool> FCancelled{false};
  std::atomic<std::size_t> FWaiting{0};  // FJobs.size(), read by joined workers between chunks
  std::atomic<std::uint64_t> FJoins{0};
};

}  // namespace lw
