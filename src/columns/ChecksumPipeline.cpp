#include "columns/ChecksumPipeline.h"

#include <unistd.h>

#include "platform/ReadOnlyFile.h"

namespace lw {

ChecksumPipeline::ChecksumPipeline(unsigned workers) : FWorkerCount(workers == 0 ? 1 : workers) {}

ChecksumPipeline::~ChecksumPipeline() {
  Cancel();
  {
    std::lock_guard lock(FMutex);
    FQuit = true;
  }
  FWorkCv.notify_all();
  for (std::thread& t : FWorkers) t.join();
}

void ChecksumPipeline::Add(std::int64_t id, int dirFd, const char* name, unsigned kinds) {
  const int fd = OpenRegularFileForReading(dirFd, name);
  std::unique_lock lock(FMutex);
  if (fd < 0 || FCancelled.load()) {
    if (fd >= 0) ::close(fd);
    FResults.push_back(Result{id, false, {}});
    return;
  }
  if (FWorkers.empty())
    for (unsigned i = 0; i < FWorkerCount; ++i) FWorkers.emplace_back([this] { WorkerLoop(); });
  FRoomCv.wait(lock, [this] { return FJobs.size() < kMaxWaiting || FCancelled.load(); });
  if (FCancelled.load()) {
    ::close(fd);
    FResults.push_back(Result{id, false, {}});
    return;
  }
  FJobs.push_back(Job{id, fd, kinds});
  lock.unlock();
  FWorkCv.notify_one();
}

void ChecksumPipeline::WorkerLoop() {
  FileChecksummer checksummer;
  checksummer.ShareWork = false;  // the other workers keep the other cores busy
  checksummer.Cancel = &FCancelled;
  std::unique_lock lock(FMutex);
  for (;;) {
    FWorkCv.wait(lock, [this] { return FQuit || !FJobs.empty(); });
    if (FJobs.empty()) return;  // quitting
    const Job job = FJobs.front();
    FJobs.pop_front();
    ++FBusy;
    lock.unlock();
    FRoomCv.notify_all();
    Result result{job.Id, false, {}};
    result.Ok = checksummer.ComputeOpen(job.Fd, job.Kinds, result.Digests);
    ::close(job.Fd);
    if (!result.Ok) result.Digests.Clear();
    lock.lock();
    --FBusy;
    FResults.push_back(std::move(result));
    FRoomCv.notify_all();
  }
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
  }
  for (const Job& job : dropped) ::close(job.Fd);
  FRoomCv.notify_all();
  FWorkCv.notify_all();
}

}  // namespace lw
