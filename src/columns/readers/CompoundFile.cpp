/*
 * Reads the directory and stream contents of a compound file through a ByteSource. The constructor
 * validates the header, collects the sector numbers of the allocation table from the header list
 * and its overflow chain, then follows the directory chain and reads entry 0 as the root. Every
 * later lookup goes through chain, which turns a start sector into a list of sector numbers,
 * checking range and revisits. readStream picks the regular or mini allocation per stream size,
 * and the two mini chains are loaded lazily on the first small stream. All damage surfaces as
 * ReadError.
 */
#include "columns/readers/CompoundFile.h"

#include <cstring>

#include "columns/readers/TextCodec.h"

namespace lw::readers {
namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Highest usable sector number; sectorCount_ is capped here, so every chain marker above it
// (kEndOfChain, kNoStream and the others) fails the range checks in the constructor and in chain.
constexpr std::uint32_t kMaxRegular = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint64_t kMiniStreamCutoff = 4096;
// Caps on directory entries and on the children returned per storage, so a damaged size or sibling
// tree cannot drive unbounded allocation or looping.
constexpr std::uint32_t kMaxDirEntries = 1u << 20;
constexpr std::size_t kMaxChildren = 4096;

[[noreturn]] void Fail(const char* code, std::uint64_t offset, const char* message) {
  throw ReadError(code, offset, message);
}

}  // namespace

// A source shorter than 8 bytes makes readAt return fewer bytes, so the answer is false rather
// than a ReadError.
bool CompoundFile::HasSignature(const ByteSource& source) {
  std::uint8_t head[8];
  return source.readAt(0, head, 8) == 8 && std::memcmp(head, kSignature, 8) == 0;
}

CompoundFile::CompoundFile(const ByteSource& source) : src_(source) {
  if (!HasSignature(source)) Fail("cfb.signature", 0, "not a compound file");
  // The header occupies the first 512 bytes, so every fixed header offset read below lies inside
  // the source once this check passes.
  if (source.size() < 512) Fail("cfb.header", 0, "header truncated");
  if (source.u16le(28) != 0xFFFE) Fail("cfb.header", 28, "bad byte order mark");
  const std::uint16_t shift = source.u16le(30);
  if (shift != 9 && shift != 12) Fail("cfb.header", 30, "unsupported sector size");
  if (source.u16le(32) != 6) Fail("cfb.header", 32, "unsupported mini sector size");
  sectorSize_ = 1u << shift;
  // The header takes the place of sector slot 0, so only the bytes after it count; e.g. a
  // 2048-byte file with 512-byte sectors gives bodySize 1536 and 3 sectors, and a partial last
  // sector still counts.
  const std::uint64_t bodySize = source.size() > sectorSize_ ? source.size() - sectorSize_ : 0;
  const std::uint64_t sectors = (bodySize + sectorSize_ - 1) / sectorSize_;
  sectorCount_ = sectors > kMaxRegular ? kMaxRegular : static_cast<std::uint32_t>(sectors);

  const std::uint32_t fatCount = source.u32le(44);
  const std::uint32_t firstDir = source.u32le(48);
  firstMiniFat_ = source.u32le(60);
  miniFatSectors_ = source.u32le(64);
  std::uint32_t difatSector = source.u32le(68);
  const std::uint32_t difatCount = source.u32le(72);
  // Each table sector must be a real sector, so a count above the file's sectors cannot be valid
  // and is refused before the reserve below.
  if (fatCount > sectorCount_) Fail("cfb.header", 44, "allocation table larger than the file");

  // The table list: 109 entries in the header, the rest in a chain of list sectors.
  fatSectors_.reserve(fatCount);
  // The header list holds 109 entries from offset 76 to 512; only the first fatCount of them are
  // taken.
  for (std::uint32_t i = 0; i < 109 && fatSectors_.size() < fatCount; ++i) {
    const std::uint32_t s = source.u32le(76 + 4ull * i);
    if (s >= sectorCount_) Fail("cfb.difat", 76 + 4ull * i, "table sector out of range");
    fatSectors_.push_back(s);
  }
  const std::uint32_t perSector = sectorSize_ / 4;
  std::vector<bool> seen(sectorCount_);
  // n counts overflow sectors against the header's count and seen catches a list that loops, so
  // the walk ends by error rather than running on when fatCount is never reached.
  for (std::uint32_t n = 0; fatSectors_.size() < fatCount; ++n) {
    if (n >= difatCount || difatSector >= sectorCount_)
      Fail("cfb.difat", 68, "table list ends early");
    if (seen[difatSector]) Fail("cfb.chain-cycle", sectorOffset(difatSector), "table list loops");
    seen[difatSector] = true;
    const std::uint64_t base = sectorOffset(difatSector);
    // The last slot of each overflow sector links to the next one, so a 512-byte sector yields 127
    // table entries.
    for (std::uint32_t i = 0; i + 1 < perSector && fatSectors_.size() < fatCount; ++i) {
      const std::uint32_t s = source.u32le(base + 4ull * i);
      if (s >= sectorCount_) Fail("cfb.difat", base + 4ull * i, "table sector out of range");
      fatSectors_.push_back(s);
    }
    difatSector = source.u32le(base + 4ull * (perSector - 1));
  }

  dirChain_ = chain(firstDir, sectorCount_, false);
  // Four 128-byte entries fit in a 512-byte sector, 32 in a 4096-byte one; e.g. a 3-sector
  // directory chain gives 12 entries.
  const std::uint64_t entries = static_cast<std::uint64_t>(dirChain_.size()) * (sectorSize_ / 128);
  dirEntryCount_ = entries > kMaxDirEntries ? kMaxDirEntries : static_cast<std::uint32_t>(entries);
  if (dirEntryCount_ == 0) Fail("cfb.directory", 48, "no directory");
  root_ = readEntry(0);
  if (root_.type != 5) Fail("cfb.directory", sectorOffset(dirChain_[0]), "first entry is not the root");
}

