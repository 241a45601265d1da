#pragma once
// The program's start sequence: the folder-command keys, --help and --version, the format
// settings, then either the interactive window or one listing without a window (batch mode).

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "foundation/CommandLine.h"

namespace lw {

/// How a start ends; the numbers are the process exit status.
enum class ExitCode : int {
  Ok = 0,            ///< the work was done (export written, command installed, ...)
  Failed = 1,        ///< something stopped it: an error, a refused question, nothing found
  BadArguments = 2,  ///< the command line cannot be used
  Incomplete = 3,    ///< the export was written, but folders could not be read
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
  /// The process ends as soon as RunProgram returns (the program's own main): a batch run
  /// then leaves the memory of its listing to the system instead of freeing it piece by piece.
  bool ProcessEndsAfterRun = false;
};

/// The text of --help: usage, examples, the option table, the exit statuses.
std::string UsageText();
/// --list-columns: identifier, German caption, category and the slow mark of every column.
std::string ColumnListText();
/// --list-formats: the formats' names and descriptions; those this build cannot write yet
/// are marked.
std::string FormatListText();
/// Rows aligned in columns two blanks apart (widths in code points), the head first.
std::string AlignedTable(const std::vector<std::string>& head,
                         const std::vector<std::vector<std::string>>& rows);

ExitCode RunProgram(const TCommandLine& commandLine, const ProgramHooks& hooks);
int RunProgram(int argc, char** argv, const ProgramHooks& hooks);

}  // namespace lw
