#pragma once
// Opening a listed file for reading. A listing meets files that anyone could have replaced a
// moment ago, so a file is opened without ever blocking (a FIFO or a device swapped in for it
// would otherwise hang the open) and is used only when it turned out to be a regular file.

#include <cstddef>
#include <string>

struct stat;

namespace lw {

/// Opens name relative to the folder descriptor dirFd (AT_FDCWD for a path) for reading,
/// close-on-exec, following a symbolic link. Returns the descriptor, in blocking mode again,
/// or -1 when the name is no regular file, the open fails, or what was opened is not a
/// regular file. Devices, FIFOs and sockets are never opened; nothing blocks.
int OpenRegularFileForReading(int dirFd, const char* name);
/// As OpenRegularFileForReading, for a descriptor that is only lent to another process
/// (which reads the file through "/proc/<pid>/fd/<n>", a new open of its own): it stays in
/// non-blocking mode, and `status` receives the opened file's status.
int OpenRegularFileToLend(int dirFd, const char* name, struct stat& status);

/// A listed file opened for a reader that wants a path (the libraries for PDF, EXIF, media
/// and picture files do): the descriptor stays open while the reader works, and Path()
/// ("/proc/<pid>/fd/<n>") opens the very file that was checked to be a regular one — at any
/// depth of its real path, and whatever has been renamed over that path meanwhile. Child
/// processes of this program can open Path() too.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  /// Opens as OpenRegularFileForReading does; IsOpen() tells whether that worked.
  ReadOnlyFile(int dirFd, const char* name);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;

  bool IsOpen() const { return FFd >= 0; }
  int Fd() const { return FFd; }
  /// A path naming the open file; empty when it is not open.
  const std::string& Path() const { return FPath; }
  void Close();

 private:
  int FFd = -1;
  std::string FPath;
};

/// Up to maxBytes from the start of the file (fewer when it is shorter); empty when it cannot
/// be opened as OpenRegularFileForReading describes or reading fails.
std::string ReadFileHead(int dirFd, const char* name, std::size_t maxBytes);

}  // namespace lw
