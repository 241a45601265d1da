/*
 * Builds test inputs in memory byte by byte: little-endian integer writers, property-set sections
 * and streams, a version-3 compound file holding given streams, a shell link and a PDF; it also
 * writes ZIP archives and runs exiftool as a second opinion. PropertySectionWriter collects typed
 * values per section, PropertySetStream lays those sections out, and the resulting stream is
 * passed as one entry to CompoundFileWith, which returns the file bytes together with the sector
 * positions the damage tests patch. The Put writers overwrite bytes that must already exist, while
 * the Add writers append.
 */
#include "columns/readers/DocFixtures.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "columns/readers/PropertySet.h"
#include "support/Tools.h"

extern char** environ;

namespace lw::test {

const std::string kSummaryStream = "\x05SummaryInformation";
// The literal is split after the escape because D is a hex digit and would otherwise be read into
// it; the first name needs no split since S is not a hex digit.
const std::string kDocSummaryStream = "\x05" "DocumentSummaryInformation";

// Writes low byte first; the bytes at at and at + 1 must already exist, as nothing grows the
// buffer.
void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void AddU16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}
void AddU32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void AddU64(Bytes& b, std::uint64_t v) {
  AddU32(b, static_cast<std::uint32_t>(v));
  AddU32(b, static_cast<std::uint32_t>(v >> 32));
}
// Widens each byte to one 16-bit unit, so only ASCII input gives correct UTF-16.
Bytes Utf16(const std::string& ascii) {
  Bytes out;
  for (char c : ascii) AddU16(out, static_cast<std::uint8_t>(c));
  return out;
}

namespace {
void Pad4(Bytes& b) {
  while (b.size() % 4) b.push_back('\0');
}
}  // namespace

// Stores id 1 as a 16-bit value with type tag 2, padded by a zero word to eight bytes.
PropertySectionWriter& PropertySectionWriter::codePage(std::uint16_t cp) {
  Bytes v;
  AddU16(v, 2);
  AddU16(v, 0);
  AddU16(v, cp);
  AddU16(v, 0);
  values.emplace_back(1, v);
  return *this;
}
// The count includes the terminating NUL, and the value is padded to four bytes: 5 bytes give
// count 6 and 4 + 4 + 6 = 14 bytes, padded to 16.
PropertySectionWriter& PropertySectionWriter::lpstr(std::uint32_t id, const Bytes& bytes) {
  Bytes v;
  AddU32(v, 30);
  AddU32(v, static_cast<std::uint32_t>(bytes.size() + 1));
  v += bytes;
  v.push_back('\0');
  Pad4(v);
  values.emplace_back(id, v);
  return *this;
}
// The count is in characters including the terminator, two bytes each: 10 characters give count 11
// and 4 + 4 + 20 + 2 = 30 bytes, padded to 32.
PropertySectionWriter& PropertySectionWriter::lpwstr(std::uint32_t id, const std::string& ascii) {
  Bytes v;
  AddU32(v, 31);
  AddU32(v, static_cast<std::uint32_t>(ascii.size() + 1));
  v += Utf16(ascii);
  AddU16(v, 0);
  Pad4(v);
  values.emplace_back(id, v);
  return *this;
}
PropertySectionWriter& PropertySectionWriter::i4(std::uint32_t id, std::int32_t x) {
  Bytes v;
  AddU32(v, 3);
  AddU32(v, static_cast<std::uint32_t>(x));
  values.emplace_back(id, v);
  return *this;
}
PropertySectionWriter& PropertySectionWriter::fileTime(std::uint32_t id, std::uint64_t ticks) {
  Bytes v;
  AddU32(v, 64);
  AddU64(v, ticks);
  values.emplace_back(id, v);
  return *this;
}

