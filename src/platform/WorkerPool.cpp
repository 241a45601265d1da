#include "platform/WorkerPool.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <thread>

extern char** environ;

namespace lw {
namespace {

using Clock = std::chrono::steady_clock;

// The wire: the pool sends a batch of jobs as one message, per job a header of four 32-bit
// numbers (kind, whether a descriptor comes along, parameter length, job number) followed by
// the parameters; the batch's descriptors ride on the message as SCM_RIGHTS, in the jobs'
// order. The worker answers the whole batch in one message, per job three numbers (status,
// length, job number) followed by the data. Before each job the worker stores the job's
// number in a word of memory it shares with the pool.
constexpr std::uint32_t kAnswerData = 0, kAnswerNoData = 1;
constexpr std::uint32_t kMaxParameters = 1u << 20;
constexpr std::uint32_t kMaxAnswer = 16u << 20;
constexpr std::size_t kMostJobsPerBatch = 64;
/// Most worker sockets watched at once.
constexpr std::size_t kMostPolled = 16;
constexpr std::size_t kRequestHeader = 4 * sizeof(std::uint32_t);
constexpr std::size_t kAnswerHeader = 3 * sizeof(std::uint32_t);
/// A worker sends what it has answered so far once this much has come together.
constexpr std::size_t kAnswerFlushBytes = 1u << 20;
/// Exit status of a worker whose allocation failed at its memory limit.
constexpr int kExitOutOfMemory = 86;
/// Where the worker finds its socket and the memory it shares with the pool.
constexpr int kWorkerSocketFd = 3;
constexpr int kWorkerProgressFd = 4;

using Progress = std::atomic<std::uint32_t>;
static_assert(Progress::is_always_lock_free);

/// Writes all of `data`, never raising SIGPIPE. False when the peer is gone.
bool SendAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

/// Sends `data` with `fds` attached to it (none when empty).
bool SendWithFds(int sock, std::string_view data, const std::vector<int>& fds) {
  iovec iov{const_cast<char*>(data.data()), data.size()};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  std::vector<char> control;
  if (!fds.empty()) {
    control.assign(CMSG_SPACE(sizeof(int) * fds.size()), 0);
    msg.msg_control = control.data();
    msg.msg_controllen = control.size();
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
    std::memcpy(CMSG_DATA(c), fds.data(), sizeof(int) * fds.size());
  }
  ssize_t n;
  do {
    n = ::sendmsg(sock, &msg, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  return SendAll(sock, data.data() + n, data.size() - static_cast<std::size_t>(n));
}

void Put32(std::string& out, std::uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

std::uint32_t Get32(const char* p) {
  std::uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

int DupAbove(int fd, int minimum) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, minimum);
  ::close(fd);
  return copy;
}

}  // namespace

struct WorkerPool::Job {
  std::uint32_t Number = 0;
  std::string Key;  ///< empty: the foreground job
};

struct WorkerPool::Worker {
  pid_t Pid = -1;
  int Socket = -1;
  /// The job number the worker is on, in memory shared with it (nullptr when not mapped).
  Progress* Current = nullptr;
  std::vector<Job> Jobs;  ///< its batch, in order, until answered; empty: idle
  std::string Answers;    ///< what has arrived of the batch's answers
  Clock::time_point Deadline;
  std::uint32_t SeenCurrent = 0;  ///< the job it was on when the deadline was last set
  std::uint64_t Order = 0;        ///< when its batch was sent, for waiting oldest first

  bool Busy() const { return !Jobs.empty(); }
  std::uint32_t CurrentJob() const { return Current ? Current->load(std::memory_order_acquire) : 0; }
};

WorkerPool::WorkerPool(WorkerPoolOptions options) : FOptions(std::move(options)) {
  if (FOptions.Workers < 1) FOptions.Workers = 1;
}

WorkerPool::~WorkerPool() {
  // Workers keep nothing worth a clean exit: they are ended outright, all at once, which
  // spares the listing their libraries' teardown.
  for (auto& w : FWorkers) {
    if (w->Socket >= 0) ::close(w->Socket);
    w->Socket = -1;
    if (w->Pid > 0) ::kill(w->Pid, SIGKILL);
  }
  for (auto& w : FWorkers) {
    if (w->Pid > 0) {
      int status = 0;
      while (::waitpid(w->Pid, &status, 0) < 0 && errno == EINTR) {
      }
      w->Pid = -1;
    }
    if (w->Current) ::munmap(w->Current, sizeof(Progress));
    w->Current = nullptr;
  }
}

bool WorkerPool::StartWorker(Worker& w) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  // Both ends above the standard descriptors, so moving the worker's end to its fixed number
  // is always a real dup2 (which clears close-on-exec).
  const int mine = DupAbove(pair[0], 10);
  const int theirs = DupAbove(pair[1], 10);
  if (mine < 0 || theirs < 0) {
    if (mine >= 0) ::close(mine);
    if (theirs >= 0) ::close(theirs);
    return false;
  }
  // The word in which the worker notes the job it is on (a fresh one for every worker; none
  // where shared memory cannot be had: then a failure is put down to the batch's first job
  // still unanswered).
  if (w.Current) ::munmap(w.Current, sizeof(Progress));
  w.Current = nullptr;
  int progress = ::memfd_create("listwright-reader", MFD_CLOEXEC);
  if (progress >= 0) progress = DupAbove(progress, 10);
  if (progress >= 0 && ::ftruncate(progress, sizeof(Progress)) == 0) {
    void* shared = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED, progress, 0);
    if (shared != MAP_FAILED) w.Current = new (shared) Progress(0);
  }

