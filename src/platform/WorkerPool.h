#pragma once
// Worker processes for work on untrusted input that runs through libraries we do not own.
// A pool starts helper programs (at most `Workers` of them, each on first need) and hands each
// one batch of jobs at a time: per job a kind, a few bytes of parameters and an open file
// descriptor, which travels over a Unix socket (SCM_RIGHTS), so a worker reads exactly the
// file the caller checked and never a path. Each worker runs under a limit of address space
// and of CPU time per job, and the pool waits no longer than the wall-clock limit for a job.
// A worker that crashes, runs out of memory or time is killed and replaced on the next job;
// its job alone fails, with the reason.
//
// A batch costs one message each way however many jobs it holds: a worker answers when it
// has done all of them. Before each job it notes the job's number in a word of memory it
// shares with the pool, so a worker that fails is known to have failed on that job; the
// answers it had not yet sent are lost, and those jobs are simply not there any more (their
// keys are free to be submitted again).
//
// The worker side is WorkerMain: the helper program's main function hands it its arguments
// and the function that does one job.
//
// Example (caller side, on one thread):
//   WorkerPool pool({.Program = "/usr/libexec/listwright/listwright-reader"});
//   const WorkerResult r = pool.Run(kind, parameters, fd);
//   if (r.Outcome == WorkerOutcome::Done) Decode(r.Data);

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pollfd;

namespace lw {

/// How a pool starts and bounds its workers.
struct WorkerPoolOptions {
  /// The helper program (a full path). Its arguments are the pool's own.
  std::string Program;
  /// Most workers running at once.
  int Workers = 2;
  /// Address space of one worker, in bytes (0: no limit).
  std::size_t MemoryLimitBytes = std::size_t{1} << 30;
  /// CPU time one job may use, in seconds (0: no limit).
  int CpuSecondsPerJob = 30;
  /// Wall-clock time one job may take before its worker is killed.
  std::chrono::milliseconds WallClockPerJob{40000};
};

/// How a job ended.
enum class WorkerOutcome : std::uint8_t {
  Done,             ///< the worker answered with data
  NoData,           ///< the worker answered that the input held nothing for this job
  Crashed,          ///< the worker died (a signal or an unexpected exit)
  OutOfMemory,      ///< the worker hit its memory limit
  CpuTimeExceeded,  ///< the worker used up its CPU time for the job
  TimedOut,         ///< no answer within the wall-clock limit: the worker was killed
  NotStarted,       ///< no worker could be started (program missing, no resources)
};

struct WorkerResult {
  WorkerOutcome Outcome = WorkerOutcome::NotStarted;
  std::string Data;  ///< the worker's answer (Done only)
  int Signal = 0;    ///< the signal that ended a crashed worker, 0 when none

