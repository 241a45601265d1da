// Zipped document readers (Office Open XML and OpenDocument, through libzip and pugixml) on
// arbitrary bytes. Any input may give no data, never a crash, a hang or a huge allocation.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "columns/readers/DocInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The readers open files by name; an anonymous memory file gives the bytes one.
  const int fd = memfd_create("zipdoc", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (write(fd, data, size) == static_cast<ssize_t>(size)) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    lw::TOfficeDocInfo info;
    lw::GetMSOfficeDocInfo(path, info);
    lw::GetOpenOfficeDocInfo(path, info);
  }
  close(fd);
  return 0;
}
