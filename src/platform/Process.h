#pragma once
// Starting outside programs without a shell: the program and its arguments are passed as a
// vector, so nothing in a file name or argument can change what runs. A run is bounded in time
// and in captured output; a program that overruns either is killed together with anything it
// started itself.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace lw {

/// Limits and wiring of one run.
struct ProcessOptions {
  /// Wall-clock limit of the run; the program (its whole process group) is killed when it
  /// passes. Zero or negative: no limit.
  std::chrono::milliseconds Timeout{10000};
  /// Most bytes kept from standard output; a program that writes more is killed and the
  /// output is cut at this size. Zero: standard output is discarded.
  std::size_t MaxOutputBytes = 1 << 20;
  /// Most bytes kept from standard error (more is read and dropped, the run goes on).
  /// Zero: standard error is discarded.
  std::size_t MaxErrorBytes = 0;
  /// Folder to start in; empty keeps the caller's.
  std::string WorkingDirectory;
  /// Replaces the environment when not empty ("NAME=value" entries); empty inherits.
  std::vector<std::string> Environment;
};

/// What happened to one run.
struct ProcessResult {
  /// The program could be started (false: not found, not executable, no resources).
  bool Started = false;
  /// The exit status when the program ended normally, otherwise -1.
  int ExitCode = -1;
  /// The signal that ended the program, 0 when it exited normally.
  int TermSignal = 0;
  /// The run was killed because it passed the time limit.
  bool TimedOut = false;
  /// Standard output was cut at MaxOutputBytes (and the program killed).
  bool OutputTruncated = false;
  std::string Output;
  std::string ErrorOutput;

  /// Started, ended on its own with exit code 0, nothing cut.
  bool Succeeded() const {
    return Started && ExitCode == 0 && !TimedOut && !OutputTruncated;
  }
};

/// Runs `program` (a path; see FindExecutable for a bare name) with `arguments` (argv[1..]),
/// standard input from /dev/null, and waits for it within the limits of `options`.
/// Never throws; a program that cannot be started gives Started = false.
/// Example: RunProcess("/usr/bin/exiftool", {"-s", "--", name}, {}) lists a photo's tags.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

/// Starts `program` with `arguments` and does not wait for it (for programs that open a
/// window, such as a file's associated viewer). The child is reaped by a grandchild-free
/// double start, so no zombie remains. Returns false when it could not be started.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments);

/// The full path of an executable named `name`, searched in the folders of `searchPath`
/// (colon-separated, as $PATH); a name containing "/" is returned as it is when executable.
/// Empty when nothing is found.
std::string FindExecutable(const std::string& name, const std::string& searchPath);

/// FindExecutable with the process's $PATH (or the system default when it is unset).
std::string FindExecutable(const std::string& name);

}  // namespace lw
