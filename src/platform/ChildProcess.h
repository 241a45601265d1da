#pragma once
// A long-running outside program the caller talks to: requests go to its standard input,
// answers come from its standard output. Started without a shell (argument vector), in a
// process group of its own so that killing it also ends what it started; standard error is
// discarded. Writing never raises SIGPIPE; reading waits until a deadline at most. The
// program is killed when the thread that started it ends (and so when this process ends,
// however it ends).

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;
  enum class ReadStatus { Data, Timeout, Closed };

  ChildProcess() = default;
  /// Stops the program (Stop with a short grace time).
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// Starts `program` (a path) with `arguments`. False when it could not be started; a
  /// program already running is stopped first.
  bool Start(const std::string& program, const std::vector<std::string>& arguments);
  bool Running() const { return FPid > 0; }
  /// Whether the program still runs; one that has ended is reaped and its pipes closed.
  bool Alive();
  pid_t Pid() const { return FPid; }

  /// Writes all of `data` to the program's input before `deadline`; false when the program
  /// has closed its input, has ended, or the deadline passed.
  bool Write(std::string_view data, Clock::time_point deadline);
  /// Appends what the program has written to `out`, waiting until something comes, the
  /// program closes its output (Closed), or `deadline` passes (Timeout).
  ReadStatus Read(std::string& out, Clock::time_point deadline);
  /// Closes the program's input (a program reading it then sees its end).
  void CloseInput();
  /// Closes the input, waits up to `grace` for the program to end, then kills its process
  /// group, and reaps it.
  void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(500));

 private:
  pid_t FPid = -1;
  int FIn = -1;   // our end of its standard input
  int FOut = -1;  // our end of its standard output
};

}  // namespace lw
