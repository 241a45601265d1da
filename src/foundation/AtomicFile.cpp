#include "foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace lw {
namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a symbolic link finally points to (the path itself when it is no link or the
// link cannot be resolved).
std::string ResolveLink(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(current.c_str(), target.data(), target.size());
    if (n <= 0) return current;
    target.resize(static_cast<std::size_t>(n));
    current = target.front() == '/' ? target : FolderOf(current) + "/" + target;
  }
  return current;
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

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
  FWritten = 0;
  if (FPath.empty()) return FError = FileResult::FromErrno(ENOENT, "open", FPath);
  FTarget = ResolveLink(FPath);
  FTempPath = FolderOf(FTarget) + "/." + NameOf(FTarget) + ".XXXXXX";
  FFd = mkostemp(FTempPath.data(), O_CLOEXEC);
  if (FFd < 0) {
    const int err = errno;
    FTempPath.clear();
    return FError = FileResult::FromErrno(err, "open", FPath);
  }
  // mkostemp creates 0600; give the file what a plain open would, or what it replaces.
  struct stat st {};
  const mode_t mode = stat(FTarget.c_str(), &st) == 0 ? (st.st_mode & 07777)
                                                      : (0666 & ~CurrentUmask());
  fchmod(FFd, mode);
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
  if (FBuffer.size() + data.size() <= kBufferSize) {
    FBuffer.append(data);
    return true;
  }
  if (!FlushBuffer()) return false;
  if (data.size() < kBufferSize) {
    FBuffer.append(data);
    return true;
  }
  return WriteRaw(data.data(), data.size());  // large blocks go out without a copy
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
  if (!FError) {
    unlink(FTempPath.c_str());
    FTempPath.clear();
    return FError;
  }
  FTempPath.clear();
  // Make the rename itself durable.
  const int dir = open(FolderOf(FTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

}  // namespace lw
