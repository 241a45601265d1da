#pragma once
// The readers of outside formats in the program itself (where no reader worker runs): the
// job goes to the same module the workers load for its family,
// "listwright-reader-<family>.so", loaded on the family's first file (see
// platform/ProgramModules.h). The program so links none of the readers' libraries (qpdf,
// libzip, pugixml, exiv2, MediaInfo) and loads them only for a listing that needs them.

#include <string>
#include <string_view>

#include "columns/ReaderWorkers.h"

namespace lw {

/// The module of a job's family: "reader-" + family.
std::string ReaderModuleName(ReaderJob job);

/// Runs `job` with `parameters` on the open file `fd` ("/proc/<pid>/fd/<n>" is `fdPath`) in
/// the program: Done with the answer in `data`, NoData, or Failed when the family's module
/// cannot be loaded (the German reason in `error`).
ReaderJobStatus RunReaderJobInProgram(ReaderJob job, std::string_view parameters, int fd,
                                      const std::string& fdPath, std::string& data, std::string& error);

/// The warning for a family whose module cannot be loaded (one line).
std::string ReaderModuleWarning(std::string_view error);

}  // namespace lw
