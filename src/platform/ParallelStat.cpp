#include "platform/ParallelStat.h"

#include <sched.h>

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace lw {

namespace {

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

void Relax(unsigned& spins) {
  // An entry in flight on the other thread takes a few microseconds: spin briefly, then give
  // the core away (a loaded machine may have descheduled the other thread).
  if (++spins < 64) Pause();
  else std::this_thread::yield();
}

// How long the helper keeps looking for the next batch before it sleeps: the first quarter
// spinning, then giving the processor to others between looks. Between two folders the
// walking thread needs some ten to a few hundred microseconds; waking a sleeping thread takes
// about as long, which would leave the helper nothing to do.
constexpr auto kHelperSpin = std::chrono::milliseconds(2);

// A helper only pays where it gets a processor of its own.
bool SeveralProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 1;
  return std::thread::hardware_concurrency() > 1;
}

}  // namespace

ParallelStat::ParallelStat(bool helper) {
  if (helper && SeveralProcessors()) FHelper = std::thread([this] { HelperLoop(); });
}

ParallelStat::~ParallelStat() {
  if (!FHelper.joinable()) return;
  {
    std::lock_guard lock(FMutex);
    FStop.store(true);
  }
  FWake.notify_one();
  FHelper.join();
}

void ParallelStat::Begin(int dirFd, FileEntry* entries, std::size_t count) {
  if (FStatesSize < count) {
    FStates = std::make_unique<std::atomic<std::uint8_t>[]>(count);
    FStatesSize = count;
  }
  for (std::size_t i = 0; i < count; ++i) FStates[i].store(kPending, std::memory_order_relaxed);
  FDirFd = dirFd;
  FEntries = entries;
  FCount = count;
  FNext.store(0, std::memory_order_relaxed);
  if (count < kMinShared || !FHelper.joinable()) return;
  // Publishing the batch number releases the fields above to the helper.
  FBatch.store(++FLastBatch);
  if (FHelperSleeping.load()) {
    { std::lock_guard lock(FMutex); }
    FWake.notify_one();
  }
}

bool ParallelStat::TakeOne() {
  if (FNext.load(std::memory_order_relaxed) >= FCount) return false;
  const std::size_t i = FNext.fetch_add(1, std::memory_order_relaxed);
  if (i >= FCount) return false;
  StatEntry(FDirFd, FEntries[i]);
  FStates[i].store(kDone, std::memory_order_release);
  return true;
}

void ParallelStat::Wait(std::size_t i) {
  unsigned spins = 0;
  while (FStates[i].load(std::memory_order_acquire) != kDone) {
    // Read ahead instead of idling while the helper finishes entry i.
    if (!TakeOne()) Relax(spins);
  }
}

void ParallelStat::End() {
  // No helper joins the batch from now on (it checks the number again after saying it is
  // busy), nobody takes another entry, and the helper finishes the one it holds, if any.
  FBatch.store(0);
  FNext.store(FCount, std::memory_order_relaxed);
  unsigned spins = 0;
  while (FHelperBusy.load()) Relax(spins);
  FEntries = nullptr;
  FCount = 0;
}

bool ParallelStat::NewBatch(std::uint64_t seen) const {
  const std::uint64_t b = FBatch.load();
  return b != 0 && b != seen;
}

void ParallelStat::HelperLoop() {
  std::uint64_t seen = 0;
  for (;;) {
    // Look for the next batch for a while, then sleep until one comes.
    const auto start = std::chrono::steady_clock::now();
    bool yielding = false;
    unsigned spins = 0;
    while (!FStop.load(std::memory_order_relaxed) && !NewBatch(seen)) {
      // Spin on the processor at first, then let other threads run in between.
      if (yielding) std::this_thread::yield();
      else Pause();
      if ((++spins & 63) != 0) continue;
      const auto waited = std::chrono::steady_clock::now() - start;
      yielding = waited > kHelperSpin / 4;
      if (waited > kHelperSpin) {
        std::unique_lock lock(FMutex);
        FHelperSleeping.store(true);
        FWake.wait(lock, [&] { return FStop.load() || NewBatch(seen); });
        FHelperSleeping.store(false);
      }
    }
    if (FStop.load()) return;
    const std::uint64_t batch = FBatch.load();
    FHelperBusy.store(true);
    if (FBatch.load() == batch && batch != 0) {
      seen = batch;
      while (TakeOne()) {
      }
    }
    FHelperBusy.store(false);
  }
}

}  // namespace lw
