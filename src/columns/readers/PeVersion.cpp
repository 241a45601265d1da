/*
 * Reads the version resource of a Windows PE program from a ByteSource. ReadHeaders finds the
 * resource data directory and the section table, and RvaToOffset maps addresses to file offsets.
 * Three levels of the resource directory then lead to the first version resource's data entry,
 * which is copied into memory and parsed by ParseBlock into a tree of length-prefixed blocks.
 * ParseVersionBlock takes the fixed info, string tables and translations from that tree, and
 * PeVersionResource::value looks up one string by language and code page. Every loop count and
 * recursion depth is capped, and offsets are checked against the section or parent block.
 */
#include "columns/readers/PeVersion.h"

#include <cstdio>

#include "columns/readers/TextCodec.h"

namespace lw::readers {
namespace {

constexpr std::uint32_t kMaxSections = 1024;
constexpr std::uint32_t kMaxDirEntries = 4096;
// Caps both the size of the version data and each text read from it.
constexpr std::uint64_t kMaxVersionBytes = 1u << 20;
constexpr std::uint32_t kRtVersion = 16;
// Caps the depth of the version block tree that ParseBlock builds.
constexpr int kMaxBlockDepth = 4;
constexpr std::size_t kMaxBlockChildren = 1024;

struct Section {
  std::uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

struct PeHeaders {
  std::uint32_t resourceRva = 0, resourceSize = 0;
  std::vector<Section> sections;
};

// Rounds up to a multiple of 4; for example, 13 gives 16 and 16 stays 16.
std::uint64_t Align4(std::uint64_t v) { return (v + 3) & ~std::uint64_t{3}; }

// Follows the PE layout: the offset of "PE\0\0" sits at 0x3C, the section count at pe+6, the
// optional header's size at pe+20, and the optional header itself starts at pe+24. The 64-bit
// optional header (magic 0x20B) puts the directory count and the data directories 16 bytes later
// than the 32-bit one (0x10B). Resource fields stay 0 when the image has no resource directory.
PeHeaders ReadHeaders(const ByteSource& s) {
  if (DetectExecutableKind(s) != ExecutableKind::PortableExe)
    throw ReadError("pe.header", 0, "not a PE image");
  PeHeaders h;
  const std::uint64_t pe = s.u32le(0x3C);
  const std::uint16_t sectionCount = s.u16le(pe + 6);
  const std::uint16_t optSize = s.u16le(pe + 20);
  const std::uint64_t opt = pe + 24;
  const std::uint16_t magic = s.u16le(opt);
  std::uint64_t countAt, dirsAt;
  if (magic == 0x10B) countAt = opt + 92, dirsAt = opt + 96;
  else if (magic == 0x20B) countAt = opt + 108, dirsAt = opt + 112;
  else throw ReadError("pe.optional-header", opt, "unknown optional header");
  const std::uint32_t dirCount = s.u32le(countAt);
  // The resource directory is data directory number 2, and each directory entry is 8 bytes, so it
  // starts at dirsAt + 16. It is only read when it lies inside the optional header's declared
  // size.
  const std::uint64_t resourceDirAt = dirsAt + 2 * 8;
  if (dirCount > 2 && resourceDirAt + 8 <= opt + optSize) {
    h.resourceRva = s.u32le(resourceDirAt);
    h.resourceSize = s.u32le(resourceDirAt + 4);
  }
  if (sectionCount > kMaxSections) throw ReadError("pe.sections", pe + 6, "too many sections");
  // The section table follows the optional header directly, with 40 bytes per section. Each
  // entry's fields are taken from its offsets 12, 8, 16 and 20, in the order the Section struct
  // declares them.
  const std::uint64_t table = opt + optSize;
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t at = table + 40ull * i;
    h.sections.push_back({s.u32le(at + 12), s.u32le(at + 8), s.u32le(at + 16), s.u32le(at + 20)});
  }
  return h;
}

// File offset of a relative virtual address; the byte range [rva, rva + length) must lie in
// the raw data of one section.
std::uint64_t RvaToOffset(const PeHeaders& h, std::uint32_t rva, std::uint64_t length) {
  for (const Section& sec : h.sections) {
    const std::uint64_t span = sec.rawSize;
    if (rva >= sec.virtualAddress && rva - sec.virtualAddress < span) {
      const std::uint64_t delta = rva - sec.virtualAddress;
      if (length > span - delta) break;
      return CheckedAdd(sec.rawOffset, delta);
    }
  }
  throw ReadError("pe.rva", rva, "address outside the sections' data");
}

// A set high bit in name means a named entry rather than a number. A set high bit in target means
// the low 31 bits are the offset of a subdirectory; a clear bit means the offset of a data entry.
// Both offsets are relative to the resource base.
struct DirEntry {
  std::uint32_t name;
  std::uint32_t target;
};

// The named and numbered entry counts at +12 and +14 are added together. The entries follow at
// +16, 8 bytes each. Only the directory's start offset is checked against limit.
std::vector<DirEntry> ReadResourceDir(const ByteSource& s, std::uint64_t base,
                                      std::uint32_t limit, std::uint32_t offset) {
  if (offset >= limit) throw ReadError("pe.resource", base + offset, "directory outside resources");
  const std::uint64_t at = base + offset;
  const std::uint32_t count = static_cast<std::uint32_t>(s.u16le(at + 12)) + s.u16le(at + 14);
  if (count > kMaxDirEntries) throw ReadError("pe.resource", at, "too many resource entries");
  std::vector<DirEntry> out;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t e = at + 16 + 8ull * i;
    out.push_back({s.u32le(e), s.u32le(e + 4)});
  }
  return out;
}

struct Block {
  std::string key;
  std::uint16_t type = 0;
  std::uint64_t valueStart = 0, valueLength = 0, end = 0;
  std::vector<Block> children;
};

// Each block is laid out as a length, a value length, a type, a NUL-terminated UTF-16 key, padding
// to 4, the value, padding to 4, and then its children. The block's end is clipped to the parent's
// end; for example, pos 90 with length 20 inside parentEnd 100 gives end 100. For type 1 (text),
// the value length counts 16-bit units, so 5 means 10 bytes.
Block ParseBlock(const ByteSource& d, std::uint64_t pos, std::uint64_t parentEnd, int depth) {
  Block b;
  const std::uint16_t length = d.u16le(pos);
  if (length < 6) throw ReadError("ver.block", pos, "block too short");
  b.end = pos + length < parentEnd ? pos + length : parentEnd;
  const std::uint16_t valueLength = d.u16le(pos + 2);
  b.type = d.u16le(pos + 4);
  std::uint64_t k = pos + 6;
  std::string key16;
  while (k + 2 <= b.end) {
    const std::uint16_t u = d.u16le(k);
    k += 2;
    if (u == 0) break;
    // The key's UTF-16 units are rebuilt as little-endian byte pairs for Utf16LeToUtf8.
    key16.push_back(static_cast<char>(u & 0xFF));
    key16.push_back(static_cast<char>(u >> 8));
  }
  b.key = Utf16LeToUtf8(reinterpret_cast<const std::uint8_t*>(key16.data()), key16.size());
  b.valueStart = Align4(k);
  const std::uint64_t valueBytes = b.type == 1 ? 2ull * valueLength : valueLength;
  // The value length is clipped to the bytes left before the block's end, and is 0 when the value
  // would start past the end.
  b.valueLength = b.valueStart >= b.end ? 0
                  : valueBytes < b.end - b.valueStart ? valueBytes : b.end - b.valueStart;
  // A text block with a value is treated as a leaf without children. At kMaxBlockDepth, the usual
  // root, StringFileInfo, table and string chain (depths 0 to 3) still parses fully.
  if (depth >= kMaxBlockDepth || (b.type == 1 && valueLength > 0)) return b;  // a leaf
  std::uint64_t child = Align4(b.valueStart + b.valueLength);
  while (child + 6 <= b.end && b.children.size() < kMaxBlockChildren) {
    const std::uint16_t childLength = d.u16le(child);
    if (childLength < 6) break;  // padding or damage: the rest of this block is unusable
    b.children.push_back(ParseBlock(d, child, b.end, depth + 1));
    // The child's own length is not clipped here; the loop condition and the child's clipped end
    // keep reading inside this block.
    child = Align4(child + childLength);
  }
  return b;
}

// Converts everything from the value's start to the block's end, not only valueLength bytes, and
// reads at most kMaxVersionBytes.
std::string BlockText(const ByteSource& d, const Block& b) {
  if (b.valueStart >= b.end) return {};
  const auto raw = d.readBytes(b.valueStart, b.end - b.valueStart, kMaxVersionBytes);
  return Utf16LeToUtf8(raw.data(), raw.size());
}

}  // namespace

