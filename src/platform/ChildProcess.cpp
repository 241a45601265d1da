#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

extern char** environ;

namespace lw {
namespace {

int MillisecondsUntil(ChildProcess::Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ChildProcess::Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

ChildProcess::~ChildProcess() { Stop(std::chrono::milliseconds(200)); }

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments) {
  Stop();
  if (program.empty()) return false;
  // Its input is one end of a socket pair, so that writing to a program that has ended gives
  // an error instead of SIGPIPE (send with MSG_NOSIGNAL).
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return false;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return false;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // Started with fork and exec rather than posix_spawn, for one thing posix_spawn cannot do:
  // the program is killed when the thread that started it ends, so it never outlives this
  // process, however that ends (a program such as exiftool in "-stay_open" mode does not
  // end on its own when its input closes). Between fork and exec only async-signal-safe
  // calls are made.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(in[0]);
    ::close(in[1]);
    ::close(out[0]);
    ::close(out[1]);
    return false;
  }
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the parent ended before the line above
    ::setpgid(0, 0);
    // A long-running program is not held to the CPU-time budget of the one that starts it (a
    // reader worker's budget is for its current file): it is bounded by its caller's wall
    // clock instead, request by request.
    rlimit cpu{};
    if (::getrlimit(RLIMIT_CPU, &cpu) == 0 && cpu.rlim_cur != cpu.rlim_max) {
      cpu.rlim_cur = cpu.rlim_max;
      ::setrlimit(RLIMIT_CPU, &cpu);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGHUP}) ::signal(sig, SIG_DFL);
    ::dup2(in[1], 0);
    ::dup2(out[1], 1);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) ::dup2(devNull, 2);
    // The pipes' other ends and every other descriptor of ours are close-on-exec.
    ::execve(program.c_str(), argv.data(), environ);
    ::_exit(127);
  }
  ::close(in[1]);
  ::close(out[1]);
  FPid = pid;
  FIn = in[0];
  FOut = out[0];
  ::fcntl(FIn, F_SETFL, O_NONBLOCK);
  ::fcntl(FOut, F_SETFL, O_NONBLOCK);
  return true;
}

bool ChildProcess::Write(std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    if (FIn < 0) return false;
    const ssize_t n = ::send(FIn, data.data(), data.size(), MSG_NOSIGNAL);
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int wait = MillisecondsUntil(deadline);
      if (wait == 0) return false;
      pollfd p{FIn, POLLOUT, 0};
      if (::poll(&p, 1, wait) < 0 && errno != EINTR) return false;
      continue;
    }
    return false;
  }
  return true;
}

ChildProcess::ReadStatus ChildProcess::Read(std::string& out, Clock::time_point deadline) {
  for (;;) {
    if (FOut < 0) return ReadStatus::Closed;
    char buffer[16384];
    const ssize_t n = ::read(FOut, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      return ReadStatus::Data;
    }
    if (n == 0) return ReadStatus::Closed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return ReadStatus::Closed;
    const int wait = MillisecondsUntil(deadline);
    if (wait == 0) return ReadStatus::Timeout;
    pollfd p{FOut, POLLIN, 0};
    if (::poll(&p, 1, wait) < 0 && errno != EINTR) return ReadStatus::Closed;
  }
}

void ChildProcess::CloseInput() { CloseFd(FIn); }

bool ChildProcess::Alive() {
  if (FPid <= 0) return false;
  int status = 0;
  const pid_t done = ::waitpid(FPid, &status, WNOHANG);
  if (done == 0) return true;
  CloseFd(FIn);
  CloseFd(FOut);
  FPid = -1;
  return false;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
  CloseFd(FIn);
  CloseFd(FOut);
  if (FPid <= 0) return;
  const Clock::time_point deadline = Clock::now() + grace;
  auto pause = std::chrono::milliseconds(1);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(FPid, &status, WNOHANG);
    if (done == FPid || (done < 0 && errno != EINTR)) break;
    if (done == 0 && Clock::now() >= deadline) {
      // It leads its own process group: this also ends what it started itself.
      if (::kill(-FPid, SIGKILL) != 0) ::kill(FPid, SIGKILL);
      while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(20)) pause *= 2;
  }
  FPid = -1;
}

}  // namespace lw
