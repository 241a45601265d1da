// Property-set stream parser on arbitrary bytes.

#include <cstddef>
#include <cstdint>

#include "columns/readers/PropertySet.h"

using namespace lw::readers;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MemoryByteSource source(data, size);
  try {
    // Every property holding a file time is also converted to local time. Negative integers reach
    // the conversion as very large unsigned tick counts.
    for (const auto& section : ParsePropertySetStream(source))
      for (const auto& [id, value] : section.properties)
        if (value.isFileTime()) FileTimeToLocalDateTime(static_cast<std::uint64_t>(value.integer));
  } catch (const ReadError&) {
  }
  return 0;
}