// A file under 0x40 bytes, or one whose header offset is below 0x40, is classed as plain DOS.
// Otherwise the four bytes at that offset select PE ("PE\0\0"), NE or LE/LX, with DOS as the
// fallback.
ExecutableKind DetectExecutableKind(const ByteSource& s) {
  std::uint8_t mz[2];
  if (s.readAt(0, mz, 2) != 2 || mz[0] != 'M' || mz[1] != 'Z') return ExecutableKind::None;
  if (s.size() < 0x40) return ExecutableKind::Dos;
  const std::uint64_t next = s.u32le(0x3C);
  std::uint8_t sig[4] = {};
  const std::size_t got = next >= 0x40 ? s.readAt(next, sig, 4) : 0;
  if (got == 4 && sig[0] == 'P' && sig[1] == 'E' && sig[2] == 0 && sig[3] == 0)
    return ExecutableKind::PortableExe;
  if (got >= 2 && sig[0] == 'N' && sig[1] == 'E') return ExecutableKind::NewExe;
  if (got >= 2 && sig[0] == 'L' && (sig[1] == 'E' || sig[1] == 'X'))
    return ExecutableKind::LinearExe;
  return ExecutableKind::Dos;
}

// The table key is language then code page, in lower-case hex; for example, 0x0409 and 0x04B0 give
// "040904b0". Only the first table with that key is searched, so a name missing there gives an
// empty text even if a later table has it.
std::string PeVersionResource::value(std::uint16_t language, std::uint16_t codePage,
                                     const std::string& name) const {
  char key[9];
  std::snprintf(key, sizeof key, "%04x%04x", language, codePage);
  for (const auto& table : tables) {
    if (!EqualsNoCase(table.key, key)) continue;
    for (const auto& [k, v] : table.strings)
      if (EqualsNoCase(k, name)) return v;
    return {};
  }
  return {};
}

