// Compound-file reader on arbitrary bytes: open, walk two levels of storages, read streams.
// Any input may end in a ReadError, never in a crash, a hang or a huge allocation.

#include <cstddef>
#include <cstdint>

#include "columns/readers/CompoundFile.h"

using namespace lw::readers;

namespace {
void Walk(const CompoundFile& cf, const CompoundFile::Entry& storage, int depth) {
  for (const auto& e : cf.children(storage)) {
    try {
      if (e.isStream()) cf.readStream(e, 1u << 20);
      else if (depth < 2) Walk(cf, e, depth + 1);
    } catch (const ReadError&) {
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MemoryByteSource source(data, size);
  try {
    const CompoundFile cf(source);
    Walk(cf, cf.root(), 0);
    cf.findChild(cf.root(), "\x05SummaryInformation");
  } catch (const ReadError&) {
  }
  return 0;
}
