#include "foundation/BigBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lw {
namespace {

// Blocks of every size are usable to their last byte; large ones sit on huge-page boundaries,
// and a vector growing through the boundary keeps its contents.
TEST(BigBlocks, BlocksOfEverySizeAndAGrowingVector) {
  for (const std::size_t bytes : {std::size_t{0}, std::size_t{1}, kHugePageSize - 1, kHugePageSize,
                                  5 * kHugePageSize + 3}) {
    void* p = AllocateBigBlock(bytes);
    ASSERT_NE(p, nullptr);
    if (bytes >= kHugePageSize) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kHugePageSize, 0u) << bytes;
    }
    std::memset(p, 0xA5, bytes);
    FreeBigBlock(p);
  }
  std::vector<std::uint64_t, BigBlockAllocator<std::uint64_t>> numbers;
  for (std::uint64_t i = 0; i < 3 * kHugePageSize / sizeof(std::uint64_t); ++i) numbers.push_back(i * 7);
  for (std::uint64_t i = 0; i < numbers.size(); i += 4099) ASSERT_EQ(numbers[i], i * 7);
}

}  // namespace
}  // namespace lw
