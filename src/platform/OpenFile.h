#pragma once
// The destination file of an export and the desktop: checks before writing (is the folder
// writable, is the file held by another program) and what follows a written file (open it
// with its associated program, print it). Outside programs start with an argument vector,
// never through a shell, and always get an absolute path, so no file name can be taken for
// an option or change what runs.

#include <string>

#include "foundation/AtomicFile.h"
#include "platform/PathStatus.h"

namespace lw {

/// Opens and prints files with the desktop's programs.
class IFileLauncher {
 public:
  virtual ~IFileLauncher() = default;
  /// Opens the file with its associated program; does not wait for it. False when the
  /// opener could not be started.
  virtual bool Open(const std::string& path) = 0;
  /// Sends the file to the default printer; false when the print program failed.
  virtual bool Print(const std::string& path) = 0;
};

/// xdg-open for opening, CUPS `lp` for printing.
class DesktopFileLauncher : public IFileLauncher {
 public:
  bool Open(const std::string& path) override;
  bool Print(const std::string& path) override;
};

/// Checks that files can be created in `folder` by creating and removing a temporary file
/// there. The failure carries the system's reason.
FileResult CheckFolderWritable(const std::string& folder);

/// True when the existing file is held by another program: a running program's image, a
/// conflicting lock on it, or an office suite's lock file (".~lock.NAME#") beside it.
bool FileInUseByOtherProgram(const std::string& path);

/// Creates a new folder only the user can enter, below $TMPDIR (or /tmp), for temporary files
/// such as previews; empty when that fails.
std::string MakePrivateTempFolder();
/// Removes a folder made by MakePrivateTempFolder with the files in it (not descending into
/// subfolders).
void RemovePrivateTempFolder(const std::string& folder);

/// Opens a new temporary file without a name below $TMPDIR (or /tmp), for reading and
/// writing: nobody else can open it, and it is gone when the descriptor is closed or the
/// process ends, however it ends. -1 with errno set when that fails.
int OpenAnonymousTemporaryFile();

/// The system's text for an errno value ("Permission denied").
std::string SystemErrorText(int err);

}  // namespace lw
