#pragma once
// The program's start sequence: the folder-command keys, --help and --version, the format
// settings, then either the interactive window or one listing without a window (batch mode).

#include <cstdio>
#include <functional>
#include <string>

#include "foundation/CommandLine.h"

namespace lw {

/// How a start ends; the numbers are the process exit status.
enum class ExitCode : int {
  Ok = 0,            ///< the work was done (export written, command installed, ...)
  Failed = 1,        ///< something stopped it: an error, a refused question, nothing found
  BadArguments = 2,  ///< the command line cannot be used
};

constexpr const char* kProgramName = "Veltrum Listwright";
constexpr const char* kProgramVersion = "9.0";
/// Key name of the file manager's folder command.
constexpr const char* kFolderCmdKey = "VeltrumListwright";

struct ProgramHooks {
  /// Runs the interactive window; absent when this build has none.
  std::function<ExitCode(const TCommandLine&)> RunInteractive;
  std::FILE* Out = stdout;
  std::FILE* Err = stderr;
};

/// One key of the command line, as --help lists it.
struct CommandLineKey {
  const char* Name;
  const char* Form;  ///< how it is written, e.g. "Dir=ORDNER[;ORDNER...]"
  const char* Help;  ///< German explanation
};
/// Every key the program reads, in the order --help shows them.
const std::vector<CommandLineKey>& CommandLineKeys();
std::string UsageText();

ExitCode RunProgram(const TCommandLine& commandLine, const ProgramHooks& hooks);
int RunProgram(int argc, char** argv, const ProgramHooks& hooks);

}  // namespace lw
