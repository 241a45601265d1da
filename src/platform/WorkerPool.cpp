#include "platform/WorkerPool.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

extern char** environ;

namespace lw {
namespace {

using Clock = std::chrono::steady_clock;

// The wire: a request is a header of three 32-bit numbers (kind, whether a descriptor comes
// along, parameter length) followed by the parameters, the descriptor riding on the header as
// SCM_RIGHTS; an answer is two numbers (status, length) followed by the data.
constexpr std::uint32_t kAnswerData = 0, kAnswerNoData = 1;
constexpr std::uint32_t kMaxParameters = 1u << 20;
constexpr std::uint32_t kMaxAnswer = 16u << 20;
/// Exit status of a worker whose allocation failed at its memory limit.
constexpr int kExitOutOfMemory = 86;
/// Where the worker finds its socket.
constexpr int kWorkerSocketFd = 3;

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

/// Sends the three request numbers with `fd` attached (when >= 0).
bool SendHeaderWithFd(int sock, const std::uint32_t (&header)[3], int fd) {
  iovec iov{const_cast<std::uint32_t*>(header), sizeof header};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (fd >= 0) {
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &fd, sizeof(int));
  }
  ssize_t n;
  do {
    n = ::sendmsg(sock, &msg, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  if (static_cast<std::size_t>(n) == sizeof header) return true;
  return SendAll(sock, reinterpret_cast<const char*>(header) + n, sizeof header - static_cast<std::size_t>(n));
}

/// Reads exactly `size` bytes, waiting at most until `deadline` (none: no limit). 1: done,
/// 0: the peer closed or failed, -1: the time ran out.
int ReadAll(int fd, void* data, std::size_t size, std::optional<Clock::time_point> deadline) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    if (deadline) {
      // An answer that is there counts even when it is collected after the deadline (the
      // program was busy elsewhere): only waiting is bounded.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
      const std::int64_t wait = std::clamp<std::int64_t>(left.count() + 1, 0, 1 << 30);
      pollfd pfd{fd, POLLIN, 0};
      const int r = ::poll(&pfd, 1, static_cast<int>(wait));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return 0;
      if (r == 0) {
        if (Clock::now() >= *deadline) return -1;
        continue;
      }
    }
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 1;
}

int DupAbove(int fd, int minimum) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, minimum);
  ::close(fd);
  return copy;
}

}  // namespace

