#pragma once
// One listing and one export without a window: what a start with an export template, or with
// the plain options of a listing (folders, format, destination, ...), does.

#include <cstdio>
#include <string>

#include "app/CliOptions.h"
#include "app/ProgramEntry.h"
#include "export/ExportSettings.h"
#include "foundation/CommandLine.h"

namespace lw {

struct BatchOptions {
  /// The program's own settings file (export profiles, the last listing).
  std::string SettingsFile;
  std::FILE* Err = stderr;
  /// Where "-o -" (or no destination) writes the text formats.
  std::FILE* Out = stdout;
  /// Show a progress line (a terminal); otherwise the search runs silently.
  bool ProgressLine = false;
  /// Whether "open after export" may start a viewer (a desktop is there).
  bool MayOpenFiles = false;
  /// The process ends right after the run: the listing (its table, folder tree and services)
  /// is not freed, the system takes the memory back at once. Files are written and closed
  /// and the streams flushed all the same.
  bool LeaveMemoryToSystem = false;
};

/// Reads the command line (strictly: an unknown word ends the run with BadArguments) and runs
/// the batch listing below.
ExitCode RunBatch(const TCommandLine& commandLine, const BatchOptions& options);

/// The batch listing. With the key "ExportTemplate" it loads the program settings and the last
/// listing as the program always has; otherwise a listing starts from the defaults. Then the
/// settings file (first parameter or "ImportTemplate"), the folders of "Dir" and "-d", and the
/// plain options that override them; the search; the export with the named export template
/// or, without one, the format's built-in template. Messages go to Err, a summary line too
/// (unless quiet). Exit status: Ok when written, Incomplete when written but folders could not
/// be read (each named on Err), Failed when anything stopped it, BadArguments when the command
/// line cannot be used.
ExitCode RunBatch(const CliRequest& request, const BatchOptions& options);

/// The export settings of a format's built-in template: the defaults of the export window,
/// that format, and no viewer started afterwards.
TExportSettings BuiltInExportTemplate(const CliFormat& format);

/// "1.234 Dateien in 56 Ordnern → /pfad/liste.csv" (singular forms for one).
std::string BatchSummary(std::int64_t files, std::int64_t folders, const std::string& destination);

}  // namespace lw