// Sector n starts one sector past the file start because the header fills slot 0; e.g. sector 2 of
// a 512-byte-sector file is at 1536.
std::uint64_t CompoundFile::sectorOffset(std::uint32_t sector) const {
  return (static_cast<std::uint64_t>(sector) + 1) * sectorSize_;
}

// Each table sector holds sectorSize_/4 links; e.g. with 512-byte sectors, sector 300 is found in
// table sector 2 at slot 44.
std::uint32_t CompoundFile::nextSector(std::uint32_t sector) const {
  const std::uint32_t perSector = sectorSize_ / 4;
  const std::uint32_t index = sector / perSector;
  if (index >= fatSectors_.size())
    Fail("cfb.fat", sectorOffset(sector), "sector not covered by the allocation table");
  return src_.u32le(sectorOffset(fatSectors_[index]) + 4ull * (sector % perSector));
}

std::uint32_t CompoundFile::nextMiniSector(std::uint32_t sector) const {
  const std::uint32_t perSector = sectorSize_ / 4;
  const std::uint32_t index = sector / perSector;
  if (index >= miniFatChain_.size())
    Fail("cfb.minifat", sector, "mini sector not covered by the mini table");
  return src_.u32le(sectorOffset(miniFatChain_[index]) + 4ull * (sector % perSector));
}

// Returns at most maxLength sectors and stops quietly there or at kEndOfChain; callers that need
// an exact length check the size themselves. For mini chains the range is the mini sectors that
// the loaded container holds, e.g. 3 container sectors of 512 bytes give 24.
std::vector<std::uint32_t> CompoundFile::chain(std::uint32_t start, std::uint64_t maxLength,
                                               bool mini) const {
  const std::uint64_t limit = mini ? static_cast<std::uint64_t>(miniStreamChain_.size()) *
                                         (sectorSize_ / kMiniSectorSize)
                                   : sectorCount_;
  std::vector<std::uint32_t> out;
  std::vector<bool> seen(static_cast<std::size_t>(limit));
  std::uint32_t cur = start;
  while (cur != kEndOfChain && out.size() < maxLength) {
    // The range check runs before seen is indexed, so a wild number can never index past the
    // visited set.
    if (cur >= limit) Fail("cfb.bad-chain", cur, "chain points outside the file");
    if (seen[cur]) Fail("cfb.chain-cycle", cur, "sector chain loops");
    seen[cur] = true;
    out.push_back(cur);
    cur = mini ? nextMiniSector(cur) : nextSector(cur);
  }
  return out;
}

CompoundFile::Entry CompoundFile::readEntry(std::uint32_t id) const {
  if (id >= dirEntryCount_) Fail("cfb.directory", id, "directory entry out of range");
  const std::uint32_t perSector = sectorSize_ / 128;
  const std::uint64_t base = sectorOffset(dirChain_[id / perSector]) + 128ull * (id % perSector);
  std::uint8_t raw[128];
  src_.readExact(base, raw, sizeof raw);
  Entry e;
  e.id = id;
  // The stored name length is in bytes and the name field is 64 bytes long, so larger values are
  // cut to 64 before decoding.
  std::uint16_t nameBytes = static_cast<std::uint16_t>(raw[64] | (raw[65] << 8));
  if (nameBytes > 64) nameBytes = 64;
  e.name = Utf16LeToUtf8(raw, nameBytes);
  e.type = raw[66];
  auto u32 = [&](int at) {
    return static_cast<std::uint32_t>(raw[at]) | (static_cast<std::uint32_t>(raw[at + 1]) << 8) |
           (static_cast<std::uint32_t>(raw[at + 2]) << 16) |
           (static_cast<std::uint32_t>(raw[at + 3]) << 24);
  };
  e.left = u32(68);
  e.right = u32(72);
  e.child = u32(76);
  e.startSector = u32(116);
  e.size = u32(120);
  // Only 4096-byte-sector files use the upper half of the size; in 512-byte files it is ignored.
  if (sectorSize_ == 4096) e.size |= static_cast<std::uint64_t>(u32(124)) << 32;
  return e;
}