// A 28-byte head (byte order mark, version, system id, zeroed class id, section count), then one
// 20-byte entry per section with format id and absolute offset, then the sections; one section
// therefore starts at 48.
Bytes PropertySetStream(const std::vector<PropertySectionWriter>& sections) {
  Bytes out;
  AddU16(out, 0xFFFE);
  AddU16(out, 0);
  AddU32(out, 0x00020006);  // written on Windows NT
  out.append(16, '\0');
  AddU32(out, static_cast<std::uint32_t>(sections.size()));
  const std::size_t tableAt = out.size();
  out.append(20 * sections.size(), '\0');
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const auto g = readers::Guid::FromText(sections[i].formatId);
    std::memcpy(&out[tableAt + 20 * i], g.bytes.data(), 16);
    PutU32(out, tableAt + 20 * i + 16, static_cast<std::uint32_t>(out.size()));
    Bytes sec;
    const auto& vals = sections[i].values;
    // Value offsets are relative to the section start, after 8 bytes of size and count and 8 bytes
    // per id/offset pair; with two values the first sits at 24.
    std::size_t offset = 8 + 8 * vals.size();
    Bytes table, data;
    for (const auto& [id, bytes] : vals) {
      AddU32(table, id);
      AddU32(table, static_cast<std::uint32_t>(offset + data.size()));
      data += bytes;
    }
    AddU32(sec, static_cast<std::uint32_t>(8 + table.size() + data.size()));
    AddU32(sec, static_cast<std::uint32_t>(vals.size()));
    out += sec + table + data;
  }
  return out;
}

