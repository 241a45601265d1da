#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_adddup2(&actions, in[1], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  sigset_t noSignals, defaultSignals;
  sigemptyset(&noSignals);
  sigemptyset(&defaultSignals);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGHUP}) sigaddset(&defaultSignals, sig);
  posix_spawnattr_setsigmask(&attr, &noSignals);
  posix_spawnattr_setsigdefault(&attr, &defaultSignals);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(in[1]);
  ::close(out[1]);
  if (error != 0) {
    ::close(in[0]);
    ::close(out[0]);
    return false;
  }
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
