#pragma once
// One exiftool that stays running for a whole listing ("-stay_open True -@ -"): each file is a
// request written to its standard input in exiftool's argument-file form, so no file name ever
// passes through a shell or a command line, and exiftool starts once instead of once per file.
// A request that crashes exiftool, runs past its time or writes too much costs only its own
// answer: the program is killed and started again for the next file. It ends with its owner.

#include <chrono>
#include <cstddef>
#include <functional>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ChildProcess.h"

namespace lw {

class ExifToolServer {
 public:
  ExifToolServer(std::string program, std::chrono::milliseconds timeout, std::size_t maxOutputBytes);
  ~ExifToolServer();
  ExifToolServer(const ExifToolServer&) = delete;
  ExifToolServer& operator=(const ExifToolServer&) = delete;

  /// Runs exiftool with `options`, then `fileName` ("./" put before a name that begins with
  /// "-", so that it is never an option), and gives its standard output in
  /// `output`. False (output empty) when exiftool could not be started, ended, hung past the
  /// time limit or wrote more than the output limit; the next call starts a fresh one.
  /// Safe to call from several threads (requests take turns).
  bool Run(const std::vector<std::string>& options, const std::string& fileName, std::string& output);

  /// Runs exiftool with `options` on each of `fileNames` as Run does, all of them in one
  /// request (one per file where a name holds a line break), and splits its output by file:
  /// `outputs[i]` is the answer for file i and the result's element i tells whether it came.
  /// A file that crashes exiftool, hangs it or makes it write too much costs only its own
  /// answer: the files after it go to a fresh exiftool, one per request. Each file has the
  /// whole time limit from when exiftool began it. `onFile(i)`, when set, is called when the
  /// wait for file i's answer begins.
  std::vector<bool> RunBatch(const std::vector<std::string>& options, const std::vector<std::string>& fileNames,
                             std::vector<std::string>& outputs,
                             const std::function<void(std::size_t index)>& onFile = {});

  /// How often exiftool has been started so far, and how many requests it has been sent.
  int Starts() const { return FStarts; }
  int Requests() const { return FRequests; }

  /// One argument as a line of exiftool's argument file: "#[CSTR]" and the text with
  /// backslash, line feed and carriage return escaped, so that any bytes stay one argument.
  static std::string ArgumentLine(std::string_view argument);

 private:
  enum class Outcome { Answered, Ended, Failed, Unsent };
  /// How far a request got: `Result` Answered: the files before `Next` are done; otherwise it went wrong
  /// on file `Next` (on one from `Next` on where not `Blamed`).
  struct Step {
    Outcome Result;
    std::size_t Next;
    bool Blamed = true;
  };
  /// A name exiftool prints back on one line: it goes into a request with other files.
  static bool FitsFileLine(std::string_view name);
  /// Files `first`... in one request per file.
  Step RunEach(const std::vector<std::string>& options, const std::vector<std::string>& fileNames,
               std::size_t first, std::vector<std::string>& outputs, std::vector<bool>& answered,
               const std::function<void(std::size_t index)>& onFile);
  /// Files `first`... in one request, the answers split where exiftool begins each file.
  Step RunShared(const std::vector<std::string>& options, const std::vector<std::string>& fileNames,
                 std::size_t first, std::vector<std::string>& outputs, std::vector<bool>& answered,
                 const std::function<void(std::size_t index)>& onFile);
  /// Reads exiftool's output into FReceived up to `marker` at the start of a line, then moves
  /// what came before it to `output`.
  Outcome ReadAnswer(const std::string& marker, std::string& output, ChildProcess::Clock::time_point deadline);
  bool EnsureStarted();
  void Restart();

  std::string FProgram;
  std::chrono::milliseconds FTimeout;
  std::size_t FMaxOutput;
  std::mutex FMutex;
  ChildProcess FChild;
  std::mt19937_64 FRandom;
  /// Output read but not yet handed out (the start of the next file's answer).
  std::string FReceived;
  int FStarts = 0;
  int FRequests = 0;
};

}  // namespace lw