struct WorkerPool::Worker {
  pid_t Pid = -1;
  int Socket = -1;
  bool Busy = false;
  std::string Key;  ///< the background job it runs (empty: a foreground one or none)
  Clock::time_point Deadline;
  std::uint64_t Order = 0;  ///< when its background job started, for waiting oldest first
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
  for (auto& w : FWorkers)
    if (w->Pid > 0) {
      int status = 0;
      while (::waitpid(w->Pid, &status, 0) < 0 && errno == EINTR) {
      }
      w->Pid = -1;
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

  std::vector<std::string> args = {FOptions.Program, "--worker-socket=" + std::to_string(kWorkerSocketFd)};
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
  if (rc != 0) {
    ::close(mine);
    return false;
  }
  w.Pid = pid;
  w.Socket = mine;
  w.Busy = false;
  w.Key.clear();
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
  w.Busy = false;
  w.Key.clear();
}

WorkerPool::Worker* WorkerPool::IdleWorker() {
  Harvest();
  for (auto& w : FWorkers)
    if (w->Pid > 0 && !w->Busy) return w.get();
  // A slot of a worker that ended, or a new slot while the pool is below its size.
  Worker* slot = nullptr;
  for (auto& w : FWorkers)
    if (w->Pid <= 0) {
      slot = w.get();
      break;
    }
  if (!slot && static_cast<int>(FWorkers.size()) < FOptions.Workers) {
    FWorkers.push_back(std::make_unique<Worker>());
    slot = FWorkers.back().get();
  }
  if (!slot || FStartFailed) return nullptr;
  if (!StartWorker(*slot)) {
    FStartFailed = true;  // not tried again for every file
    return nullptr;
  }
  return slot;
}

bool WorkerPool::Send(Worker& w, std::uint32_t kind, std::string_view parameters, int fd) {
  if (parameters.size() > kMaxParameters) return false;
  const std::uint32_t header[3] = {kind, fd >= 0 ? 1u : 0u, static_cast<std::uint32_t>(parameters.size())};
  if (!SendHeaderWithFd(w.Socket, header, fd) || !SendAll(w.Socket, parameters.data(), parameters.size())) {
    StopWorker(w, true);
    return false;
  }
  w.Busy = true;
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
  w.Busy = false;
  w.Key.clear();
  result.Outcome = WorkerOutcome::Crashed;
  if (r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == kExitOutOfMemory) {
    result.Outcome = WorkerOutcome::OutOfMemory;
  } else if (r > 0 && WIFSIGNALED(status)) {
    result.Signal = WTERMSIG(status);
    if (result.Signal == SIGXCPU) result.Outcome = WorkerOutcome::CpuTimeExceeded;
  }
  return result;
}

WorkerResult WorkerPool::Wait(Worker& w) {
  std::uint32_t header[2];
  const int got = ReadAll(w.Socket, header, sizeof header, w.Deadline);
  if (got != 1) return Failure(w, got < 0);
  if ((header[0] != kAnswerData && header[0] != kAnswerNoData) || header[1] > kMaxAnswer) {
    StopWorker(w, true);  // a worker that speaks nonsense is not trusted with another job
    WorkerResult result;
    result.Outcome = WorkerOutcome::Crashed;
    return result;
  }
  WorkerResult result;
  result.Data.resize(header[1]);
  const int body = ReadAll(w.Socket, result.Data.data(), result.Data.size(), w.Deadline);
  if (body != 1) return Failure(w, body < 0);
  result.Outcome = header[0] == kAnswerData ? WorkerOutcome::Done : WorkerOutcome::NoData;
  if (result.Outcome == WorkerOutcome::NoData) result.Data.clear();
  w.Busy = false;
  w.Key.clear();
  return result;
}

WorkerResult WorkerPool::Run(std::uint32_t kind, std::string_view parameters, int fd) {
  Worker* w = IdleWorker();
  while (!w) {
    // Every worker runs a background job: the oldest one is collected first.
    Worker* oldest = nullptr;
    for (auto& x : FWorkers)
      if (x->Pid > 0 && x->Busy && (!oldest || x->Order < oldest->Order)) oldest = x.get();
    if (!oldest) return WorkerResult{};  // none could be started
    const std::string key = oldest->Key;
    FFinished[key] = Wait(*oldest);
    w = IdleWorker();
  }
  if (!Send(*w, kind, parameters, fd)) {
    // The worker was gone before the job reached it (it died between jobs): one new try.
    w = IdleWorker();
    if (!w || !Send(*w, kind, parameters, fd)) return WorkerResult{};
  }
  return Wait(*w);
}

bool WorkerPool::Submit(const std::string& key, std::uint32_t kind, std::string_view parameters, int fd) {
  if (HasJob(key)) return false;
  Worker* w = IdleWorker();
  if (!w || !Send(*w, kind, parameters, fd)) return false;
  w->Key = key;
  w->Order = ++FOrder;
  return true;
}

std::optional<WorkerResult> WorkerPool::Take(const std::string& key) {
  if (auto it = FFinished.find(key); it != FFinished.end()) {
    WorkerResult r = std::move(it->second);
    FFinished.erase(it);
    return r;
  }
  for (auto& w : FWorkers)
    if (w->Pid > 0 && w->Busy && w->Key == key) return Wait(*w);
  return std::nullopt;
}

bool WorkerPool::HasJob(const std::string& key) const {
  if (FFinished.count(key) != 0) return true;
  for (const auto& w : FWorkers)
    if (w->Pid > 0 && w->Busy && w->Key == key) return true;
  return false;
}

void WorkerPool::Harvest() {
  for (auto& w : FWorkers) {
    if (w->Pid <= 0 || !w->Busy || w->Key.empty()) continue;
    pollfd pfd{w->Socket, POLLIN, 0};
    if (::poll(&pfd, 1, 0) != 1) continue;
    const std::string key = w->Key;
    FFinished[key] = Wait(*w);  // the answer is there (or the worker is gone): no waiting
  }
}

bool WorkerPool::HasFreeWorker() {
  Harvest();
  int running = 0;
  for (const auto& w : FWorkers) {
    if (w->Pid > 0 && !w->Busy) return true;
    if (w->Pid > 0) ++running;
  }
  return !FStartFailed && running < FOptions.Workers;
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

/// Receives the request header and the descriptor riding on it. False when the pool has
/// closed the socket (or sent something that is no request).
bool ReceiveHeader(int sock, std::uint32_t (&header)[3], int& fd) {
  fd = -1;
  iovec iov{header, sizeof header};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)];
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
      if (fd < 0) fd = received;
      else ::close(received);
    }
  }
  if (static_cast<std::size_t>(n) < sizeof header &&
      ReadAll(sock, reinterpret_cast<char*>(header) + n, sizeof header - static_cast<std::size_t>(n),
              std::nullopt) != 1) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  return true;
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
  int sock = -1;
  unsigned long long memoryLimit = 0, cpuLimit = 0, value = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (ParseNumberArg(arg, "--worker-socket=", value)) sock = static_cast<int>(value);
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

  std::string parameters, reply;
  for (;;) {
    std::uint32_t header[3];
    int fd = -1;
    if (!ReceiveHeader(sock, header, fd)) return 0;
    if (header[2] > kMaxParameters) return 2;
    parameters.resize(header[2]);
    if (ReadAll(sock, parameters.data(), parameters.size(), std::nullopt) != 1) return 0;
    if (cpuLimit > 0) {
      const rlimit cpu{CpuSecondsUsed() + static_cast<rlim_t>(cpuLimit), RLIM_INFINITY};
      ::setrlimit(RLIMIT_CPU, &cpu);
    }
    WorkerJob job;
    job.Kind = header[0];
    job.Parameters = parameters;
    job.Fd = fd;
    if (fd >= 0) job.FdPath = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
    reply.clear();
    bool haveData = false;
    try {
      haveData = handler(job, reply);
    } catch (...) {
      haveData = false;
    }
    if (fd >= 0) ::close(fd);
    if (reply.size() > kMaxAnswer) haveData = false;
    if (!haveData) reply.clear();
    const std::uint32_t answer[2] = {haveData ? kAnswerData : kAnswerNoData,
                                     static_cast<std::uint32_t>(reply.size())};
    if (!SendAll(sock, answer, sizeof answer) || !SendAll(sock, reply.data(), reply.size())) return 0;
  }
}

}  // namespace lw
