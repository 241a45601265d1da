#include "columns/ChecksumPipeline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/ReadOnlyFile.h"

namespace lw {

namespace {

ssize_t ReadChunk(ChecksumPipeline::ReadFunction readFn, int fd, unsigned char* buffer,
                  std::size_t size) {
  for (;;) {
    const ssize_t n = readFn(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

// One worker thread with its digests. While it digests a file big enough to share, another
// worker may join it; what the two share is guarded by `Mutex`.
struct ChecksumPipeline::Worker {
  enum class Phase { Idle, Alone, Shared };

  DigestSet Digests;
  std::vector<unsigned char> Buffer = std::vector<unsigned char>(kChunkSize);
  std::thread Thread;

  // Under the pipeline's mutex.
  bool Sharable = false;  // digesting a file of at least kShareMinSize
  bool Helped = false;    // another worker has set out to join it
  std::int64_t JobId = 0;

  // Under Mutex.
  std::mutex Mutex;
  std::condition_variable Cv;
  Phase State = Phase::Idle;
  std::uint64_t Serial = 0;  // counts files, so a joiner never joins the wrong one
  int Fd = -1;
  unsigned HelperKinds = 0;
  std::vector<std::vector<unsigned char>> Ring;  // made on the first join
  std::size_t Lengths[kRing] = {};
  std::uint64_t Produced = 0;  // chunks the joiner has read and fed (this join)
  std::uint64_t Consumed = 0;  // chunks the owner has fed (this join)
  bool End = false;            // the joiner met the end of the file, or failed (Failed)
  bool Failed = false;
  bool Left = false;  // the joiner went back to the queue
  bool OwnerWaiting = false;
  bool HelperWaiting = false;

  // Set by a joiner, seen by the owner between chunks.
  std::atomic<bool> JoinWanted{false};

  // The owner takes `fd`: called under the pipeline's mutex, so a joiner that finds the
  // worker sharable also finds it digesting.
  void Start(int fd) {
    std::lock_guard lock(Mutex);
    State = Phase::Alone;
    Fd = fd;
  }
  void Stop() {
    {
      std::lock_guard lock(Mutex);
      State = Phase::Idle;
      ++Serial;
      Fd = -1;
      JoinWanted.store(false);
    }
    Cv.notify_all();
  }
};

ChecksumPipeline::ChecksumPipeline(unsigned workers) : FWorkerCount(workers == 0 ? 1 : workers) {}

ChecksumPipeline::~ChecksumPipeline() {
  Cancel();
  {
    std::lock_guard lock(FMutex);
    FQuit = true;
  }
  FWorkCv.notify_all();
  for (auto& w : FWorkers)
    if (w->Thread.joinable()) w->Thread.join();
}

void ChecksumPipeline::Add(std::int64_t id, int dirFd, const char* name, unsigned kinds) {
  const int fd = OpenRegularFileForReading(dirFd, name);
  struct stat st {};
  const bool sized = fd >= 0 && ::fstat(fd, &st) == 0;
  std::unique_lock lock(FMutex);
  if (!sized || FCancelled.load()) {
    if (fd >= 0) ::close(fd);
    FResults.push_back(Result{id, false, {}});
    return;
  }
  if (FWorkers.empty()) {
    for (unsigned i = 0; i < FWorkerCount; ++i) FWorkers.push_back(std::make_unique<Worker>());
    for (auto& w : FWorkers) w->Thread = std::thread([this, &self = *w] { WorkerLoop(self); });
  }
  FRoomCv.wait(lock, [this] { return FJobs.size() < kMaxWaiting || FCancelled.load(); });
  if (FCancelled.load()) {
    ::close(fd);
    FResults.push_back(Result{id, false, {}});
    return;
  }
  FJobs.push_back(Job{id, fd, kinds, static_cast<std::uint64_t>(st.st_size)});
  FWaiting.store(FJobs.size());
  lock.unlock();
  FWorkCv.notify_one();
}

ChecksumPipeline::Worker* ChecksumPipeline::HelpCandidate(const Worker& self) const {
  if (FCancelled.load() || FWorkers.size() < 2) return nullptr;
  for (const auto& w : FWorkers)
    if (w.get() != &self && w->Sharable && !w->Helped) return w.get();
  return nullptr;
}

void ChecksumPipeline::WorkerLoop(Worker& self) {
  std::unique_lock lock(FMutex);
  for (;;) {
    Worker* owner = nullptr;
    FWorkCv.wait(lock, [&] {
      return FQuit || !FJobs.empty() || (owner = HelpCandidate(self)) != nullptr;
    });
    if (!FJobs.empty()) {
      // The largest waiting file first, so that small files fill the gaps at the end.
      const auto it = std::max_element(FJobs.begin(), FJobs.end(),
                                        [](const Job& a, const Job& b) { return a.Size < b.Size; });
      const Job job = *it;
      FJobs.erase(it);
      FWaiting.store(FJobs.size());
      ++FBusy;
      self.Sharable = job.Size >= kShareMinSize;
      self.Helped = false;
      self.JobId = job.Id;
      self.Start(job.Fd);
      const bool wakeIdle = self.Sharable && FJobs.empty();
      lock.unlock();
      FRoomCv.notify_all();
      if (wakeIdle) FWorkCv.notify_all();  // an idle worker may join this file
      Result result{job.Id, false, {}};
      result.Ok = Digest(self, job, result.Digests);
      self.Stop();
      ::close(job.Fd);
      if (!result.Ok) result.Digests.Clear();
      lock.lock();
      self.Sharable = false;
      --FBusy;
      FResults.push_back(std::move(result));
      FRoomCv.notify_all();
      continue;
    }
    if (FQuit) return;
    if (owner) {
      owner->Helped = true;
      const std::int64_t jobId = owner->JobId;
      lock.unlock();
      const bool left = Help(*owner);
      lock.lock();
      // Left while the file goes on: another idle worker may join it later.
      if (left && owner->Sharable && owner->JobId == jobId) owner->Helped = false;
    }
  }
}

bool ChecksumPipeline::Digest(Worker& self, const Job& job, ChecksumResult& out) {
  const unsigned kinds = job.Kinds & (ckMD5 | ckSHA1 | ckCRC32);
  if (kinds == ckNone) return true;
  if (!self.Digests.Begin(kinds)) return false;
  posix_fadvise(job.Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  const unsigned own = DigestSet::Slowest(kinds);
  for (;;) {
    if (self.JoinWanted.load(std::memory_order_relaxed)) {
      {
        std::lock_guard lock(self.Mutex);
        self.JoinWanted.store(false);
        if (self.Ring.empty())
          self.Ring.assign(kRing, std::vector<unsigned char>(kChunkSize));
        self.State = Worker::Phase::Shared;
        self.HelperKinds = kinds & ~own;
        self.Produced = self.Consumed = 0;
        self.End = self.Failed = self.Left = false;
      }
      self.Cv.notify_all();
      FJoins.fetch_add(1);
      if (!DigestShared(self, own)) return false;
      std::lock_guard lock(self.Mutex);
      if (self.End) break;  // the joiner met the end of the file
      self.State = Worker::Phase::Alone;  // it left: read on alone
      continue;
    }
    const ssize_t n = ReadChunk(Read, job.Fd, self.Buffer.data(), kChunkSize);
    if (n < 0) return false;
    if (n == 0) break;
    if (FCancelled.load(std::memory_order_relaxed)) return false;
    self.Digests.Feed(kinds, self.Buffer.data(), static_cast<std::size_t>(n));
  }
  self.Digests.Finish(kinds, out);
  return true;
}

// The owner's side of a shared file: digests the chunks the joiner has read with `own`, until
// the joiner meets the end of the file (true, End set), leaves (true) or fails (false).
bool ChecksumPipeline::DigestShared(Worker& self, unsigned own) {
  std::unique_lock lock(self.Mutex);
  for (;;) {
    self.OwnerWaiting = true;
    self.Cv.wait(lock, [&] { return self.Produced != self.Consumed || self.End || self.Left; });
    self.OwnerWaiting = false;
    if (self.Failed) return false;
    if (self.Produced == self.Consumed) return true;  // the end, or the joiner left
    const std::size_t slot = self.Consumed % kRing;
    const std::size_t len = self.Lengths[slot];
    lock.unlock();
    self.Digests.Feed(own, self.Ring[slot].data(), len);
    lock.lock();
    ++self.Consumed;
    if (self.HelperWaiting) self.Cv.notify_all();
  }
}

// The joiner's side: waits until the owner hands over at its next chunk, then reads the file
// into the owner's ring and feeds the owner's other digests. Returns true when it left while
// the file goes on.
bool ChecksumPipeline::Help(Worker& owner) {
  std::unique_lock lock(owner.Mutex);
  if (owner.State != Worker::Phase::Alone) return false;
  const std::uint64_t serial = owner.Serial;
  owner.JoinWanted.store(true);
  owner.Cv.wait(lock, [&] { return owner.State != Worker::Phase::Alone || owner.Serial != serial; });
  if (owner.State != Worker::Phase::Shared || owner.Serial != serial) return false;
  const unsigned kinds = owner.HelperKinds;
  const int fd = owner.Fd;
  bool left = false;
  for (;;) {
    if (FCancelled.load()) {
      owner.Failed = owner.End = true;
      break;
    }
    if (FWaiting.load() > 0) {
      owner.Left = left = true;  // files wait: back to the queue
      break;
    }
    owner.HelperWaiting = true;
    owner.Cv.wait(lock, [&] { return owner.Produced - owner.Consumed < kRing; });
    owner.HelperWaiting = false;
    const std::size_t slot = owner.Produced % kRing;
    unsigned char* buffer = owner.Ring[slot].data();
    lock.unlock();
    const ssize_t n = ReadChunk(Read, fd, buffer, kChunkSize);
    if (n > 0) owner.Digests.Feed(kinds, buffer, static_cast<std::size_t>(n));
    lock.lock();
    if (n <= 0) {
      owner.End = true;
      owner.Failed = n < 0;
      break;
    }
    owner.Lengths[slot] = static_cast<std::size_t>(n);
    ++owner.Produced;
    if (owner.OwnerWaiting) owner.Cv.notify_all();
  }
  lock.unlock();
  owner.Cv.notify_all();
  return left;
}

void ChecksumPipeline::TakeResults(std::vector<Result>& out) {
  std::lock_guard lock(FMutex);
  for (Result& r : FResults) out.push_back(std::move(r));
  FResults.clear();
}

void ChecksumPipeline::Finish(std::vector<Result>& out) {
  std::unique_lock lock(FMutex);
  FRoomCv.wait(lock, [this] { return FJobs.empty() && FBusy == 0; });
  for (Result& r : FResults) out.push_back(std::move(r));
  FResults.clear();
}

void ChecksumPipeline::Cancel() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(FMutex);
    FCancelled.store(true);
    dropped.swap(FJobs);
    FWaiting.store(0);
  }
  for (const Job& job : dropped) ::close(job.Fd);
  FRoomCv.notify_all();
  FWorkCv.notify_all();
}

}  // namespace lw