  /// The worker failed on this job (not merely "no data", and not "never started").
  bool WorkerFailed() const {
    return Outcome == WorkerOutcome::Crashed || Outcome == WorkerOutcome::OutOfMemory ||
           Outcome == WorkerOutcome::CpuTimeExceeded || Outcome == WorkerOutcome::TimedOut;
  }
};

/// One job of a batch (Submit).
struct WorkerRequest {
  std::string Key;         ///< under which its result waits for Take
  std::uint32_t Kind = 0;
  std::string Parameters;
  int Fd = -1;             ///< lent for the job (the caller keeps it and may close it at once); -1: none
};

/// A pool of worker processes. Not thread-safe: one thread drives it (the walk's), and the
/// workers it starts end when that thread ends (they are told so by the kernel: a worker
/// whose job hangs cannot outlive a program that was killed).
class WorkerPool {
 public:
  explicit WorkerPool(WorkerPoolOptions options);
  /// Ends every worker (the socket is closed, a worker that does not leave at once is killed).
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Runs one job and waits for its end. `fd` is lent to the worker for the job (the caller
  /// keeps it open and owns it); -1 sends none. `slot`: the worker to run it on (see Submit);
  /// -1: any.
  WorkerResult Run(std::uint32_t kind, std::string_view parameters, int fd, int slot = -1);

  /// Starts a job in the background under `key` when a worker is free (one is started when
  /// fewer than `Workers` run); false when every worker is busy or none could be started.
  /// The result waits for Take(key). A job started under a key that is already pending
  /// replaces nothing: false.
  bool Submit(const std::string& key, std::uint32_t kind, std::string_view parameters, int fd);
  /// Starts `jobs` as one batch on a free worker, as Submit does one job; false when none is
  /// free. Jobs whose key is already pending are left out (true when nothing is left).
  /// `slot` (0 to Workers - 1): only on that worker, which keeps its slot when it is
  /// replaced, so work that should share one worker's state (an outside program it keeps
  /// running) can be sent to the same one; -1: any free worker.
  bool Submit(const std::vector<WorkerRequest>& jobs, int slot = -1);
  /// The result of the background job `key` (waiting for it when it is still running);
  /// nothing when no job runs or waits under that key. While it waits, each time another
  /// worker finishes its batch, `whileWaiting` is called (it may Submit more work), so a
  /// slow batch does not leave the other workers idle.
  std::optional<WorkerResult> Take(const std::string& key, const std::function<void()>& whileWaiting = {});
  /// Whether a background job runs or waits under `key`.
  bool HasJob(const std::string& key) const;
  /// Whether Submit would find a free worker now (one running idle, or room for a new one).
  /// Background jobs that have finished are collected first, so their workers count as free.
  bool HasFreeWorker();
  /// The slot of a worker that Submit would find free now (as HasFreeWorker; an idle running
  /// worker before one to be started), -1 when there is none.
  int FreeSlot();
  /// Whether Submit(jobs, slot) would find the worker in `slot` (0 to Workers - 1) free now.
  bool IsFree(int slot);

  /// Workers started so far, replacements included (for tests and benchmarks).
  int WorkersStarted() const { return FStarted; }
  const WorkerPoolOptions& Options() const { return FOptions; }

 private:
  struct Worker;
  struct Job;
  /// An idle worker (in `slot`, or any when -1), started when its slot is empty; nullptr when
  /// it is busy or cannot be started.
  Worker* IdleWorker(int slot = -1);
  /// Collects the answers of background batches that are ready, without waiting.
  void Harvest();
  /// The sockets of the busy workers (`first`, when given, at the front) and their owners.
  std::size_t BusySockets(Worker* first, ::pollfd* fds, Worker** owners);
  bool StartWorker(Worker& w);
  void StopWorker(Worker& w, bool kill);
  bool Send(Worker& w, std::string_view message, std::vector<Job> jobs, const std::vector<int>& fds);
  /// Waits for the answers of `w`'s batch: background results go to FFinished, the result of
  /// a foreground job (empty key) is returned.
  std::optional<WorkerResult> Wait(Worker& w);
  WorkerResult Failure(Worker& w, bool timedOut);

  WorkerPoolOptions FOptions;
  std::vector<std::unique_ptr<Worker>> FWorkers;
  std::map<std::string, WorkerResult> FFinished;
  int FStarted = 0;
  std::uint64_t FOrder = 0;
  std::uint32_t FSequence = 0;
  bool FStartFailed = false;
};

#if defined(__SANITIZE_ADDRESS__)
#define LW_WORKER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LW_WORKER_ASAN 1
#endif
#endif

// LW_WORKER_ASAN: built with the address sanitizer, which reserves terabytes of address
// space. Its resident-memory limit stands in for the address-space limit of the workers, and
// a worker that passes it ends like a crashed one, not with OutOfMemory.

/// The processor cores this process may run on (its affinity mask), at least 1.
int UsableCores();

// ---- worker side ----------------------------------------------------------------------------

/// One job as a worker receives it.
struct WorkerJob {
  std::uint32_t Kind = 0;
  std::string_view Parameters;
  /// The lent file (closed by the worker loop after the job), -1 when none came.
  int Fd = -1;
  /// "/proc/<pid>/fd/<n>" of Fd, for libraries that want a path; empty when no file came.
  std::string FdPath;
  /// The job's number in its batch.
  std::uint32_t Number = 0;
  /// The jobs of the same batch after this one, as the worker received them (their files
  /// open): a job may do some of them ahead, such as with one request to an outside program
  /// for all of them, and keep their answers for when they come up. It then notes each job
  /// it turns to (NoteJob), so that a failure is put down to the job it happened on.
  const WorkerJob* Following = nullptr;
  std::size_t FollowingCount = 0;
  /// The word the pool reads the current job from (none when not shared).
  std::atomic<std::uint32_t>* ProgressWord = nullptr;

  void NoteJob(std::uint32_t number) const {
    if (ProgressWord) ProgressWord->store(number, std::memory_order_release);
  }
};

/// Does one job: true with the answer in `reply`, false for "no data".
using WorkerJobHandler = std::function<bool(const WorkerJob& job, std::string& reply)>;

/// The main function of a helper program: applies the limits its arguments name, then
/// answers jobs on its socket until the pool closes it. Returns the program's exit status
/// (2 when it was not started by a pool).
int WorkerMain(int argc, char** argv, const WorkerJobHandler& handler);

}  // namespace lw
