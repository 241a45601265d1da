#pragma once
// Memory for large arrays that are filled at once (a listing's rows, its sort keys). On the
// virtual machines the program is measured on, a first touch of a 4 KiB page costs some 15 us;
// a block of 2 MiB or more is therefore aligned to 2 MiB and asked to be backed by huge pages,
// so filling it costs one page fault per 2 MiB. Smaller blocks come from malloc.

#include <cstddef>

namespace lw {

/// The size of a huge page: blocks of at least this size are aligned to it.
constexpr std::size_t kHugePageSize = 2 * 1024 * 1024;

/// A block of `bytes` (rounded up to a multiple of kHugePageSize when it is at least that
/// large); throws std::bad_alloc when there is no memory. Free it with FreeBigBlock.
void* AllocateBigBlock(std::size_t bytes);
void FreeBigBlock(void* p) noexcept;

/// An allocator for std::vector of large arrays: see AllocateBigBlock.
template <class T>
struct BigBlockAllocator {
  using value_type = T;
  BigBlockAllocator() = default;
  template <class U>
  BigBlockAllocator(const BigBlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateBigBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t) noexcept;
  template <class U>
  bool operator==(const BigBlockAllocator<U>&) const noexcept { return true; }
};

template <class T>
void BigBlockAllocator<T>::deallocate(T* p, std::size_t) noexcept {
  FreeBigBlock(p);
}

}  // namespace lw