// The root must be named VS_VERSION_INFO. The fixed part is used only when the value has at least
// 52 bytes and starts with the signature 0xFEEF04BD; its fields are read from fixed offsets within
// that value.
PeVersionResource ParseVersionBlock(const ByteSource& d) {
  PeVersionResource r;
  const Block root = ParseBlock(d, 0, d.size(), 0);
  if (!EqualsNoCase(root.key, "VS_VERSION_INFO"))
    throw ReadError("ver.root", 0, "not a version resource");
  if (root.valueLength >= 52 && d.u32le(root.valueStart) == 0xFEEF04BD) {
    const std::uint64_t f = root.valueStart;
    r.hasFixedInfo = true;
    r.fileVersionMS = d.u32le(f + 8);
    r.fileVersionLS = d.u32le(f + 12);
    r.productVersionMS = d.u32le(f + 16);
    r.productVersionLS = d.u32le(f + 20);
    r.fileFlagsMask = d.u32le(f + 24);
    r.fileFlags = d.u32le(f + 28);
    r.fileOS = d.u32le(f + 32);
    r.fileType = d.u32le(f + 36);
    r.fileSubtype = d.u32le(f + 40);
  }
  for (const Block& part : root.children) {
    if (EqualsNoCase(part.key, "StringFileInfo")) {
      for (const Block& table : part.children) {
        PeVersionResource::StringTable t;
        t.key = table.key;
        for (const Block& str : table.children) t.strings.emplace_back(str.key, BlockText(d, str));
        r.tables.push_back(std::move(t));
      }
    } else if (EqualsNoCase(part.key, "VarFileInfo")) {
      for (const Block& var : part.children) {
        if (!EqualsNoCase(var.key, "Translation")) continue;
        // Each translation is a 16-bit language followed by a 16-bit code page, and at most 256
        // are kept.
        for (std::uint64_t p = 0; p + 4 <= var.valueLength && r.translations.size() < 256; p += 4)
          r.translations.emplace_back(d.u16le(var.valueStart + p), d.u16le(var.valueStart + p + 2));
      }
    }
  }
  return r;
}