// Walks the sibling tree below storage.child depth-first with an explicit stack; it does not
// descend into child storages, and the result follows traversal order, not name order.
std::vector<CompoundFile::Entry> CompoundFile::children(const Entry& storage) const {
  std::vector<Entry> out;
  if (!storage.isStorage()) return out;
  std::vector<std::uint32_t> stack;
  std::vector<bool> seen(dirEntryCount_);
  if (storage.child != kNoStream) stack.push_back(storage.child);
  while (!stack.empty() && out.size() < kMaxChildren) {
    const std::uint32_t id = stack.back();
    stack.pop_back();
    // Id 0 is the root and cannot be a child, and seen stops revisits, so a looping or
    // out-of-range link drops that branch instead of failing the whole call.
    if (id >= dirEntryCount_ || seen[id] || id == 0) continue;  // damaged tree: skip the branch
    seen[id] = true;
    Entry e = readEntry(id);
    if (e.left != kNoStream) stack.push_back(e.left);
    if (e.right != kNoStream) stack.push_back(e.right);
    // Entries of other types are not returned, but their left and right links were already pushed,
    // so siblings behind them are still found.
    if (e.type == 1 || e.type == 2) out.push_back(std::move(e));
  }
  return out;
}

std::optional<CompoundFile::Entry> CompoundFile::findChild(const Entry& storage,
                                                           std::string_view name) const {
  for (auto& e : children(storage))
    if (EqualsNoCase(e.name, name)) return e;
  return std::nullopt;
}

// The flag is set before the chains are read, so if either chain throws, later calls do not retry
// and the chain vectors stay empty, which makes later mini reads fail their range checks.
void CompoundFile::loadMiniStreamChains() const {
  if (miniLoaded_) return;
  miniLoaded_ = true;
  miniFatChain_ = chain(firstMiniFat_, miniFatSectors_, false);
  // The root's size is the mini stream's length in bytes; e.g. 1000 bytes with 512-byte sectors
  // need 2 container sectors.
  const std::uint64_t containerSectors = (root_.size + sectorSize_ - 1) / sectorSize_;
  miniStreamChain_ = chain(root_.startSector, containerSectors, false);
}

std::vector<std::uint8_t> CompoundFile::readStream(const Entry& stream,
                                                   std::uint64_t limit) const {
  if (!stream.isStream()) Fail("cfb.not-stream", stream.id, "entry is not a stream");
  const std::size_t size = CheckedSize(stream.size, limit);
  std::vector<std::uint8_t> out(size);
  if (size == 0) return out;
  // Streams below 4096 bytes live in 64-byte mini sectors inside the root's container stream; e.g.
  // 200 bytes need 4 mini sectors, and the last copy below takes 8 bytes.
  const bool mini = stream.size < kMiniStreamCutoff;
  const std::uint32_t unit = mini ? kMiniSectorSize : sectorSize_;
  const std::uint64_t needed = (size + unit - 1) / unit;
  if (mini) loadMiniStreamChains();
  const auto sectors = chain(stream.startSector, needed, mini);
  if (sectors.size() < needed) Fail("cfb.bad-chain", stream.startSector, "stream chain too short");
  std::size_t done = 0;
  for (const std::uint32_t s : sectors) {
    const std::size_t n = size - done < unit ? size - done : unit;
    std::uint64_t at;
    if (mini) {
      // A mini sector maps to a byte offset in the container stream, then to a container sector
      // and an offset within it; e.g. mini sector 13 is byte 832, which is container sector index
      // 1 at offset 320 with 512-byte sectors.
      const std::uint64_t inContainer = static_cast<std::uint64_t>(s) * kMiniSectorSize;
      at = sectorOffset(miniStreamChain_[inContainer / sectorSize_]) + inContainer % sectorSize_;
    } else {
      at = sectorOffset(s);
    }
    src_.readExact(at, out.data() + done, n);
    done += n;
  }
  return out;
}

}  // namespace lw::readers
