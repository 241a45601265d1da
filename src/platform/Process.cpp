/*
 * RunProcess starts a program with posix_spawn as leader of its own process group, with standard
 * output (and standard error when kept) on close-on-exec pipes. It then polls the non-blocking
 * read ends until both reach end of file, the deadline passes or output overflows, kills the group
 * in the last two cases, and reaps the child with waitpid. StartDetached forks a middle process
 * that opens a new session, forks the real child and exits; a close-on-exec pipe reports whether
 * exec worked. FindExecutable tries each absolute folder of a search path.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace lw {
namespace {

using Clock = std::chrono::steady_clock;

/// A file descriptor closed when it goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : FFd(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return FFd; }
  void Reset(int fd) {
    Close();
    FFd = fd;
  }
  void Close() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
  }

 private:
  int FFd = -1;
};

/// argv/envp arrays pointing into the strings of the caller (which must outlive them).
std::vector<char*> MakeArgv(const std::string& first, const std::vector<std::string>& rest) {
  std::vector<char*> argv;
  argv.reserve(rest.size() + 2);
  argv.push_back(const_cast<char*>(first.c_str()));
  for (const std::string& a : rest) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

std::vector<char*> MakeEnvp(const std::vector<std::string>& env) {
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  return envp;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

/// Reads what is available from `fd` into `sink` (up to `cap` bytes kept; the rest counted in
/// `dropped`). Returns false at end of file or on a read error.
bool Drain(int fd, std::string& sink, std::size_t cap, std::size_t& dropped) {
  char buffer[16384];
  ssize_t n;
  do {
    n = ::read(fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  // End of file and real errors give false, so the caller closes the descriptor; EAGAIN only means
  // the non-blocking pipe is empty for now.
  if (n <= 0) return n < 0 && errno == EAGAIN;
  const std::size_t got = static_cast<std::size_t>(n);
  // Example: cap 10, sink holding 8, 5 bytes read: room 2, keep 2, dropped grows by 3; with cap 0
  // every byte is dropped.
  const std::size_t room = sink.size() < cap ? cap - sink.size() : 0;
  const std::size_t keep = got < room ? got : room;
  sink.append(buffer, keep);
  dropped += got - keep;
  return true;
}

void KillGroup(pid_t pid) {
  // The child leads its own process group, so this also ends what it started itself.
  if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
}

void StoreStatus(int status, ProcessResult& result) {
  if (WIFEXITED(status)) {
    result.ExitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.TermSignal = WTERMSIG(status);
  }
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
  ProcessResult result;
  if (program.empty()) return result;

  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  // Close-on-exec keeps the pipe ends out of the child; dup2 onto 1 and 2 yields descriptors
  // without the flag, so only those survive exec.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) return result;
  Fd outRead(outPipe[0]), outWrite(outPipe[1]);
  const bool captureErr = options.MaxErrorBytes > 0;
  if (captureErr) {
    if (::pipe2(errPipe, O_CLOEXEC) != 0) return result;
  }
  // Without capture both ends stay -1 and the Fd wrappers close nothing.
  Fd errRead(errPipe[0]), errWrite(errPipe[1]);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return result;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return result;
  }
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), 1);
  if (captureErr) {
    posix_spawn_file_actions_adddup2(&actions, errWrite.Get(), 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (!options.WorkingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.WorkingDirectory.c_str());
  }
  sigset_t noSignals, defaultSignals;
  sigemptyset(&noSignals);
  sigemptyset(&defaultSignals);
  // The child gets an empty signal mask and these signals at their default action, whatever the
  // caller ignores or blocks.
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGHUP}) sigaddset(&defaultSignals, sig);
  posix_spawnattr_setsigmask(&attr, &noSignals);
  posix_spawnattr_setsigdefault(&attr, &defaultSignals);
  // Process group 0 makes the child's pid its group id, which KillGroup's kill(-pid) relies on.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                      POSIX_SPAWN_SETPGROUP);

  std::vector<char*> argv = MakeArgv(program, arguments);
  std::vector<char*> envp;
  if (!options.Environment.empty()) envp = MakeEnvp(options.Environment);
  pid_t pid = -1;
  const int spawnError = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(),
                                       envp.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The parent must drop its write ends, or the read ends would never see end of file.
  outWrite.Close();
  errWrite.Close();
  if (spawnError != 0) return result;
  result.Started = true;

  ::fcntl(outRead.Get(), F_SETFL, O_NONBLOCK);
  if (captureErr) ::fcntl(errRead.Get(), F_SETFL, O_NONBLOCK);

  const bool limited = options.Timeout.count() > 0;
  const Clock::time_point deadline = Clock::now() + options.Timeout;
  auto remainingMs = [&]() -> int {
    if (!limited) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Milliseconds left for poll: -1 waits without limit, 0 means the deadline has passed, and
    // large values are capped at 1 << 30 to fit an int.
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
  };

  bool killed = false;
  std::size_t outDropped = 0, errDropped = 0;
  while (outRead.Get() >= 0 || errRead.Get() >= 0) {
    pollfd fds[2];
    nfds_t count = 0;
    if (outRead.Get() >= 0) fds[count++] = {outRead.Get(), POLLIN, 0};
    if (errRead.Get() >= 0) fds[count++] = {errRead.Get(), POLLIN, 0};
    const int wait = remainingMs();
    // Nothing is left of the time limit: the run is marked timed out and the group is killed
    // below.
    if (limited && wait == 0) {
      result.TimedOut = true;
      break;
    }
    const int ready = ::poll(fds, count, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) continue;  // the deadline check above ends the loop
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      // A hang-up sets revents too, so a closed pipe reaches Drain, reads end of file and is
      // closed, which ends the outer loop once both are closed.
      if (fds[i].fd == outRead.Get()) {
        if (!Drain(outRead.Get(), result.Output, options.MaxOutputBytes, outDropped)) outRead.Close();
      } else if (!Drain(errRead.Get(), result.ErrorOutput, options.MaxErrorBytes, errDropped)) {
        errRead.Close();
      }
    }
    // With MaxOutputBytes 0 output is only counted and the loop goes on; with a positive cap the
    // first dropped byte stops reading and the program is killed.
    if (outDropped > 0) {
      result.OutputTruncated = options.MaxOutputBytes > 0;
      if (result.OutputTruncated) break;
    }
  }
  if (result.TimedOut || result.OutputTruncated) {
    KillGroup(pid);
    killed = true;
  }
  outRead.Close();
  errRead.Close();

  // The pipes are closed; the program may still run (it closed its output early).
  int status = 0;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    // After SIGKILL a blocking wait ends soon; otherwise WNOHANG polling keeps the deadline in
    // force while the program runs on without its pipes.
    const pid_t done = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
    if (done == pid) {
      StoreStatus(status, result);
      break;
    }
    // Any other error leaves ExitCode at -1.
    if (done < 0 && errno != EINTR) break;
    if (done == 0) {
      if (limited && remainingMs() == 0) {
        result.TimedOut = true;
        KillGroup(pid);
        killed = true;
        continue;
      }
      std::this_thread::sleep_for(pause);
      // Sleeps grow 1, 2, 4, 8, 16, 32, 64 ms and then stay at 64.
      if (pause < std::chrono::milliseconds(50)) pause *= 2;
    }
  }
  // A killed run reports -1 even when waitpid saw a normal exit.
  if (killed) result.ExitCode = -1;
  return result;
}

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return false;
  // Everything the children need is prepared before forking: between fork and exec only
  // async-signal-safe calls are made.
  std::vector<char*> argv = MakeArgv(program, arguments);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  Fd reportRead(report[0]), reportWrite(report[1]);

  const pid_t middle = ::fork();
  if (middle < 0) return false;
  if (middle == 0) {
    ::setsid();
    const pid_t child = ::fork();
    if (child != 0) ::_exit(child < 0 ? 1 : 0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGHUP}) ::signal(sig, SIG_DFL);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      ::dup2(devNull, 0);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
      // When open returned 0, 1 or 2 the descriptor already is a standard one and must stay open.
      if (devNull > 2) ::close(devNull);
    }
    ::execve(program.c_str(), argv.data(), environ);
    // Only a failed execve gets here; the grandchild still holds the report pipe's write end and
    // sends errno through it.
    const int error = errno;
    ssize_t ignored = ::write(report[1], &error, sizeof error);
    (void)ignored;
    ::_exit(127);
  }
  reportWrite.Close();
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  // The middle exits 1 when the second fork failed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  int error = 0;
  ssize_t n;
  do {
    n = ::read(reportRead.Get(), &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  // The read blocks until every write end is gone: exec closes the grandchild's, _exit the
  // middle's.
  return n == 0;  // end of file without a report: exec succeeded
}

std::string FindExecutable(const std::string& name, const std::string& searchPath) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  std::size_t start = 0;
  // The <= visits the entry after the last colon: "/bin:" yields "/bin" and then an empty entry.
  while (start <= searchPath.size()) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    std::string dir = searchPath.substr(start, end - start);
    // An empty entry would mean the current folder: never look there for tools.
    if (!dir.empty() && dir.front() == '/') {
      if (dir.back() != '/') dir += '/';
      std::string candidate = dir + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

std::string FindExecutable(const std::string& name) {
  const char* path = std::getenv("PATH");
  return FindExecutable(name, path != nullptr ? std::string(path) : std::string("/usr/local/bin:/usr/bin:/bin"));
}

}  // namespace lw
