/*
 * Fills the document-info structures for office compound files, version resources of executables,
 * file-info properties and shell links. Each public function resets its output, opens the file and
 * runs its work inside Guarded, which converts any exception into a diagnostic and a false result.
 * Office metadata comes from the property-set streams directly below a compound file's root, read
 * through ReadPropertySets and looked up by format identifier and property id. The version
 * resource's values are chosen by the first translation or, without one, by the first string
 * table's key.
 */
#include "columns/readers/DocInfo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "columns/readers/CompoundFile.h"
#include "columns/readers/DocInfoInternal.h"
#include "columns/readers/PeVersion.h"
#include "columns/readers/TextCodec.h"

namespace lw {

using namespace readers;

namespace {

// Property-set streams larger than 1 MiB are refused by readStream rather than read.
constexpr std::uint64_t kMaxPropertyStream = 1u << 20;

// Returns the extension with its dot, lowercased; a dot before the last '/' belongs to a
// directory, so "dir.v2/file" has none.
std::string LowerExtension(std::string_view fileName) {
  const std::size_t slash = fileName.rfind('/');
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return AsciiLower(fileName.substr(dot));
}

bool ExtensionIn(std::string_view fileName, std::initializer_list<std::string_view> list) {
  const std::string ext = LowerExtension(fileName);
  if (ext.empty()) return false;
  for (const auto e : list)
    if (ext == e) return true;
  return false;
}

// Sections of every property-set stream directly below the root ("\005..." streams), read
// only until the wanted format identifiers are found.
std::vector<PropertySection> ReadPropertySets(const CompoundFile& cf,
                                              const std::vector<Guid>& wanted,
                                              std::optional<ReadError>* firstError = nullptr) {
  // found counts every matching section, duplicates included, and the loop ends after the stream
  // that brings it to the number wanted, so later property streams are not read.
  std::vector<PropertySection> out;
  std::size_t found = 0;
  for (const auto& entry : cf.children(cf.root())) {
    if (!entry.isStream() || entry.name.empty() || entry.name[0] != '\x05') continue;
    try {
      const MemoryByteSource stream(cf.readStream(entry, kMaxPropertyStream));
      for (auto& section : ParsePropertySetStream(stream)) {
        for (const Guid& g : wanted)
          if (g == section.formatId) ++found;
        out.push_back(std::move(section));
      }
    } catch (const ReadError& e) {
      // a damaged set does not hide the others
      if (firstError && !*firstError) *firstError = e;
    }
    if (found >= wanted.size()) break;
  }
  return out;
}

// The first section with a matching format id that holds the property wins; later sections with
// the same id are only searched when it does not.
const PropertyValue* FindProperty(const std::vector<PropertySection>& sets, const Guid& id,
                                  std::uint32_t pid) {
  for (const auto& s : sets)
    if (s.formatId == id) {
      const auto it = s.properties.find(pid);
      if (it != s.properties.end()) return &it->second;
    }
  return nullptr;
}

std::string PropertyText(const std::vector<PropertySection>& sets, const Guid& id,
                         std::uint32_t pid) {
  const PropertyValue* v = FindProperty(sets, id, pid);
  return v && (v->isString8() || v->isWideString()) ? v->text : std::string();
}

// any records that at least one summary property exists, even with an unexpected type, so a file
// whose properties are all of other types still counts as read.
bool ReadBinaryOfficeInfo(const ByteSource& source, TOfficeDocInfo& info) {
  const CompoundFile cf(source);
  const Guid summary = GUID_SummaryInformation();
  std::optional<ReadError> damage;
  const auto sets = ReadPropertySets(cf, {summary}, &damage);
  bool any = false;
  auto string8 = [&](std::uint32_t pid, std::string& field, TDocInfoField bit) {
    const PropertyValue* v = FindProperty(sets, summary, pid);
    if (!v) return;
    any = true;
    if (v->isString8()) {  // wide strings are left to the file-info columns
      field = v->text;
      info.Found |= bit;
    }
  };
  auto int32 = [&](std::uint32_t pid, std::int32_t& field, TDocInfoField bit) {
    const PropertyValue* v = FindProperty(sets, summary, pid);
    if (!v) return;
    any = true;
    if (v->isInteger()) {
      field = ClampToInt32(v->integer);
      info.Found |= bit;
    }
  };
  auto fileTime = [&](std::uint32_t pid, TDateTime& field, TDocInfoField bit) {
    const PropertyValue* v = FindProperty(sets, summary, pid);
    if (!v) return;
    any = true;
    if (v->isFileTime()) {
      field = FileTimeToLocalDateTime(static_cast<std::uint64_t>(v->integer));
      // A file time that converts to 0 leaves the found bit unset.
      if (field != 0) info.Found |= bit;
    }
  };
  string8(2, info.Title, difTitle);
  string8(3, info.Subject, difSubject);
  string8(4, info.Author, difAuthor);
  string8(5, info.Keywords, difKeywords);
  string8(6, info.Comments, difComments);
  string8(7, info.Template, difTemplate);
  string8(8, info.LastSavedBy, difLastSavedBy);
  string8(9, info.RevisionNumber, difRevisionNumber);
  if (const PropertyValue* v = FindProperty(sets, summary, 10)) {
    any = true;
    if (v->isFileTime()) {
      // A duration in 100-ns units, rounded half away from zero to whole seconds.
      const auto ticks = static_cast<std::uint64_t>(v->integer);
      // E.g. 25,000,000 ticks (2.5 s) become (25,000,000 + 5,000,000) / 10,000,000 = 3 seconds.
      info.EditingTimeSec = ClampToInt32(static_cast<std::int64_t>((ticks + 5'000'000) / 10'000'000));
      info.Found |= difEditingTime;
    }
  }
  fileTime(11, info.LastPrinted, difLastPrinted);
  fileTime(12, info.Created, difCreated);
  fileTime(13, info.LastSaved, difLastSaved);
  int32(14, info.PageCount, difPageCount);
  int32(15, info.WordCount, difWordCount);
  int32(16, info.CharCount, difCharCount);
  string8(18, info.CreatingApplication, difCreatingApplication);
  // These properties are not read into info, but their presence alone counts as summary data.
  for (std::uint32_t pid : {17u, 19u})
    if (FindProperty(sets, summary, pid)) any = true;
  // With no usable property, the first damage found explains the failure better than the generic
  // error below.
  if (!any && damage) throw *damage;
  if (!any) throw ReadError("office.no-summary", 0, "no summary properties");
  return true;
}

// ReadError and bad_alloc derive from std::exception, so they must be caught before the general
// handler to keep their own codes.
template <typename Fn>
bool Guarded(const std::string& fileName, ReadDiagnostic* diagnostic, Fn&& fn) {
  try {
    return fn();
  } catch (const ReadError& e) {
    SetDiagnostic(diagnostic, fileName, e);
  } catch (const std::bad_alloc&) {
    SetDiagnostic(diagnostic, fileName, "memory", "out of memory");
  } catch (const std::exception& e) {
    SetDiagnostic(diagnostic, fileName, "error", e.what());
  } catch (...) {
    SetDiagnostic(diagnostic, fileName, "error", "unknown error");
  }
  return false;
}

}  // namespace

bool readers::GuardedRead(const std::string& fileName, ReadDiagnostic* diagnostic,
                          const std::function<bool()>& read) {
  return Guarded(fileName, diagnostic, read);
}

bool IsMSOfficeDocInfoFile(std::string_view fileName) {
  return ExtensionIn(fileName, {".doc", ".dot", ".docx", ".xls", ".xlt", ".xla", ".xlsx", ".pps",
                                ".ppt", ".pptx"});
}

bool IsOpenOfficeDocInfoFile(std::string_view fileName) {
  return ExtensionIn(fileName, {".odt", ".ott", ".sxw", ".stw", ".ods", ".ots", ".sxc", ".stc",
                                ".odp", ".otp", ".sxi", ".sti", ".odg", ".otg", ".sxd", ".std"});
}

bool IsPDFDocInfoFile(std::string_view fileName) {
  return fileName.size() >= 4 && EqualsNoCase(fileName.substr(fileName.size() - 4), ".pdf");
}

bool IsFileVersionInfoFile(std::string_view fileName) {
  return ExtensionIn(fileName, {".exe", ".dll", ".ocx", ".vdx"});
}

std::optional<bool> GetBinaryOfficeDocInfo(const std::string& fileName, TOfficeDocInfo& info,
                                           ReadDiagnostic* diagnostic) {
  info.Clear();
  bool compound = true;  // a file that cannot be opened fails here
  const bool ok = Guarded(fileName, diagnostic, [&] {
    const FileByteSource source(fileName);
    compound = CompoundFile::HasSignature(source);
    return compound && ReadBinaryOfficeInfo(source, info);
  });
  // Tri-state result: nullopt for a file without the signature, false for an unreadable or damaged
  // one, true on success.
  if (!compound) return std::nullopt;
  if (!ok) info.Clear();
  return ok;
}

std::string FileFunctionText(std::uint32_t type, std::uint32_t subtype) {
  static const char* const kDrivers[] = {
      "Unknown Driver",  "Printer Driver", "Keyboard Driver", "Language Driver",
      "Display Driver",  "Mouse Driver",   "Network Driver",  "System Driver",
      "InstallableDriver", "Sound Driver", "Communications Driver"};
  switch (type) {
    case 0: return "Unknown";
    case 1: return "Application";
    case 2: return "DLL";
    // The driver table has 11 names, so subtypes 0 to 10 index it and any higher one gives an
    // empty text.
    case 3: return subtype <= 10 ? kDrivers[subtype] : "";
    case 4:
      if (subtype == 1) return "Raster Font";
      if (subtype == 2) return "Vector Font";
      if (subtype == 3) return "Truetype Font";
      return "Unknown Font";
    case 5: {
      char hex[9];
      // The subtype is printed as eight upper-case hex digits.
      std::snprintf(hex, sizeof hex, "%08X", subtype);
      return std::string("Virtual Defice Identifier = ") + hex;
    }
    case 7: return "Static-link Library";
    default: return "";
  }
}

bool GetFileVersionInfo(const std::string& fileName, TFileVersionInfo& info,
                        ReadDiagnostic* diagnostic) {
  info.Clear();
  const bool ok = Guarded(fileName, diagnostic, [&] {
    const FileByteSource source(fileName);
    if (DetectExecutableKind(source) == ExecutableKind::None) return false;
    PeVersionResource res;
    if (!ReadPeVersionResource(source, res)) return false;
    std::uint16_t lang = 0, codePage = 0;
    if (!res.translations.empty()) {
      lang = res.translations.front().first;
      codePage = res.translations.front().second;
    } else if (!res.tables.empty() && res.tables.front().key.size() == 8) {
      // Without a translation list the first string table is the only one to use.
      const std::string& key = res.tables.front().key;
      // The key is four hex digits of language then four of code page, e.g. "12345678" gives
      // 0x1234 and 0x5678; non-hex text gives 0.
      lang = static_cast<std::uint16_t>(std::strtoul(key.substr(0, 4).c_str(), nullptr, 16));
      codePage = static_cast<std::uint16_t>(std::strtoul(key.substr(4).c_str(), nullptr, 16));
    }
    auto value = [&](const char* name) { return res.value(lang, codePage, name); };
    info.CompanyName = value("CompanyName");
    info.FileDescription = value("FileDescription");
    info.FileVersion = value("FileVersion");
    info.InternalName = value("InternalName");
    info.Copyright = value("LegalCopyRight");
    info.Trademarks = value("LegalTradeMarks");
    info.OriginalFileName = value("OriginalFileName");
    info.ProductName = value("ProductName");
    info.ProductVersion = value("ProductVersion");
    info.Comments = value("Comments");
    info.SpecialBuildStr = value("SpecialBuild");
    info.PrivateBuildStr = value("PrivateBuild");
    // A flag counts only when the mask also marks it as valid.
    const std::uint32_t flags = res.fileFlags & res.fileFlagsMask;
    info.DebugBuild = flags & 0x1;
    info.PreRelease = flags & 0x2;
    info.Patched = flags & 0x4;
    info.PrivateBuild = flags & 0x8;
    info.InfoInferred = flags & 0x10;
    info.SpecialBuild = flags & 0x20;
    info.FileFunction = FileFunctionText(res.fileType, res.fileSubtype);
    return true;
  });
  if (!ok) info.Clear();
  return ok;
}

std::string GetFileSummaryInfo(const std::string& fileName, const Guid& summaryType,
                               std::uint32_t propertyId, ReadDiagnostic* diagnostic) {
  std::string result;
  // No error slot is passed, so damaged property streams are skipped silently and the result stays
  // empty when none gives the property.
  Guarded(fileName, diagnostic, [&] {
    const FileByteSource source(fileName);
    if (!CompoundFile::HasSignature(source)) return false;
    const CompoundFile cf(source);
    result = PropertyText(ReadPropertySets(cf, {summaryType}), summaryType, propertyId);
    return true;
  });
  return result;
}

bool GetFileInfoProperties(const std::string& fileName, TFileInfoProperties& info,
                           ReadDiagnostic* diagnostic) {
  info = TFileInfoProperties{};
  return Guarded(fileName, diagnostic, [&] {
    const FileByteSource source(fileName);
    if (!CompoundFile::HasSignature(source)) return false;
    const CompoundFile cf(source);
    const Guid si = GUID_SummaryInformation(), dsi = GUID_DocumentSummaryInformation(),
               media = GUID_MediaFileSummaryInformation();
    // Stops reading property streams once all three formats have been seen.
    const auto sets = ReadPropertySets(cf, {si, dsi, media});
    info.Title = PropertyText(sets, si, 2);
    info.Subject = PropertyText(sets, si, 3);
    info.Category = PropertyText(sets, dsi, 2);
    info.Keywords = PropertyText(sets, si, 5);
    info.Comments = PropertyText(sets, si, 6);
    info.Source = PropertyText(sets, media, 4);
    info.Author = PropertyText(sets, si, 4);
    info.RevisionNumber = PropertyText(sets, si, 9);
    return true;
  });
}

bool GetLinkInfo(const std::string& fileName, TShellLinkInfo& info, ReadDiagnostic* diagnostic) {
  info = TShellLinkInfo{};
  const bool ok = Guarded(fileName, diagnostic, [&] {
    const FileByteSource source(fileName);
    info = ParseShellLink(source);
    return true;
  });
  // Clears any fields a failed parse may have left set.
  if (!ok) info = TShellLinkInfo{};
  return ok;
}

}  // namespace lw
