#include "foundation/BigBlocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace lw {

void* AllocateBigBlock(std::size_t bytes) {
  if (bytes < kHugePageSize) {
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (!p) throw std::bad_alloc();
    return p;
  }
  if (bytes > SIZE_MAX - kHugePageSize) throw std::bad_alloc();
  const std::size_t size = (bytes + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
  void* p = std::aligned_alloc(kHugePageSize, size);
  if (!p) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  // Only a hint: without huge pages the block fills page by page.
  ::madvise(p, size, MADV_HUGEPAGE);
#endif
  return p;
}

void FreeBigBlock(void* p) noexcept { std::free(p); }

}  // namespace lw
