#pragma once
// Status reads of a folder's entries on two threads. The walk hands over a batch of entries
// (names set), takes their statuses in order, and meanwhile a helper thread reads ahead with
// statx. Whichever thread is free takes the next unread entry, so the kernel work of a large
// folder is shared while the walking thread goes on with the entries already read.
//
// The walking thread never waits for the helper to be scheduled: an entry nobody has taken
// yet is read by the walking thread itself. Small batches are read by the walking thread
// alone (waking the helper would cost more than it saves), and so is everything where the
// process may use one processor only (there is no helper then).

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/DirEnum.h"

namespace lw {

class ParallelStat {
 public:
  /// Batches smaller than this are read by the calling thread alone.
  static constexpr std::size_t kMinShared = 8;

  /// With `helper` false everything is read on the calling thread.
  explicit ParallelStat(bool helper = true);
  ~ParallelStat();
  ParallelStat(const ParallelStat&) = delete;
  ParallelStat& operator=(const ParallelStat&) = delete;

  /// Starts a batch: the statuses of entries[0..count) (Name set) relative to `dirFd`. The
  /// entries and the descriptor must stay valid until End.
  void Begin(int dirFd, FileEntry* entries, std::size_t count);
  /// Returns once entry `i` holds its status (StatEntry's result is in its StatOk).
  void Wait(std::size_t i);
  /// Ends the batch (also early): afterwards the helper no longer touches the entries.
  /// Entries not waited for may or may not hold a status.
  void End();

 private:
  enum : std::uint8_t { kPending = 0, kDone = 1 };

  // Reads the next entry nobody has taken; false when none is left.
  bool TakeOne();
  bool NewBatch(std::uint64_t seen) const;
  void HelperLoop();

  // The batch, written by the walking thread before it publishes the batch's number.
  int FDirFd = -1;
  FileEntry* FEntries = nullptr;
  std::size_t FCount = 0;
  std::unique_ptr<std::atomic<std::uint8_t>[]> FStates;
  std::size_t FStatesSize = 0;
  std::atomic<std::size_t> FNext{0};  ///< the next entry nobody has taken
  std::uint64_t FLastBatch = 0;

  // Hand-over to the helper. The flags use sequentially consistent order: a helper that says
  // it is busy and then still sees the batch open is seen busy by End, and a helper that goes
  // to sleep either sees the new batch or is seen sleeping by Begin.
  std::atomic<std::uint64_t> FBatch{0};  ///< number of the batch open for the helper, 0 none
  std::atomic<bool> FHelperBusy{false};
  std::atomic<bool> FHelperSleeping{false};
  std::atomic<bool> FStop{false};
  std::mutex FMutex;
  std::condition_variable FWake;
  std::thread FHelper;
};

}  // namespace lw
