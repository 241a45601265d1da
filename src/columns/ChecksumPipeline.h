#pragma once
// Checksums of many files on both cores: the walk opens each file and queues it, worker
// threads digest whole files side by side (one file is hashed while the next is read), and
// the results come back tagged with the caller's number for the file, in any order.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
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
  static constexpr std::size_t kMaxWaiting = 16;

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

 private:
  struct Job {
    std::int64_t Id;
    int Fd;
    unsigned Kinds;
  };
  void WorkerLoop();

  unsigned FWorkerCount;
  std::vector<std::thread> FWorkers;
  std::mutex FMutex;
  std::condition_variable FWorkCv;  // workers wait for jobs
  std::condition_variable FRoomCv;  // Add waits for room, Finish for the end
  std::deque<Job> FJobs;
  std::vector<Result> FResults;
  std::size_t FBusy = 0;
  bool FQuit = false;
  std::atomic<bool> FCancelled{false};
};

}  // namespace lw
