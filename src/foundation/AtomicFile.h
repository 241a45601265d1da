#pragma once
// Writing files so that a crash or a full disk never leaves a half-written file where a good
// one was: the data goes to a temporary file in the target's folder, which is flushed to disk
// and renamed over the target on Commit. Writes are buffered, so streaming large exports
// through it costs no system call per write.

#include <cstddef>
#include <string>
#include <string_view>

namespace lw {

/// Outcome of a file operation. The message is the system's error text with the operation and
/// path ("open \"/x/y.txt\": Permission denied"), for callers to place in their own German box.
struct FileResult {
  int Errno = 0;
  std::string Message;

  bool Ok() const { return Errno == 0 && Message.empty(); }
  explicit operator bool() const { return Ok(); }
  static FileResult Success() { return {}; }
  /// A failure from errno value `err` of `operation` on `path`.
  static FileResult FromErrno(int err, std::string_view operation, std::string_view path);
};

/// Reads a whole file into bytes.
FileResult ReadWholeFile(const std::string& path, std::string& bytes);

/// A temporary file that another writer (a library) fills: removed when SIGTERM, SIGINT or
/// SIGHUP ends the process while this object lives, as AtomicFile's own temporary files are.
class PendingTemporaryFile {
 public:
  explicit PendingTemporaryFile(std::string path);
  /// Forgets the file (it is not removed: its owner renames or removes it).
  ~PendingTemporaryFile();
  PendingTemporaryFile(const PendingTemporaryFile&) = delete;
  PendingTemporaryFile& operator=(const PendingTemporaryFile&) = delete;
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
  int FSlot = -1;
};

/// Puts the removal of temporary files in front of SIGTERM, SIGINT and SIGHUP (done on the
/// first temporary file; again after another copy of this code, in a loaded module, put its
/// handler there, which is then called after this copy's files are gone).
void InstallTemporaryFileCleanup();

/// A hidden, not yet existing name for a temporary file next to `target`: "." + the target's
/// name (shortened so that `reserve` more bytes still fit the 255-byte limit) + ".XXXXXX" for
/// mkstemp.
std::string TemporaryNameTemplate(const std::string& target, std::size_t reserve = 0);

/// The permission bits a file written to `target` should get: those of the file it replaces,
/// or what a plain open gives a new file (0666 less the umask).
unsigned PermissionsForReplacing(const std::string& target);

class AtomicFile {
 public:
  /// Prepares writing `path`; nothing is touched before Open.
  explicit AtomicFile(std::string path);
  /// Removes the temporary file unless Commit succeeded.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  /// Creates the temporary file next to the target (a hidden name in the same folder). A
  /// symbolic link as target is followed, so the link stays and its file is replaced — but,
  /// as the kernel does for opening, a link in a sticky folder that anybody may write to
  /// (/tmp) only when it belongs to this process's user or to the folder's owner; otherwise
  /// the open fails with EACCES and nothing is written. A new file gets the usual permissions
  /// (0666 less the umask); a replaced file keeps its permission bits. While the file is
  /// being written, ending the process with SIGTERM, SIGINT or SIGHUP removes the temporary
  /// file (when the program has not put handlers of its own on those signals).
  FileResult Open();
  bool IsOpen() const { return FFd >= 0; }

  /// Appends bytes. Returns false once any write has failed; the first failure is kept and
  /// reported by Commit.
  bool Write(std::string_view data);
  bool Write(const void* data, std::size_t size) {
    return Write(std::string_view(static_cast<const char*>(data), size));
  }
  bool Put(char c);

  /// Flushes, syncs to disk and renames the temporary file over the target. After a failure
  /// the target is unchanged and the temporary file removed.
  FileResult Commit();
  /// Gives up: removes the temporary file, the target stays as it was.
  void Discard();

  /// The target path.
  const std::string& Path() const { return FPath; }
  /// Bytes written so far.
  std::size_t BytesWritten() const { return FWritten; }

  /// Writes a whole file in one go through a temporary file.
  static FileResult WriteWholeFile(const std::string& path, std::string_view data);
  /// Copies the file `source` (written elsewhere, e.g. by a library into a private folder)
  /// to `path` through a temporary file, in pieces; `path` is unchanged after a failure.
  static FileResult CopyFileInto(const std::string& source, const std::string& path);

 private:
  bool FlushBuffer();
  bool WriteRaw(const char* data, std::size_t size);

  std::string FPath;
  std::string FTarget;    // FPath with a symbolic link resolved
  std::string FTempPath;
  int FFd = -1;
  int FPendingSlot = -1;  // in the list of temporary files removed on a signal
  std::string FBuffer;
  std::size_t FWritten = 0;
  std::size_t FOnDisk = 0;     // bytes handed to the kernel
  std::size_t FFlushedTo = 0;  // writeback started up to here
  FileResult FError;
};

}  // namespace lw
