// PDF document information (qpdf through our reader) on arbitrary bytes. Any input may give
// no data, never a crash, a hang or a huge allocation.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "columns/readers/DocInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("pdf", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (write(fd, data, size) == static_cast<ssize_t>(size)) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    lw::TOfficeDocInfo info;
    lw::GetPDFDocInfo(path, info);
  }
  close(fd);
  return 0;
}
