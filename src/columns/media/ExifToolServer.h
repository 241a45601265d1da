#pragma once
// One exiftool that stays running for a whole listing ("-stay_open True -@ -"): each file is a
// request written to its standard input in exiftool's argument-file form, so no file name ever
// passes through a shell or a command line, and exiftool starts once instead of once per file.
// A request that crashes exiftool, runs past its time or writes too much costs only its own
// answer: the program is killed and started again for the next file. It ends with its owner.

#include <chrono>
#include <cstddef>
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

  /// How often exiftool has been started so far.
  int Starts() const { return FStarts; }

  /// One argument as a line of exiftool's argument file: "#[CSTR]" and the text with
  /// backslash, line feed and carriage return escaped, so that any bytes stay one argument.
  static std::string ArgumentLine(std::string_view argument);

 private:
  enum class Outcome { Answered, Ended, Failed };
  Outcome Request(const std::vector<std::string>& options, const std::string& fileName,
                  std::string& output);
  bool EnsureStarted();
  void Restart();

  std::string FProgram;
  std::chrono::milliseconds FTimeout;
  std::size_t FMaxOutput;
  std::mutex FMutex;
  ChildProcess FChild;
  std::mt19937_64 FRandom;
  int FStarts = 0;
};

}  // namespace lw