// Returns false when the image has no resource directory or no version resource, and throws
// ReadError when the headers or the resource tree point outside the data. A directory header alone
// is 16 bytes, so a resourceSize below that holds nothing usable.
bool ReadPeVersionResource(const ByteSource& s, PeVersionResource& out) {
  const PeHeaders h = ReadHeaders(s);
  if (h.resourceRva == 0 || h.resourceSize < 16) return false;
  const std::uint64_t base = RvaToOffset(h, h.resourceRva, 16);
  // The resource tree must stay inside the raw data of its section.
  std::uint32_t limit = h.resourceSize;
  // The limit shrinks to the raw bytes left in the section holding resourceRva. For example, a
  // resourceSize of 0x2000 with only 0x1800 raw bytes after it gives a limit of 0x1800.
  for (const Section& sec : h.sections)
    if (h.resourceRva >= sec.virtualAddress && h.resourceRva - sec.virtualAddress < sec.rawSize) {
      const std::uint32_t avail = sec.rawSize - (h.resourceRva - sec.virtualAddress);
      if (avail < limit) limit = avail;
    }

  std::uint32_t level2 = 0;
  bool found = false;
  // Level one of the tree: the first numbered entry with type 16 whose target is a subdirectory.
  for (const DirEntry& e : ReadResourceDir(s, base, limit, 0))
    if (!(e.name & 0x80000000u) && e.name == kRtVersion && (e.target & 0x80000000u)) {
      level2 = e.target & 0x7FFFFFFFu;
      found = true;
      break;
    }
  if (!found) return false;
  // First name, then its first language.
  std::uint32_t level3 = 0;
  found = false;
  // The name's id is not examined; any subdirectory entry is accepted.
  for (const DirEntry& e : ReadResourceDir(s, base, limit, level2))
    if (e.target & 0x80000000u) {
      level3 = e.target & 0x7FFFFFFFu;
      found = true;
      break;
    }
  if (!found) return false;
  std::uint32_t dataEntry = 0;
  found = false;
  // Level three of the tree: the first entry pointing to a data entry rather than a subdirectory.
  for (const DirEntry& e : ReadResourceDir(s, base, limit, level3))
    if (!(e.target & 0x80000000u)) {
      dataEntry = e.target;
      found = true;
      break;
    }
  if (!found) return false;
  // A data entry holds an address and a size. The address is a relative virtual address rather
  // than a resource offset, so it goes through RvaToOffset.
  if (dataEntry >= limit || limit - dataEntry < 16)
    throw ReadError("pe.resource", base + dataEntry, "data entry outside resources");
  const std::uint32_t dataRva = s.u32le(base + dataEntry);
  const std::uint32_t dataSize = s.u32le(base + dataEntry + 4);
  if (dataSize > kMaxVersionBytes) throw ReadError("pe.resource", base + dataEntry, "version data too large");
  const std::uint64_t dataAt = RvaToOffset(h, dataRva, dataSize);
  // The version data is copied into memory so that the block offsets in ParseVersionBlock start at
  // 0.
  const MemoryByteSource data(s.readBytes(dataAt, dataSize, kMaxVersionBytes), s.name());
  out = ParseVersionBlock(data);
  return true;
}

}  // namespace lw::readers
