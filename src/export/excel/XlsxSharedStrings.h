#pragma once
// The shared-string table of a workbook: every distinct cell text once, numbered in the order
// of first use (index 0 is the empty text). Built for listings of a million files: the texts
// sit one after another in large blocks and the index is an open-addressing table of 32-bit
// numbers, about 30 bytes per distinct text besides the text itself.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace lw {

class XlsxSharedStrings {
 public:
  XlsxSharedStrings();

  /// The index of text, which is added when it is new.
  std::uint32_t Add(std::string_view text);
  std::size_t Count() const { return FEntries.size(); }
  /// The text of an index below Count().
  std::string_view operator[](std::size_t index) const {
    const Entry& e = FEntries[index];
    return {e.Text, e.Length};
  }
  /// Empties the table (the empty text stays index 0).
  void Clear();

 private:
  struct Entry {
    const char* Text;
    std::uint32_t Length;
    std::uint32_t Hash;
  };
  const char* Store(std::string_view text);
  void Grow();

  std::vector<Entry> FEntries;
  std::vector<std::uint32_t> FSlots;  // index + 1 of an entry, 0 for a free slot
  std::vector<std::unique_ptr<char[]>> FBlocks;
  char* FFree = nullptr;  // the rest of the last block
  std::size_t FFreeSize = 0;
};

}  // namespace lw
