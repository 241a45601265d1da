#pragma once
// Reader of compound files (OLE structured storage), the container of the legacy office
// formats. Written from the public format description: a 512-byte header, a sector allocation
// table reached through the header's table list, a directory of 128-byte entries kept as a
// tree per storage, and a mini stream for streams below 4096 bytes.
//
// Nothing is trusted: every sector number is range-checked, every chain is followed with a
// visited set (a cycle is an error, not a hang), and streams are read only up to a caller's cap.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "columns/readers/ByteSource.h"

namespace lw::readers {

class CompoundFile {
 public:
  /// One directory entry.
  struct Entry {
    std::uint32_t id = 0;
    std::string name;          ///< UTF-8
    std::uint8_t type = 0;     ///< 1 storage, 2 stream, 5 root
    std::uint32_t left = 0, right = 0, child = 0;
    std::uint32_t startSector = 0;
    std::uint64_t size = 0;

    bool isStream() const { return type == 2; }
    bool isStorage() const { return type == 1 || type == 5; }
  };

  /// True when the source starts with the compound-file signature.
  static bool HasSignature(const ByteSource& source);

  /// Reads the header, the allocation-table list and the directory chain. Throws ReadError
  /// when the source is not a usable compound file. The source must outlive this object.
  explicit CompoundFile(const ByteSource& source);

  /// The root storage.
  const Entry& root() const { return root_; }
  /// The child of a storage with the given name (letter case ignored), if present.
  std::optional<Entry> findChild(const Entry& storage, std::string_view name) const;
  /// All children of a storage (at most a few thousand; damaged trees are cut short).
  std::vector<Entry> children(const Entry& storage) const;
  /// The whole content of a stream; ReadError when it is larger than limit or damaged.
  std::vector<std::uint8_t> readStream(const Entry& stream, std::uint64_t limit) const;

 private:
  Entry readEntry(std::uint32_t id) const;
  std::uint64_t sectorOffset(std::uint32_t sector) const;
  std::uint32_t nextSector(std::uint32_t sector) const;
  std::uint32_t nextMiniSector(std::uint32_t sector) const;
  std::vector<std::uint32_t> chain(std::uint32_t start, std::uint64_t maxLength, bool mini) const;
  void loadMiniStreamChains() const;

  const ByteSource& src_;
  std::uint32_t sectorSize_ = 512;
  std::uint32_t sectorCount_ = 0;  // sectors the file really holds
  std::uint32_t firstMiniFat_ = 0;
  std::uint32_t miniFatSectors_ = 0;
  std::vector<std::uint32_t> fatSectors_;  // sector ids of the allocation table, in order
  std::vector<std::uint32_t> dirChain_;
  std::uint32_t dirEntryCount_ = 0;
  Entry root_;
  mutable bool miniLoaded_ = false;
  mutable std::vector<std::uint32_t> miniFatChain_;
  mutable std::vector<std::uint32_t> miniStreamChain_;
};

}  // namespace lw::readers
