/*
 * Parses a shell link. The fixed 76-byte header is checked by its size and class id, then a
 * ByteCursor walks the optional parts in the order the flags announce them. ReadLinkInfo copies
 * the whole link-information block and builds the target path from offsets inside it.
 * ReadCountedString reads each string that follows. All parts share one cursor, so misreading one
 * part shifts every later part.
 */
#include "columns/readers/ShellLink.h"

#include <cstring>

#include "columns/readers/TextCodec.h"

namespace lw::readers {
namespace {

constexpr std::uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr std::uint32_t kHasIdList = 0x1, kHasLinkInfo = 0x2, kHasName = 0x4,
                        kHasRelativePath = 0x8, kHasWorkingDir = 0x10, kHasArguments = 0x20,
                        kHasIconLocation = 0x40, kIsUnicode = 0x80;
constexpr std::uint64_t kMaxLinkInfo = 1u << 16;

// A NUL-terminated 8-bit string inside a block, starting at offset.
std::string AnsiAt(const std::vector<std::uint8_t>& block, std::uint32_t offset) {
  // Offset 0 means the field is absent; strnlen keeps the scan inside the block when no NUL
  // follows.
  if (offset == 0 || offset >= block.size()) return {};
  const char* p = reinterpret_cast<const char*>(block.data()) + offset;
  const std::size_t max = block.size() - offset;
  return Cp1252ToUtf8(std::string_view(p, strnlen(p, max)));
}

std::string UnicodeAt(const std::vector<std::uint8_t>& block, std::uint32_t offset) {
  if (offset == 0 || offset >= block.size()) return {};
  return Utf16LeToUtf8(block.data() + offset, block.size() - offset);
}

std::string ReadLinkInfo(ByteCursor& c) {
  const std::uint64_t start = c.tell();
  // The size is read to bound the copy, then the cursor goes back so the copied block starts with
  // its size field and the stored offsets index it directly.
  const std::uint32_t size = c.u32le();
  if (size < 0x1C) throw ReadError("lnk.linkinfo", start, "link information too small");
  c.seek(start);
  const auto block = c.bytes(size, kMaxLinkInfo);
  const MemoryByteSource b(block.data(), block.size());
  const std::uint32_t headerSize = b.u32le(4);
  const std::uint32_t flags = b.u32le(8);
  std::string base, suffix;
  // Only a header of at least 0x24 bytes holds the Unicode offsets at 28 and 32; these take
  // precedence over the 8-bit fields.
  if (headerSize >= 0x24) {
    base = UnicodeAt(block, b.u32le(28));
    suffix = UnicodeAt(block, b.u32le(32));
  }
  if (suffix.empty()) suffix = AnsiAt(block, b.u32le(24));
  if (base.empty() && (flags & 0x1)) base = AnsiAt(block, b.u32le(16));
  if (base.empty() && (flags & 0x2)) {
    const std::uint32_t net = b.u32le(20);
    // The network name's offset is relative to the network structure, and net + 12 <= size keeps
    // the field at net + 8 inside the block. A share \\srv\pub with suffix doc.txt joins as
    // \\srv\pub\doc.txt.
    if (net != 0 && net + 12 <= block.size()) {
      base = AnsiAt(block, CheckedSize(CheckedAdd(net, b.u32le(net + 8)), 0xFFFFFFFFu));
      if (!base.empty() && !suffix.empty() && base.back() != '\\') base += '\\';
    }
  }
  return base + suffix;
}

std::string ReadCountedString(ByteCursor& c, bool unicode) {
  const std::uint16_t chars = c.u16le();
  // A 16-bit character count, doubled for Unicode, gives at most 131,070 bytes, so the 1 << 17 cap
  // never cuts a string.
  const auto raw = c.bytes(unicode ? 2ull * chars : chars, 1u << 17);
  if (unicode) return Utf16LeToUtf8(raw.data(), raw.size());
  return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
}

}  // namespace

TShellLinkInfo ParseShellLink(const ByteSource& source) {
  if (source.size() < 0x4C || source.u32le(0) != 0x4C)
    throw ReadError("lnk.header", 0, "not a shell link");
  std::uint8_t clsid[16];
  source.readExact(4, clsid, 16);
  if (std::memcmp(clsid, kLinkClsid, 16) != 0) throw ReadError("lnk.header", 4, "not a shell link");
  TShellLinkInfo info;
  const std::uint32_t flags = source.u32le(20);
  info.IconIndex = static_cast<std::int32_t>(source.u32le(56));
  info.ShowCommand = source.u32le(60);
  info.HotKey = source.u16le(64);

  ByteCursor c(source, 0x4C);
  if (flags & kHasIdList) c.skip(c.u16le());
  if (flags & kHasLinkInfo) info.TargetPath = ReadLinkInfo(c);
  const bool unicode = flags & kIsUnicode;
  if (flags & kHasName) info.Description = ReadCountedString(c, unicode);
  if (flags & kHasRelativePath) info.RelativePath = ReadCountedString(c, unicode);
  if (flags & kHasWorkingDir) info.WorkingDirectory = ReadCountedString(c, unicode);
  if (flags & kHasArguments) info.Arguments = ReadCountedString(c, unicode);
  if (flags & kHasIconLocation) info.IconLocation = ReadCountedString(c, unicode);
  // An empty IconLocation falls back to the target path, also when the icon string is present but
  // empty.
  if (info.IconLocation.empty()) info.IconLocation = info.TargetPath;
  return info;
}

}  // namespace lw::readers
