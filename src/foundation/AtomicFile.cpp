#include "foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "foundation/PathText.h"

namespace lw {
namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
// A piece of data at least this large is handed to the kernel as it is, after what the
// buffer holds, rather than copied into the buffer first.
constexpr std::size_t kDirectWrite = 64 * 1024;
// Written data is handed to the disk in pieces of this size while the file grows, so that
// the fsync before the rename waits for the last piece only, not for the whole file.
constexpr std::size_t kWritebackPiece = 1024 * 1024;

// The folder to open or look at for a path: "." for a bare name.
std::string FolderToOpen(const std::string& path) {
  std::string folder = FolderOf(path);
  return folder.empty() ? std::string(".") : folder;
}

// Whether the kernel's rule for links in shared folders (fs.protected_symlinks) lets this
// process follow the link `link` (its lstat in `st`): in a sticky folder that anybody may
// write to, only a link of the writer or of the folder's owner is followed. Otherwise anybody
// could plant a link in /tmp and have a file of ours (or, run as root, anybody's) replaced.
bool MayFollowLink(const std::string& link, const struct stat& st) {
  struct stat folder {};
  if (stat(FolderToOpen(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared || st.st_uid == geteuid() || st.st_uid == folder.st_uid;
}

// The file a symbolic link finally points to (the path itself when it is no link or the
// link cannot be resolved). False when a link on the way may not be followed.
bool ResolveLink(const std::string& path, std::string& resolved) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (!MayFollowLink(current, st)) return false;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(current.c_str(), target.data(), target.size());
    if (n <= 0) break;
    target.resize(static_cast<std::size_t>(n));
    current = target.front() == '/' ? target : FolderToOpen(current) + "/" + target;
  }
  resolved = current;
  return true;
}


// Temporary files of writes in progress. When SIGTERM, SIGINT or SIGHUP ends the process
// (their default action), the handler removes them first, so an interrupted export leaves
// nothing behind. Only async-signal-safe calls in the handler: unlink, signal, raise.
//
// A module loaded with dlopen (page output, the windows) holds a copy of this code with a
// list of its own. Each copy installs its handler over the one of the copy before it and
// calls that one after removing its own files, so every list is emptied, whichever copy
// wrote first.
constexpr int kPendingSlots = 64;
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<const char*> gPending[kPendingSlots];
std::atomic<void (*)(int)> gPrevious[std::size(kEndingSignals)];
std::once_flag gHandlersInstalled;

void RemovePendingAndEnd(int sig) {
  for (auto& slot : gPending)
    if (const char* path = slot.exchange(nullptr)) unlink(path);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] != sig) continue;
    if (void (*previous)(int) = gPrevious[i].load()) {
      previous(sig);  // another copy's files; it ends the process
      return;
    }
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void InstallTemporaryFileCleanup() {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    const int sig = kEndingSignals[i];
    struct sigaction current {};
    // A signal that is ignored (nohup) or handled with more than a plain handler is left as
    // it is; the program installs no plain handler of its own for these signals, so one that
    // is there belongs to another copy of this code.
    if (sigaction(sig, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
        current.sa_handler == SIG_IGN || current.sa_handler == RemovePendingAndEnd)
      continue;
    if (current.sa_handler != SIG_DFL) gPrevious[i].store(current.sa_handler);
    struct sigaction action {};
    action.sa_handler = RemovePendingAndEnd;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
}

namespace {

int RegisterPending(const char* path) {
  std::call_once(gHandlersInstalled, InstallTemporaryFileCleanup);
  for (int i = 0; i < kPendingSlots; ++i) {
    const char* expected = nullptr;
    if (gPending[i].compare_exchange_strong(expected, path)) return i;
  }
  return -1;  // more writes at once than slots: this one is not cleaned up on a signal
}

void UnregisterPending(int& slot) {
  if (slot >= 0) gPending[slot].store(nullptr);
  slot = -1;
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

std::string TemporaryNameTemplate(const std::string& target, std::size_t reserve) {
  constexpr std::size_t kNameMax = 255;
  constexpr std::string_view kSuffix = ".XXXXXX";
  std::string name = NameOf(target);
  const std::size_t room = kNameMax - 1 - kSuffix.size() - std::min<std::size_t>(reserve, 128);
  if (name.size() > room) name.resize(room);
  return FolderToOpen(target) + "/." + name + std::string(kSuffix);
}

unsigned PermissionsForReplacing(const std::string& target) {
  struct stat st {};
  return stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
}

PendingTemporaryFile::PendingTemporaryFile(std::string path) : FPath(std::move(path)) {
  FSlot = RegisterPending(FPath.c_str());
}

PendingTemporaryFile::~PendingTemporaryFile() { UnregisterPending(FSlot); }

FileResult FileResult::FromErrno(int err, std::string_view operation, std::string_view path) {
  FileResult r;
  r.Errno = err == 0 ? EIO : err;
  char buffer[256];
  const char* text = strerror_r(r.Errno, buffer, sizeof buffer);
  r.Message = std::string(operation) + " \"" + std::string(path) + "\": " + text;
  return r;
}

FileResult ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileResult::FromErrno(errno, "open", path);
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      bytes.clear();
      return FileResult::FromErrno(err, "read", path);
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  close(fd);
  return FileResult::Success();
}

AtomicFile::AtomicFile(std::string path) : FPath(std::move(path)) {}

AtomicFile::~AtomicFile() { Discard(); }

FileResult AtomicFile::Open() {
  Discard();
  FError = {};
  FWritten = FOnDisk = FFlushedTo = 0;
  if (FPath.empty()) return FError = FileResult::FromErrno(ENOENT, "open", FPath);
  if (!ResolveLink(FPath, FTarget)) {
    FError = FileResult::FromErrno(EACCES, "open", FPath);
    FError.Message += " (symbolic link of another user in a shared folder)";
    return FError;
  }
  FTempPath = TemporaryNameTemplate(FTarget);
  FFd = mkostemp(FTempPath.data(), O_CLOEXEC);
  if (FFd < 0) {
    const int err = errno;
    FTempPath.clear();
    return FError = FileResult::FromErrno(err, "open", FPath);
  }
  FPendingSlot = RegisterPending(FTempPath.c_str());
  // mkostemp creates 0600; give the file what a plain open would, or what it replaces.
  fchmod(FFd, PermissionsForReplacing(FTarget));
  FBuffer.reserve(kBufferSize);
  return FileResult::Success();
}

bool AtomicFile::WriteRaw(const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(FFd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      FError = FileResult::FromErrno(errno, "write", FPath);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  FOnDisk += size;
  if (FOnDisk - FFlushedTo >= kWritebackPiece) {
    // Starts the writeback and returns; errors show at the fsync of Commit.
    sync_file_range(FFd, static_cast<off_t>(FFlushedTo), static_cast<off_t>(FOnDisk - FFlushedTo),
                    SYNC_FILE_RANGE_WRITE);
    FFlushedTo = FOnDisk;
  }
  return true;
}

bool AtomicFile::FlushBuffer() {
  const bool ok = WriteRaw(FBuffer.data(), FBuffer.size());
  FBuffer.clear();
  return ok;
}

bool AtomicFile::Write(std::string_view data) {
  if (FFd < 0) {
    if (FError) FError = FileResult::FromErrno(EBADF, "write", FPath);
    return false;
  }
  if (!FError) return false;
  FWritten += data.size();
  if (data.size() < kDirectWrite && FBuffer.size() + data.size() <= kBufferSize) {
    FBuffer.append(data);
    return true;
  }
  if (!FBuffer.empty() && !FlushBuffer()) return false;
  if (data.size() < kDirectWrite) {
    FBuffer.append(data);
    return true;
  }
  return WriteRaw(data.data(), data.size());  // large pieces go out without a copy
}

bool AtomicFile::Put(char c) {
  if (FFd >= 0 && FBuffer.size() < kBufferSize && FError) {
    FBuffer += c;
    ++FWritten;
    return true;
  }
  return Write(std::string_view(&c, 1));
}

FileResult AtomicFile::Commit() {
  if (FFd < 0) {
    if (FError) FError = FileResult::FromErrno(EBADF, "write", FPath);
    return FError;
  }
  if (FError) FlushBuffer();
  if (FError && fsync(FFd) != 0) FError = FileResult::FromErrno(errno, "fsync", FPath);
  if (close(FFd) != 0 && FError) FError = FileResult::FromErrno(errno, "close", FPath);
  FFd = -1;
  if (FError && rename(FTempPath.c_str(), FTarget.c_str()) != 0)
    FError = FileResult::FromErrno(errno, "rename", FPath);
  UnregisterPending(FPendingSlot);
  if (!FError) {
    unlink(FTempPath.c_str());
    FTempPath.clear();
    return FError;
  }
  FTempPath.clear();
  // Make the rename itself durable.
  const int dir = open(FolderToOpen(FTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return FError;
}

void AtomicFile::Discard() {
  if (FFd >= 0) {
    close(FFd);
    FFd = -1;
  }
  UnregisterPending(FPendingSlot);
  if (!FTempPath.empty()) {
    unlink(FTempPath.c_str());
    FTempPath.clear();
  }
  FBuffer.clear();
  FBuffer.shrink_to_fit();
}

FileResult AtomicFile::WriteWholeFile(const std::string& path, std::string_view data) {
  AtomicFile file(path);
  if (auto r = file.Open(); !r) return r;
  file.Write(data);
  return file.Commit();
}

FileResult AtomicFile::CopyFileInto(const std::string& source, const std::string& path) {
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileResult::FromErrno(errno, "open", source);
  AtomicFile file(path);
  if (auto r = file.Open(); !r) {
    ::close(fd);
    return r;
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return FileResult::FromErrno(err, "read", source);  // the temporary file is removed
    }
    if (n == 0) break;
    if (!file.Write(buffer.data(), static_cast<std::size_t>(n))) break;
  }
  ::close(fd);
  return file.Commit();
}

}  // namespace lw