  std::vector<std::string> args = {FOptions.Program, "--worker-socket=" + std::to_string(kWorkerSocketFd)};
  if (w.Current) args.push_back("--worker-progress=" + std::to_string(kWorkerProgressFd));
  if (FOptions.MemoryLimitBytes > 0) args.push_back("--memory-limit=" + std::to_string(FOptions.MemoryLimitBytes));
  if (FOptions.CpuSecondsPerJob > 0) args.push_back("--cpu-limit=" + std::to_string(FOptions.CpuSecondsPerJob));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStrings;
  for (char** e = environ; e && *e; ++e) envStrings.emplace_back(*e);
#ifdef LW_WORKER_ASAN
  // The address sanitizer reserves terabytes of address space, so an address-space limit
  // cannot apply; its resident-memory limit stands in.
  // Leaks of a worker that is ended on purpose are no findings.
  std::string asan = "ASAN_OPTIONS=";
  for (auto it = envStrings.begin(); it != envStrings.end(); ++it)
    if (it->rfind("ASAN_OPTIONS=", 0) == 0) {
      asan += it->substr(13) + ":";
      envStrings.erase(it);
      break;
    }
  asan += "detect_leaks=0";
  if (FOptions.MemoryLimitBytes > 0) asan += ":hard_rss_limit_mb=" + std::to_string(FOptions.MemoryLimitBytes >> 20);
  envStrings.push_back(asan);
#endif
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Workers never read standard input and never write to standard output, which may carry
  // the export itself.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, theirs, kWorkerSocketFd);
  if (w.Current) posix_spawn_file_actions_adddup2(&actions, progress, kWorkerProgressFd);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGXCPU, SIGSEGV, SIGBUS, SIGABRT, SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, FOptions.Program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(theirs);
  if (progress >= 0) ::close(progress);
  if (rc != 0) {
    ::close(mine);
    return false;
  }
  w.Pid = pid;
  w.Socket = mine;
  w.Jobs.clear();
  w.Answers.clear();
  if (w.Current) w.Current->store(0, std::memory_order_release);
  ++FStarted;
  return true;
}

void WorkerPool::StopWorker(Worker& w, bool kill) {
  if (w.Socket >= 0) ::close(w.Socket);
  w.Socket = -1;
  if (w.Pid > 0) {
    if (kill) ::kill(w.Pid, SIGKILL);
    // A worker whose socket closed leaves at once; one that does not is killed.
    int status = 0;
    for (int i = 0; i < 50; ++i) {
      const pid_t r = ::waitpid(w.Pid, &status, WNOHANG);
      if (r == w.Pid || (r < 0 && errno != EINTR)) {
        w.Pid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (w.Pid > 0) {
      ::kill(w.Pid, SIGKILL);
      while (::waitpid(w.Pid, &status, 0) < 0 && errno == EINTR) {
      }
      w.Pid = -1;
    }
  }
  w.Jobs.clear();
  w.Answers.clear();
}

WorkerPool::Worker* WorkerPool::IdleWorker(int slot) {
  if (slot < 0) {
    slot = FreeSlot();
  } else {
    Harvest();
  }
  if (slot < 0 || slot >= FOptions.Workers) return nullptr;
  while (static_cast<int>(FWorkers.size()) <= slot) FWorkers.push_back(std::make_unique<Worker>());
  Worker& w = *FWorkers[static_cast<std::size_t>(slot)];
  if (w.Pid > 0) return w.Busy() ? nullptr : &w;
  // A slot of a worker that ended, or a new slot while the pool is below its size.
  if (FStartFailed) return nullptr;
  if (!StartWorker(w)) {
    FStartFailed = true;  // not tried again for every file
    return nullptr;
  }
  return &w;
}

bool WorkerPool::Send(Worker& w, std::string_view message, std::vector<Job> jobs, const std::vector<int>& fds) {
  if (!SendWithFds(w.Socket, message, fds)) {
    StopWorker(w, true);
    return false;
  }
  w.Answers.clear();
  w.Jobs = std::move(jobs);
  w.Order = ++FOrder;
  w.SeenCurrent = w.CurrentJob();
  w.Deadline = Clock::now() + FOptions.WallClockPerJob;
  return true;
}

WorkerResult WorkerPool::Failure(Worker& w, bool timedOut) {
  WorkerResult result;
  if (timedOut) {
    StopWorker(w, true);
    result.Outcome = WorkerOutcome::TimedOut;
    return result;
  }
  // The socket closed: the worker died or is dying; its status tells why.
  ::close(w.Socket);
  w.Socket = -1;
  int status = 0;
  pid_t r = -1;
  const auto giveUp = Clock::now() + std::chrono::seconds(2);
  while ((r = ::waitpid(w.Pid, &status, WNOHANG)) == 0 && Clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (r == 0) {
    ::kill(w.Pid, SIGKILL);
    while (::waitpid(w.Pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  w.Pid = -1;
  w.Jobs.clear();
  w.Answers.clear();
  result.Outcome = WorkerOutcome::Crashed;
  if (r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == kExitOutOfMemory) {
    result.Outcome = WorkerOutcome::OutOfMemory;
  } else if (r > 0 && WIFSIGNALED(status)) {
    result.Signal = WTERMSIG(status);
    if (result.Signal == SIGXCPU) result.Outcome = WorkerOutcome::CpuTimeExceeded;
  }
  return result;
}

std::optional<WorkerResult> WorkerPool::Wait(Worker& w) {
  std::optional<WorkerResult> foreground;
  std::size_t answered = 0, pos = 0;
  auto deliver = [&](const Job& job, WorkerResult result) {
    if (job.Key.empty()) foreground = std::move(result);
    else FFinished[job.Key] = std::move(result);
  };
  char buffer[1 << 16];
  while (answered < w.Jobs.size()) {
    // Whole answers first, then more bytes.
    if (w.Answers.size() - pos >= kAnswerHeader) {
      const char* h = w.Answers.data() + pos;
      const std::uint32_t status = Get32(h), length = Get32(h + 4), number = Get32(h + 8);
      const Job job = w.Jobs[answered];
      if ((status != kAnswerData && status != kAnswerNoData) || length > kMaxAnswer || number != job.Number) {
        // A worker that speaks nonsense is not trusted with another job.
        StopWorker(w, true);
        WorkerResult result;
        result.Outcome = WorkerOutcome::Crashed;
        deliver(job, std::move(result));
        return foreground;
      }
      if (w.Answers.size() - pos - kAnswerHeader >= length) {
        WorkerResult result;
        result.Outcome = status == kAnswerData ? WorkerOutcome::Done : WorkerOutcome::NoData;
        if (result.Outcome == WorkerOutcome::Done) result.Data.assign(h + kAnswerHeader, length);
        pos += kAnswerHeader + length;
        deliver(job, std::move(result));
        ++answered;
        continue;
      }
    }
    // An answer that is there counts even when it is collected after the deadline (the
    // program was busy elsewhere): only waiting is bounded, and each job has the full time
    // from when the worker began it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(w.Deadline - Clock::now());
    pollfd pfd{w.Socket, POLLIN, 0};
    const int r = ::poll(&pfd, 1, static_cast<int>(std::clamp<std::int64_t>(left.count() + 1, 0, 1 << 30)));
    if (r < 0 && errno == EINTR) continue;
    bool failed = r < 0, timedOut = false;
    if (r == 0) {
      if (Clock::now() < w.Deadline) continue;
      if (const std::uint32_t now = w.CurrentJob(); now != w.SeenCurrent) {
        w.SeenCurrent = now;
        w.Deadline = Clock::now() + FOptions.WallClockPerJob;
        continue;
      }
      failed = timedOut = true;
    }
    if (!failed) {
      const ssize_t n = ::read(w.Socket, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        w.Answers.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      failed = true;
    }
    // The worker died or hangs. It failed on the job it noted last (or, where it noted none
    // of this batch, on the first one unanswered); the others unanswered are dropped.
    const std::uint32_t current = w.CurrentJob();
    std::size_t culprit = answered;
    for (std::size_t i = answered; i < w.Jobs.size(); ++i)
      if (w.Jobs[i].Number == current) culprit = i;
    const Job job = w.Jobs[culprit];
    deliver(job, Failure(w, timedOut));
    return foreground;
  }
  w.Jobs.clear();
  w.Answers.erase(0, pos);
  return foreground;
}

WorkerResult WorkerPool::Run(std::uint32_t kind, std::string_view parameters, int fd, int slot) {
  if (parameters.size() > kMaxParameters || slot >= FOptions.Workers) return WorkerResult{};
  Worker* w = IdleWorker(slot);
  while (!w) {
    // The worker (every worker) runs a background batch: the oldest one is collected first.
    Worker* oldest = nullptr;
    for (auto& x : FWorkers)
      if (x->Pid > 0 && x->Busy() && (!oldest || x->Order < oldest->Order) &&
          (slot < 0 || x.get() == FWorkers[static_cast<std::size_t>(slot)].get()))
        oldest = x.get();
    if (!oldest) return WorkerResult{};  // none could be started
    Wait(*oldest);
    w = IdleWorker(slot);
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A worker that was gone before the job reached it (it died between jobs) gets one
    // successor.
    if (attempt > 0 && !(w = IdleWorker(slot))) break;
    Job job;
    job.Number = ++FSequence;
    std::string message;
    Put32(message, kind);
    Put32(message, fd >= 0 ? 1u : 0u);
    Put32(message, static_cast<std::uint32_t>(parameters.size()));
    Put32(message, job.Number);
    message.append(parameters);
    std::vector<int> fds;
    if (fd >= 0) fds.push_back(fd);
    if (!Send(*w, message, {job}, fds)) continue;
    std::optional<WorkerResult> result = Wait(*w);
    return result ? std::move(*result) : WorkerResult{};
  }
  return WorkerResult{};
}

bool WorkerPool::Submit(const std::string& key, std::uint32_t kind, std::string_view parameters, int fd) {
  if (key.empty() || HasJob(key)) return false;
  return Submit(std::vector<WorkerRequest>{{key, kind, std::string(parameters), fd}});
}

bool WorkerPool::Submit(const std::vector<WorkerRequest>& requests, int slot) {
  std::vector<Job> jobs;
  std::vector<int> fds;
  std::string message;
  for (const WorkerRequest& r : requests) {
    if (jobs.size() >= kMostJobsPerBatch) break;
    if (r.Key.empty() || r.Parameters.size() > kMaxParameters || HasJob(r.Key)) continue;
    bool twice = false;
    for (const Job& j : jobs) twice = twice || j.Key == r.Key;
    if (twice) continue;
    Job job;
    job.Number = ++FSequence;
    job.Key = r.Key;
    Put32(message, r.Kind);
    Put32(message, r.Fd >= 0 ? 1u : 0u);
    Put32(message, static_cast<std::uint32_t>(r.Parameters.size()));
    Put32(message, job.Number);
    message.append(r.Parameters);
    if (r.Fd >= 0) fds.push_back(r.Fd);
    jobs.push_back(std::move(job));
  }
  if (jobs.empty()) return !requests.empty();
  Worker* w = IdleWorker(slot);
  return w && Send(*w, message, std::move(jobs), fds);
}

std::optional<WorkerResult> WorkerPool::Take(const std::string& key, const std::function<void()>& whileWaiting) {
  const auto runs = [this, &key]() -> Worker* {
    for (auto& w : FWorkers)
      if (w->Pid > 0 && w->Busy())
        for (const Job& j : w->Jobs)
          if (j.Key == key) return w.get();
    return nullptr;
  };
  while (FFinished.count(key) == 0) {
    Worker* running = runs();
    if (!running) break;
    if (!whileWaiting) {
      Wait(*running);
      continue;
    }
    // Waits for the worker with the job and for the other busy ones: a batch that comes back
    // first is collected and the caller may hand that worker more.
    pollfd fds[kMostPolled];
    Worker* owners[kMostPolled];
    const std::size_t count = BusySockets(running, fds, owners);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(running->Deadline - Clock::now());
    const int r = ::poll(fds, count, static_cast<int>(std::clamp<std::int64_t>(left.count() + 1, 0, 1 << 30)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || fds[0].revents != 0) {
      // Its answers, its end or its deadline: Wait tells which.
      Wait(*running);
      continue;
    }
    bool freed = false;
    for (std::size_t i = 1; i < count; ++i)
      if (fds[i].revents != 0) {
        Wait(*owners[i]);
        freed = true;
      }
    if (freed) whileWaiting();
  }
  if (auto it = FFinished.find(key); it != FFinished.end()) {
    WorkerResult r = std::move(it->second);
    FFinished.erase(it);
    return r;
  }
  return std::nullopt;
}

bool WorkerPool::HasJob(const std::string& key) const {
  if (FFinished.count(key) != 0) return true;
  for (const auto& w : FWorkers)
    if (w->Pid > 0)
      for (const Job& j : w->Jobs)
        if (j.Key == key) return true;
  return false;
}

std::size_t WorkerPool::BusySockets(Worker* first, ::pollfd* fds, Worker** owners) {
  std::size_t count = 0;
  if (first) {
    fds[count] = pollfd{first->Socket, POLLIN, 0};
    owners[count++] = first;
  }
  for (auto& w : FWorkers)
    if (w.get() != first && w->Pid > 0 && w->Busy() && count < kMostPolled) {
      fds[count] = pollfd{w->Socket, POLLIN, 0};
      owners[count++] = w.get();
    }
  return count;
}

void WorkerPool::Harvest() {
  // One look at every busy worker's socket; the ones with answers are collected (a worker
  // answers its whole batch at once, so what has begun to arrive is there in a moment).
  pollfd fds[kMostPolled];
  Worker* owners[kMostPolled];
  const std::size_t count = BusySockets(nullptr, fds, owners);
  if (count == 0 || ::poll(fds, count, 0) <= 0) return;
  for (std::size_t i = 0; i < count; ++i)
    if (fds[i].revents != 0) Wait(*owners[i]);
}

bool WorkerPool::HasFreeWorker() { return FreeSlot() >= 0; }

int WorkerPool::FreeSlot() {
  Harvest();
  for (std::size_t i = 0; i < FWorkers.size(); ++i)
    if (FWorkers[i]->Pid > 0 && !FWorkers[i]->Busy()) return static_cast<int>(i);
  if (FStartFailed) return -1;
  for (std::size_t i = 0; i < FWorkers.size(); ++i)
    if (FWorkers[i]->Pid <= 0) return static_cast<int>(i);
  return static_cast<int>(FWorkers.size()) < FOptions.Workers ? static_cast<int>(FWorkers.size()) : -1;
}

bool WorkerPool::IsFree(int slot) {
  if (slot < 0 || slot >= FOptions.Workers) return false;
  Harvest();
  if (static_cast<std::size_t>(slot) >= FWorkers.size()) return !FStartFailed;
  const Worker& w = *FWorkers[static_cast<std::size_t>(slot)];
  return w.Pid > 0 ? !w.Busy() : !FStartFailed;
}

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

// ---- worker side ----------------------------------------------------------------------------

namespace {

bool ParseNumberArg(std::string_view arg, std::string_view name, unsigned long long& value) {
  if (arg.substr(0, name.size()) != name) return false;
  const std::string digits(arg.substr(name.size()));
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::strtoull(digits.c_str(), nullptr, 10);
  return true;
}

/// Receives more of the pool's requests into `in`, and the descriptors that ride on them
/// into `fds`, in the order they were sent. False when the pool has closed the socket (or
/// sent descriptors that did not fit).
bool ReceiveMore(int sock, std::string& in, std::deque<int>& fds) {
  char buffer[1 << 16];
  iovec iov{buffer, sizeof buffer};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostJobsPerBatch)];
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  ssize_t n;
  do {
    n = ::recvmsg(sock, &msg, MSG_CMSG_CLOEXEC);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int received;
      std::memcpy(&received, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
      fds.push_back(received);
    }
  }
  in.append(buffer, static_cast<std::size_t>(n));
  return (msg.msg_flags & MSG_CTRUNC) == 0;
}

/// The CPU time used so far, in whole seconds rounded up.
rlim_t CpuSecondsUsed() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const long micro = usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  return static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + micro / 1000000 + 1);
}

}  // namespace

int WorkerMain(int argc, char** argv, const WorkerJobHandler& handler) {
  int sock = -1, progressFd = -1;
  unsigned long long memoryLimit = 0, cpuLimit = 0, value = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (ParseNumberArg(arg, "--worker-socket=", value)) sock = static_cast<int>(value);
    else if (ParseNumberArg(arg, "--worker-progress=", value)) progressFd = static_cast<int>(value);
    else if (ParseNumberArg(arg, "--memory-limit=", value)) memoryLimit = value;
    else if (ParseNumberArg(arg, "--cpu-limit=", value)) cpuLimit = value;
  }
  if (sock < 0 || ::fcntl(sock, F_GETFD) < 0) return 2;
  ::fcntl(sock, F_SETFD, FD_CLOEXEC);  // programs a job starts (exiftool) do not get it

  // Leave with the program that started us, even when it is killed outright.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() == 1) return 0;
  ::signal(SIGPIPE, SIG_IGN);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  if (::chdir("/") != 0) {
    // Only so that no folder is kept busy; nothing depends on it.
  }
#ifndef LW_WORKER_ASAN
  if (memoryLimit > 0) {
    const rlimit as{static_cast<rlim_t>(memoryLimit), static_cast<rlim_t>(memoryLimit)};
    ::setrlimit(RLIMIT_AS, &as);
  }
#else
  (void)memoryLimit;  // the pool set the sanitizer's limit in the environment
#endif
  // Libraries that catch std::bad_alloc would carry on half-done; at the limit the worker
  // leaves with a status that tells the pool why.
  std::set_new_handler([] { ::_exit(kExitOutOfMemory); });

  // The word in which the pool sees which job this worker is on.
  Progress* current = nullptr;
  if (progressFd >= 0) {
    void* shared = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED, progressFd, 0);
    if (shared != MAP_FAILED) current = static_cast<Progress*>(shared);
    ::close(progressFd);
  }
  const std::string fdFolder = "/proc/" + std::to_string(::getpid()) + "/fd/";

  std::string in, answers, reply;
  std::deque<int> fds;
  std::vector<WorkerJob> batch;
  // The CPU-time limit is raised only when what is left of it falls below a job's share
  // (checked before each job); a job so gets at least its share and a little more.
  rlim_t cpuGranted = 0;
  constexpr rlim_t kCpuSlack = 2;
  for (;;) {
    // Every whole request at hand joins the batch. None: the batch is done, its answers go
    // out, and the worker waits for the next one.
    batch.clear();
    std::size_t pos = 0;
    for (;;) {
      const std::size_t have = in.size() - pos;
      if (have < kRequestHeader) break;
      const char* h = in.data() + pos;
      const std::uint32_t length = Get32(h + 8);
      if (length > kMaxParameters) return 2;
      if (have - kRequestHeader < length) break;
      WorkerJob& job = batch.emplace_back();
      job.Kind = Get32(h);
      job.Number = Get32(h + 12);
      job.Parameters = std::string_view(h + kRequestHeader, length);
      job.ProgressWord = current;
      if (Get32(h + 4) != 0) {
        if (fds.empty()) return 2;  // a request without its descriptor: not from the pool
        job.Fd = fds.front();
        fds.pop_front();
        job.FdPath = fdFolder + std::to_string(job.Fd);
      }
      pos += kRequestHeader + length;
    }
    if (batch.empty()) {
      if (!answers.empty() && !SendAll(sock, answers.data(), answers.size())) return 0;
      answers.clear();
      if (!ReceiveMore(sock, in, fds)) return 0;
      continue;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
      WorkerJob& job = batch[i];
      job.Following = i + 1 < batch.size() ? &batch[i + 1] : nullptr;
      job.FollowingCount = batch.size() - i - 1;
      job.NoteJob(job.Number);
      if (cpuLimit > 0) {
        const rlim_t used = CpuSecondsUsed();
        if (cpuGranted < used + static_cast<rlim_t>(cpuLimit)) {
          cpuGranted = used + static_cast<rlim_t>(cpuLimit) + kCpuSlack;
          const rlimit cpu{cpuGranted, RLIM_INFINITY};
          ::setrlimit(RLIMIT_CPU, &cpu);
        }
      }
      reply.clear();
      bool haveData = false;
      try {
        haveData = handler(job, reply);
      } catch (...) {
        haveData = false;
      }
      if (job.Fd >= 0) ::close(job.Fd);
      job.Fd = -1;
      if (reply.size() > kMaxAnswer) haveData = false;
      if (!haveData) reply.clear();
      Put32(answers, haveData ? kAnswerData : kAnswerNoData);
      Put32(answers, static_cast<std::uint32_t>(reply.size()));
      Put32(answers, job.Number);
      answers += reply;
      if (answers.size() >= kAnswerFlushBytes) {
        if (!SendAll(sock, answers.data(), answers.size())) return 0;
        answers.clear();
      }
    }
    in.erase(0, pos);
  }
}

}  // namespace lw
