// PE version-resource reader on arbitrary bytes: whole images, and bare version blocks.

#include <cstddef>
#include <cstdint>

#include "columns/readers/PeVersion.h"

using namespace lw::readers;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MemoryByteSource source(data, size);
  try {
    // Input detected as a PE image takes the whole-image path. All other input, including other
    // executable kinds, goes straight to the bare version-block parser.
    if (DetectExecutableKind(source) == ExecutableKind::PortableExe) {
      PeVersionResource res;
      // The lookup runs only when at least one translation exists, so translations[0] is never
      // read from an empty list.
      if (ReadPeVersionResource(source, res) && !res.translations.empty())
        res.value(res.translations[0].first, res.translations[0].second, "CompanyName");
    } else {
      ParseVersionBlock(source);
    }
  } catch (const ReadError&) {
  }
  return 0;
}