CompoundFileLayout CompoundFileWith(const std::vector<std::pair<std::string, Bytes>>& streams) {
  constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
  const std::uint32_t entries = static_cast<std::uint32_t>(streams.size() + 1);
  const std::uint32_t dirSectors = (entries + 3) / 4;
  Bytes mini;
  std::vector<std::uint32_t> miniFat, miniStart(streams.size(), kEnd);
  std::vector<std::uint32_t> largeSectors(streams.size(), 0);
  std::uint32_t largeTotal = 0;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const auto& data = streams[i].second;
    // Streams under the 4096-byte cutoff go to the mini stream in 64-byte mini sectors; an empty
    // stream gets none and keeps start kEnd.
    if (data.size() < 4096) {
      if (data.empty()) continue;
      const std::uint32_t first = static_cast<std::uint32_t>(mini.size() / 64);
      const std::uint32_t n = static_cast<std::uint32_t>((data.size() + 63) / 64);
      miniStart[i] = first;
      // One stream's mini sectors are consecutive, each table entry pointing to the next and the
      // last holding kEnd; 600 bytes take 10 mini sectors.
      for (std::uint32_t k = 0; k < n; ++k) miniFat.push_back(k + 1 < n ? first + k + 1 : kEnd);
      mini += data;
      mini.append((64 - mini.size() % 64) % 64, '\0');
    } else {
      largeSectors[i] = static_cast<std::uint32_t>((data.size() + 511) / 512);
      largeTotal += largeSectors[i];
    }
  }
  const std::uint32_t miniFatSectors = static_cast<std::uint32_t>((miniFat.size() + 127) / 128);
  const std::uint32_t miniSectors = static_cast<std::uint32_t>((mini.size() + 511) / 512);
  std::uint32_t fatSectors = 1;
  // Each table sector describes 128 sectors, itself included, so the count grows until every
  // sector is covered: one directory, one mini table and two mini stream sectors need 1 + 1 + 1 +
  // 2 = 5, within one table sector.
  while ((fatSectors + dirSectors + miniFatSectors + miniSectors + largeTotal) > fatSectors * 128)
    ++fatSectors;
  CompoundFileLayout lay;
  lay.fatSectors = fatSectors;
  lay.dirSector = fatSectors;
  lay.miniFatSector = miniFatSectors ? fatSectors + dirSectors : kEnd;
  lay.miniStreamSector = miniSectors ? fatSectors + dirSectors + miniFatSectors : kEnd;
  const std::uint32_t total = fatSectors + dirSectors + miniFatSectors + miniSectors + largeTotal;

  std::vector<std::uint32_t> fat(fatSectors * 128, kFree);
  std::uint32_t s = 0;
  for (std::uint32_t k = 0; k < fatSectors; ++k) fat[s++] = kFatSect;
  // Takes n consecutive sectors from the running position s, links each to the next and ends with
  // kEnd; n = 0 takes nothing and returns kEnd.
  auto chainOf = [&](std::uint32_t n) {
    const std::uint32_t first = s;
    for (std::uint32_t k = 0; k < n; ++k, ++s) fat[s] = k + 1 < n ? s + 1 : kEnd;
    return n ? first : kEnd;
  };
  chainOf(dirSectors);
  chainOf(miniFatSectors);
  chainOf(miniSectors);
  std::vector<std::uint32_t> largeStart(streams.size(), kEnd);
  for (std::size_t i = 0; i < streams.size(); ++i)
    if (largeSectors[i]) largeStart[i] = chainOf(largeSectors[i]);

  Bytes& f = lay.data;
  // The 512-byte header precedes sector 0, so the buffer holds total sectors plus one.
  f.assign(512 + 512ull * total, '\0');
  const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(&f[0], sig, 8);
  // Header fields: versions at 24 and 26, byte order at 28, sector shift 9 (512 bytes) at 30, mini
  // shift 6 (64 bytes) at 32, table sector count at 44, first directory sector at 48, mini cutoff
  // at 56, mini table start and count at 60 and 64, no extra table sectors at 68 and 72.
  PutU16(f, 24, 0x3E);
  PutU16(f, 26, 3);
  PutU16(f, 28, 0xFFFE);
  PutU16(f, 30, 9);
  PutU16(f, 32, 6);
  PutU32(f, 44, fatSectors);
  PutU32(f, 48, lay.dirSector);
  PutU32(f, 56, 4096);
  PutU32(f, 60, lay.miniFatSector);
  PutU32(f, 64, miniFatSectors);
  PutU32(f, 68, kEnd);
  PutU32(f, 72, 0);
  for (std::uint32_t i = 0; i < 109; ++i) PutU32(f, 76 + 4 * i, i < fatSectors ? i : kFree);
  auto at = [](std::uint32_t sector) { return 512ull * (sector + 1); };
  for (std::size_t i = 0; i < fat.size(); ++i) PutU32(f, at(0) + 4 * i, fat[i]);
  // Directory: root, then the streams as a chain of right siblings.
  for (std::uint32_t e = 0; e < dirSectors * 4; ++e) {
    const std::size_t base = at(lay.dirSector) + 128ull * e;
    PutU32(f, base + 68, kFree);
    PutU32(f, base + 72, kFree);
    PutU32(f, base + 76, kFree);
    if (e >= entries) continue;
    const std::string name = e == 0 ? "Root Entry" : streams[e - 1].first;
    Bytes n16 = Utf16(name);
    std::memcpy(&f[base], n16.data(), n16.size());
    // The stored length counts bytes including the 2-byte terminator, so the root name gives 20 +
    // 2 = 22.
    PutU16(f, base + 64, static_cast<std::uint16_t>(n16.size() + 2));
    f[base + 66] = static_cast<char>(e == 0 ? 5 : 2);
    f[base + 67] = 1;
    if (e == 0) {
      PutU32(f, base + 76, entries > 1 ? 1 : kFree);
      PutU32(f, base + 116, lay.miniStreamSector);
      PutU32(f, base + 120, static_cast<std::uint32_t>(mini.size()));
    } else {
      const auto& data = streams[e - 1].second;
      PutU32(f, base + 72, e + 1 < entries ? e + 1 : kFree);
      // A small stream starts at its first mini sector, a large one at its first regular sector;
      // the stored size decides which applies.
      PutU32(f, base + 116, data.size() < 4096 ? miniStart[e - 1] : largeStart[e - 1]);
      PutU32(f, base + 120, static_cast<std::uint32_t>(data.size()));
    }
  }
  for (std::size_t i = 0; i < miniFat.size(); ++i) PutU32(f, at(lay.miniFatSector) + 4 * i, miniFat[i]);
  if (!mini.empty()) std::memcpy(&f[at(lay.miniStreamSector)], mini.data(), mini.size());
  for (std::size_t i = 0; i < streams.size(); ++i)
    if (largeSectors[i]) {
      std::memcpy(&f[at(largeStart[i])], streams[i].second.data(), streams[i].second.size());
      lay.largeStreamStart[streams[i].first] = largeStart[i];
    }
  return lay;
}

