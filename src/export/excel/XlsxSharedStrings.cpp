/*
 * Keeps each distinct text once and hands out its number. Add hashes the text and walks an
 * open-addressing table of entry numbers (0 marks a free slot) until it finds an equal entry or a
 * free slot. A new text is copied into the block storage by Store and gets the next index, and the
 * table is doubled by Grow before it passes half full. Clear drops everything and adds the empty
 * text again, so index 0 is always the empty text.
 */
#include "export/excel/XlsxSharedStrings.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace lw {

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;
/// Texts longer than this get a block of their own, so blocks stay well filled.
constexpr std::size_t kOwnBlock = kBlockSize / 4;

std::uint32_t HashOf(std::string_view text) {
  const std::size_t h = std::hash<std::string_view>{}(text);
  // Folds the upper half of the size_t hash into the lower, so both halves affect the slot that
  // the mask picks.
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace

XlsxSharedStrings::XlsxSharedStrings() { Clear(); }

void XlsxSharedStrings::Clear() {
  FEntries.clear();
  // The slot count must be a power of two because Add and Grow pick slots with `& (size - 1)`.
  // Grow doubles it, so it stays one.
  FSlots.assign(1024, 0);
  FBlocks.clear();
  FFree = nullptr;
  FFreeSize = 0;
  Add({});
}

const char* XlsxSharedStrings::Store(std::string_view text) {
  // The empty text takes no storage; Add matches it by length alone and never reads the pointer.
  if (text.empty()) return "";
  if (text.size() > kOwnBlock) {
    FBlocks.push_back(std::make_unique<char[]>(text.size()));
    std::memcpy(FBlocks.back().get(), text.data(), text.size());
    return FBlocks.back().get();
  }
  // The unused rest of the current block is left unused. Earlier entries point into that block, so
  // it is never moved or reused.
  if (FFreeSize < text.size()) {
    // The block in use stays where it is (earlier texts point into it); a new one follows.
    FBlocks.push_back(std::make_unique<char[]>(kBlockSize));
    FFree = FBlocks.back().get();
    FFreeSize = kBlockSize;
  }
  char* at = FFree;
  std::memcpy(at, text.data(), text.size());
  FFree += text.size();
  FFreeSize -= text.size();
  return at;
}

void XlsxSharedStrings::Grow() {
  // Rehashes from the stored hashes alone, so no text is read again. Entries go in in index order,
  // and each slot holds its index + 1.
  std::vector<std::uint32_t> slots(FSlots.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = 0; i < FEntries.size(); ++i) {
    std::size_t s = FEntries[i].Hash & mask;
    while (slots[s] != 0) s = (s + 1) & mask;
    slots[s] = static_cast<std::uint32_t>(i + 1);
  }
  FSlots.swap(slots);
}

std::uint32_t XlsxSharedStrings::Add(std::string_view text) {
  if (text.size() > UINT32_MAX) throw std::length_error("a shared text is too long");
  const std::uint32_t hash = HashOf(text);
  const std::size_t mask = FSlots.size() - 1;
  std::size_t s = hash & mask;
  // This always stops, because at most half the slots are in use. s is left on the free slot where
  // a new entry belongs.
  for (; FSlots[s] != 0; s = (s + 1) & mask) {
    const Entry& e = FEntries[FSlots[s] - 1];
    if (e.Hash == hash && e.Length == text.size() &&
        (text.empty() || std::memcmp(e.Text, text.data(), text.size()) == 0))
      return FSlots[s] - 1;
  }
  // Keeps index + 1 within 32 bits while 0 stays reserved for a free slot.
  if (FEntries.size() >= UINT32_MAX - 1) throw std::length_error("too many shared texts");
  const auto index = static_cast<std::uint32_t>(FEntries.size());
  FEntries.push_back({Store(text), static_cast<std::uint32_t>(text.size()), hash});
  FSlots[s] = index + 1;
  // At most half the slots are in use: probes stay short.
  if (FEntries.size() * 2 > FSlots.size()) Grow();
  return index;
}

}  // namespace lw
