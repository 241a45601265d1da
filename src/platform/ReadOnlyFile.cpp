#include "platform/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace lw {

int OpenRegularFileToLend(int dirFd, const char* name, struct stat& st) {
  // As below, without switching back to blocking mode.
  if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return -1;
  const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int OpenRegularFileForReading(int dirFd, const char* name) {
  // Look before opening: opening a device can have side effects (a tape rewinds). What is
  // opened is checked again, as the name may have been given to something else meanwhile;
  // without blocking, as that may be a FIFO nobody writes to.
  struct stat st {};
  if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return -1;
  const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::string ReadFileHead(int dirFd, const char* name, std::size_t maxBytes) {
  const int fd = OpenRegularFileForReading(dirFd, name);
  if (fd < 0) return {};
  std::string head(maxBytes, '\0');
  std::size_t got = 0;
  while (got < maxBytes) {
    const ssize_t n = ::read(fd, head.data() + got, maxBytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      got = 0;
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  head.resize(got);
  return head;
}

ReadOnlyFile::ReadOnlyFile(int dirFd, const char* name)
    : FFd(OpenRegularFileForReading(dirFd, name)) {
  if (FFd >= 0) FPath = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(FFd);
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : FFd(std::exchange(other.FFd, -1)), FPath(std::move(other.FPath)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    FFd = std::exchange(other.FFd, -1);
    FPath = std::move(other.FPath);
  }
  return *this;
}

void ReadOnlyFile::Close() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  FPath.clear();
}

}  // namespace lw
