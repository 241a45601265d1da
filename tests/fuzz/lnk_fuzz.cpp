// Shell-link reader on arbitrary bytes.

#include <cstddef>
#include <cstdint>

#include "columns/readers/ShellLink.h"

using namespace lw::readers;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MemoryByteSource source(data, size);
  try {
    // Only ReadError is caught. Any other exception escapes, ends the run, and the fuzzer reports
    // it.
    ParseShellLink(source);
  } catch (const ReadError&) {
  }
  return 0;
}