// Builds a 0x4C-byte header, a link information block with a local path and an empty suffix, then
// the description and arguments as counted strings, and a zero terminal block; the flag word gains
// 0x80 only when unicode is set.
Bytes ShellLink(const std::string& description, const std::string& localPath,
                const std::string& arguments, bool unicode) {
  Bytes b(0x4C, '\0');
  PutU32(b, 0, 0x4C);
  const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  std::memcpy(&b[4], clsid, 16);
  std::uint32_t flags = 0x2 | 0x4 | 0x20 | (unicode ? 0x80 : 0);
  PutU32(b, 20, flags);
  PutU32(b, 60, 1);  // normal window
  // Link information with a local base path and an empty suffix.
  Bytes li(0x1C, '\0');
  PutU32(li, 4, 0x1C);
  PutU32(li, 8, 1);
  PutU32(li, 12, 0x1C);  // volume id right after the header
  Bytes vol(0x11, '\0');
  PutU32(vol, 0, 0x11);
  PutU32(vol, 4, 3);  // fixed drive
  PutU32(vol, 12, 0x10);
  li += vol;
  PutU32(li, 16, static_cast<std::uint32_t>(li.size()));
  li += localPath;
  li.push_back('\0');
  PutU32(li, 24, static_cast<std::uint32_t>(li.size()));
  li.push_back('\0');
  // Offsets and the total size are patched after the parts they point to are appended: the path
  // starts at 0x1C + 0x11 = 0x2D, right after the volume block, and the empty suffix follows its
  // NUL.
  PutU32(li, 0, static_cast<std::uint32_t>(li.size()));
  b += li;
  // Each string is a 16-bit character count without terminator, then UTF-16 units when unicode is
  // set, otherwise the bytes as given.
  auto str = [&](const std::string& s) {
    AddU16(b, static_cast<std::uint16_t>(s.size()));
    b += unicode ? Utf16(s) : s;
  };
  str(description);
  str(arguments);
  AddU32(b, 0);  // no extra data blocks
  return b;
}

// Objects are numbered from 1: catalog, page tree, information dictionary, then one page each from
// 4 on. Info values are written raw, so callers supply their own string syntax, and Rotate is
// written only when nonzero.
Bytes Pdf(const std::vector<std::pair<std::string, std::string>>& info,
          const std::vector<std::pair<std::string, int>>& pages) {
  std::vector<std::string> objects;
  const std::size_t firstPage = 4;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(firstPage + i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                    std::to_string(pages.size()) + " >>");
  std::string infoDict = "<<";
  for (const auto& [k, v] : info) infoDict += " /" + k + " " + v;
  objects.push_back(infoDict + " >>");
  for (const auto& [box, rotate] : pages)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + box + "]" +
                      (rotate ? " /Rotate " + std::to_string(rotate) : std::string()) + " >>");
  Bytes out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // One free entry for object 0 plus one per object; each formatted line is exactly 20 bytes with
  // ten offset digits, and with three objects /Size is 4.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) throw std::runtime_error("cannot create zip");
  for (const auto& [name, data] : entries) {
    // libzip copies nothing until zip_close, so the buffers must stay alive: the vector does.
    zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
    zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
  }
  if (zip_close(za) != 0) throw std::runtime_error("cannot write zip");
}

std::optional<std::vector<std::string>> Exiftool(const std::string& file,
                                                 const std::vector<std::string>& tags) {
  // The tool check runs once per process; later calls reuse the result.
  static const bool available = access("/usr/bin/exiftool", X_OK) == 0;
  if (!available) {
    ReportMissingTool("exiftool", "libimage-exiftool-perl");
    return std::nullopt;
  }
  // -f prints a placeholder for missing tags so output lines stay aligned with the tags, and --
  // keeps a file name starting with a dash from being read as an option.
  std::vector<std::string> args = {"exiftool", "-s3", "-f", "-charset", "utf8"};
  for (const auto& t : tags) args.push_back("-" + t);
  args.push_back("--");
  args.push_back(file);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
  pid_t pid;
  const int rc = posix_spawn(&pid, "/usr/bin/exiftool", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so read sees end of file once the child exits; reading all
  // output before waitpid keeps a full pipe from blocking the child.
  close(pipeFd[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(pipeFd[0]);
  // After a failed spawn the pipe has already delivered end of file and there is no child to wait
  // for.
  if (rc != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  std::vector<std::string> values;
  std::size_t from = 0;
  // One trimmed line per tag; extra lines are ignored and missing ones become "-".
  while (values.size() < tags.size() && from <= out.size()) {
    std::size_t end = out.find('\n', from);
    if (end == std::string::npos) end = out.size();
    std::string v = out.substr(from, end - from);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\r')) v.pop_back();
    while (!v.empty() && v.front() == ' ') v.erase(0, 1);
    values.push_back(v);
    from = end + 1;
  }
  values.resize(tags.size(), "-");
  return values;
}

}  // namespace lw::test
