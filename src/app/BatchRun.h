#pragma once
// One listing and one export without a window: what a start with an export template on the
// command line does.

#include <cstdio>
#include <string>

#include "app/ProgramEntry.h"
#include "foundation/CommandLine.h"

namespace lw {

struct BatchOptions {
  /// The program's own settings file (export profiles, the last listing).
  std::string SettingsFile;
  std::FILE* Err = stderr;
  /// Show a progress line (a terminal); otherwise the search runs silently.
  bool ProgressLine = false;
  /// Whether "open after export" may start a viewer (a desktop is there).
  bool MayOpenFiles = false;
};

/// Loads the program settings and the last listing, applies the command line (settings file,
/// folders), searches and exports with the named export template to ExportFileName. Messages go
/// to Err. Exit status: Ok when the export was written, Failed when anything stopped it,
/// BadArguments when the command line cannot be used without a window.
ExitCode RunBatch(const TCommandLine& commandLine, const BatchOptions& options);

}  // namespace lw
