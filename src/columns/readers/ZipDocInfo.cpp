// Zipped XML documents: the office formats' docProps/core.xml and docProps/app.xml and the
// OpenDocument meta.xml. The archive is read through libzip from our own byte source, so the
// file is opened once and every read stays inside it; entries are extracted up to a cap.

#include <zip.h>

#include <pugixml.hpp>

#include <initializer_list>
#include <memory>
#include <optional>
#include <tuple>

#include "columns/readers/DocFormats.h"
#include "columns/readers/DocInfoInternal.h"
#include "columns/readers/TextCodec.h"

namespace lw::readers {
namespace {

// 8 MiB cap on an extracted entry: exactly 8,388,608 bytes pass, and one more byte throws.
constexpr std::uint64_t kMaxXmlEntry = 8u << 20;

// libzip source callbacks over a ByteSource.
struct ZipSourceState {
  // This pointer is not owned. The ByteSource must outlive the archive opened over it, since every
  // read goes through this pointer.
  const ByteSource* source;
  // The read position kept by the callback, moved by READ and SEEK and reset by OPEN.
  std::uint64_t position = 0;
  // The last error, handed to libzip on ZIP_SOURCE_ERROR.
  zip_error_t error;
};

zip_int64_t ZipSourceCallback(void* userdata, void* data, zip_uint64_t length,
                              zip_source_cmd_t command) {
  // The libzip source owns the state from creation and deletes it on ZIP_SOURCE_FREE. Exceptions
  // from the ByteSource must not cross libzip's C code, so they become ZIP_ER_READ and -1.
  auto* st = static_cast<ZipSourceState*>(userdata);
  try {
    switch (command) {
      case ZIP_SOURCE_OPEN:
        st->position = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        // readAt may return fewer bytes than asked near the end. The position advances only by
        // what was read, and 0 tells libzip the data has ended.
        const std::size_t n = st->source->readAt(st->position, data, static_cast<std::size_t>(length));
        st->position += n;
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        // Only the size is marked valid.
        zip_stat_init(stat);
        stat->size = st->source->size();
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&st->error, data, length);
      case ZIP_SOURCE_FREE:
        zip_error_fini(&st->error);
        delete st;
        return 0;
      case ZIP_SOURCE_SEEK: {
        // libzip's helper resolves the seek against the current position and the size, and records
        // an error for a target out of range.
        const zip_int64_t to = zip_source_seek_compute_offset(
            st->position, st->source->size(), data, length, &st->error);
        if (to < 0) return -1;
        st->position = static_cast<std::uint64_t>(to);
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(st->position);
      case ZIP_SOURCE_SUPPORTS:
        // The -1 ends the list of commands this source answers; any other command reaches the
        // default branch.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, -1);
      default:
        zip_error_set(&st->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  } catch (const std::exception&) {
    zip_error_set(&st->error, ZIP_ER_READ, 0);
    return -1;
  }
}

struct ZipCloser {
  // zip_discard closes without writing anything, which suits an archive opened read-only.
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

ZipPtr OpenArchive(const ByteSource& source) {
  zip_error_t error;
  zip_error_init(&error);
  // Until zip_source_function_create succeeds, the state and both error records are freed here by
  // hand.
  auto* st = new ZipSourceState{&source, 0, {}};
  zip_error_init(&st->error);
  zip_source_t* src = zip_source_function_create(ZipSourceCallback, st, &error);
  if (!src) {
    zip_error_fini(&st->error);
    delete st;
    zip_error_fini(&error);
    throw ReadError("zip.open", 0, "cannot create archive source");
  }
  // On success the archive takes over the source, which is then freed with the archive by
  // zip_discard.
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
  if (!za) {
    zip_source_free(src);  // frees the state through ZIP_SOURCE_FREE
    // The message is copied before zip_error_fini releases the error.
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ReadError("zip.open", 0, "not a readable ZIP archive: " + why);
  }
  zip_error_fini(&error);
  return ZipPtr(za);
}

struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The entry's bytes, or nothing when the archive has no such entry. Damaged or oversized
// entries throw.
std::optional<std::string> ExtractEntry(zip_t* za, const char* name) {
  // Entry names are matched without regard to letter case.
  const zip_int64_t index = zip_name_locate(za, name, ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  // The recorded size rejects a large entry before any inflating. The running check below still
  // applies when the size is missing or understated.
  if (zip_stat_index(za, static_cast<zip_uint64_t>(index), 0, &st) == 0 &&
      (st.valid & ZIP_STAT_SIZE) && st.size > kMaxXmlEntry)
    throw ReadError("zip.entry-size", 0, std::string(name) + " is too large");
  std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0));
  if (!f) throw ReadError("zip.entry", 0, std::string("cannot open ") + name);
  std::string out;
  char buffer[16384];
  for (;;) {
    const zip_int64_t n = zip_fread(f.get(), buffer, sizeof buffer);
    if (n < 0) throw ReadError("zip.entry", out.size(), std::string("cannot read ") + name);
    if (n == 0) break;
    // The size is checked before appending, so out never grows past the cap.
    if (out.size() + static_cast<std::uint64_t>(n) > kMaxXmlEntry)
      throw ReadError("zip.entry-size", out.size(), std::string(name) + " is too large");
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// A parse error leaves an empty document, as if the entry were missing.
void ParseXml(pugi::xml_document& doc, const std::string& text) {
  // After the reset, every FindPath on the document returns an empty node, so the fields it would
  // fill stay untouched.
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8))
    doc.reset();
}

// The element at a path of names, each compared without regard to letter case, prefixes as
// written; an empty node when any step is missing.
pugi::xml_node FindPath(pugi::xml_node from, std::initializer_list<std::string_view> path) {
  // Each step takes the first element child whose name matches, so from the document the first
  // name matches the root element. A file that uses another prefix for the same namespace does not
  // match.
  pugi::xml_node node = from;
  for (const auto name : path) {
    pugi::xml_node next;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element && EqualsNoCase(c.name(), name)) {
        next = c;
        break;
      }
    if (!next) return {};
    node = next;
  }
  return node;
}

pugi::xml_attribute FindAttribute(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
    if (EqualsNoCase(a.name(), name)) return a;
  return {};
}

void TakeText(pugi::xml_node node, std::string& field, std::uint32_t& found, std::uint32_t bit) {
  // A present element sets its bit even when its text is empty.
  if (!node) return;
  field = SanitizeUtf8UpToNul(node.text().get());
  found |= bit;
}

void TakeDate(pugi::xml_node node, TDateTime& field, std::uint32_t& found, std::uint32_t bit) {
  if (!node) return;
  // The field is overwritten even when the text does not parse, but the bit is set only for a
  // non-zero result.
  field = ParseXmlTimestamp(node.text().get());
  if (field != 0) found |= bit;
}

void TakeCount(std::string_view text, bool present, std::int32_t& field, std::uint32_t& found,
               std::uint32_t bit) {
  if (!present) return;
  // ParseInteger gets 0 as its fallback, and the result passes through ClampToInt32 into the
  // 32-bit field.
  field = ClampToInt32(ParseInteger(text, 0));
  found |= bit;
}

}  // namespace

bool ReadOfficeXmlInfo(const ByteSource& source, TOfficeDocInfo& info) {
  // Missing entries are skipped and the function returns true, while failures to open or read
  // throw. Fields and Found bits accumulate into info, which is not cleared first.
  const ZipPtr za = OpenArchive(source);
  if (const auto core = ExtractEntry(za.get(), "docProps/core.xml")) {
    pugi::xml_document doc;
    ParseXml(doc, *core);
    auto at = [&](std::string_view name) { return FindPath(doc, {"cp:coreProperties", name}); };
    std::uint32_t& f = info.Found;
    TakeText(at("dc:title"), info.Title, f, difTitle);
    TakeText(at("dc:subject"), info.Subject, f, difSubject);
    TakeText(at("dc:creator"), info.Author, f, difAuthor);
    TakeText(at("cp:keywords"), info.Keywords, f, difKeywords);
    TakeText(at("dc:description"), info.Comments, f, difComments);
    TakeText(at("cp:category"), info.Category, f, difCategory);
    TakeText(at("cp:lastModifiedBy"), info.LastSavedBy, f, difLastSavedBy);
    TakeText(at("cp:version"), info.RevisionNumber, f, difRevisionNumber);
    // Names match without regard to case, so cp:LastPrinted also finds cp:lastPrinted.
    TakeDate(at("cp:LastPrinted"), info.LastPrinted, f, difLastPrinted);
    TakeDate(at("dcterms:created"), info.Created, f, difCreated);
    TakeDate(at("dcterms:modified"), info.LastSaved, f, difLastSaved);
  }
  if (const auto app = ExtractEntry(za.get(), "docProps/app.xml")) {
    pugi::xml_document doc;
    ParseXml(doc, *app);
    auto at = [&](std::string_view name) { return FindPath(doc, {"Properties", name}); };
    std::uint32_t& f = info.Found;
    TakeText(at("Template"), info.Template, f, difTemplate);
    if (const auto total = at("TotalTime")) {
      // TotalTime is taken as minutes: 90 becomes 5400 seconds.
      info.EditingTimeSec = ClampToInt32(ParseInteger(total.text().get(), 0) * 60);
      f |= difEditingTime;
    }
    // Pages, Words and Characters share TakeCount; each tuple names the element, the field it
    // fills and its Found bit.
    for (auto [name, field, bit] :
         {std::tuple{"Pages", &info.PageCount, difPageCount},
          std::tuple{"Words", &info.WordCount, difWordCount},
          std::tuple{"Characters", &info.CharCount, difCharCount}}) {
      const auto node = at(name);
      TakeCount(node.text().get(), bool(node), *field, f, bit);
    }
    TakeText(at("Application"), info.CreatingApplication, f, difCreatingApplication);
  }
  return true;
}

bool ReadOpenDocumentInfo(const ByteSource& source, TOfficeDocInfo& info) {
  const ZipPtr za = OpenArchive(source);
  const auto meta = ExtractEntry(za.get(), "meta.xml");
  // A missing meta.xml or meta element is not an error: true is returned with info unchanged.
  if (!meta) return true;
  pugi::xml_document doc;
  ParseXml(doc, *meta);
  const pugi::xml_node m = FindPath(doc, {"office:document-meta", "office:meta"});
  if (!m) return true;
  auto at = [&](std::string_view name) { return FindPath(m, {name}); };
  std::uint32_t& f = info.Found;
  TakeText(at("dc:title"), info.Title, f, difTitle);
  TakeText(at("dc:subject"), info.Subject, f, difSubject);
  TakeText(at("meta:initial-creator"), info.Author, f, difAuthor);
  TakeText(at("meta:keyword"), info.Keywords, f, difKeywords);
  TakeText(at("dc:description"), info.Comments, f, difComments);
  // The template's name comes from the xlink:title attribute. When meta:template is missing, the
  // empty node yields an empty attribute, so nothing is taken.
  if (const auto title = FindAttribute(at("meta:template"), "xlink:title")) {
    info.Template = SanitizeUtf8UpToNul(title.value());
    f |= difTemplate;
  }
  // Here dc:creator holds the last editor, while meta:initial-creator above fills Author.
  TakeText(at("dc:creator"), info.LastSavedBy, f, difLastSavedBy);
  TakeText(at("meta:editing-cycles"), info.RevisionNumber, f, difRevisionNumber);
  if (const auto d = at("meta:editing-duration")) {
    // The bit is set whenever the element exists, whatever ParseEditingDuration makes of its text.
    info.EditingTimeSec = ParseEditingDuration(d.text().get());
    f |= difEditingTime;
  }
  TakeDate(at("meta:print-date"), info.LastPrinted, f, difLastPrinted);
  TakeDate(at("meta:creation-date"), info.Created, f, difCreated);
  TakeDate(at("dc:date"), info.LastSaved, f, difLastSaved);
  // The counts are attributes of one meta:document-statistic element, not child elements.
  const auto stats = at("meta:document-statistic");
  for (auto [name, field, bit] :
       {std::tuple{"meta:page-count", &info.PageCount, difPageCount},
        std::tuple{"meta:word-count", &info.WordCount, difWordCount},
        std::tuple{"meta:character-count", &info.CharCount, difCharCount}}) {
    const auto a = FindAttribute(stats, name);
    TakeCount(a.value(), bool(a), *field, f, bit);
  }
  TakeText(at("meta:generator"), info.CreatingApplication, f, difCreatingApplication);
  return true;
}

}  // namespace lw::readers

namespace lw {

bool GetMSOfficeDocInfo(const std::string& fileName, TOfficeDocInfo& info,
                        ReadDiagnostic* diagnostic) {
  // A result from GetBinaryOfficeDocInfo stands as it is; only without one is the file tried as a
  // ZIP archive.
  if (const std::optional<bool> binary = GetBinaryOfficeDocInfo(fileName, info, diagnostic))
    return *binary;
  const bool ok = readers::GuardedRead(fileName, diagnostic, [&] {
    const readers::FileByteSource source(fileName);
    char head[4] = {};
    // PK\x03\x04 is the ZIP local file header signature; a short file or any other start throws.
    if (source.readAt(0, head, sizeof head) == sizeof head && std::string_view(head, 4) == "PK\x03\x04")
      return readers::ReadOfficeXmlInfo(source, info);
    throw readers::ReadError("office.format", 0, "neither a compound file nor a ZIP archive");
  });
  // Fields filled before a failure are cleared, so a false result leaves info cleared.
  if (!ok) info.Clear();
  return ok;
}

bool GetOpenOfficeDocInfo(const std::string& fileName, TOfficeDocInfo& info,
                          ReadDiagnostic* diagnostic) {
  // There is no signature check here: OpenArchive throws on anything that is not a readable ZIP
  // archive, and info starts out cleared.
  info.Clear();
  const bool ok = readers::GuardedRead(fileName, diagnostic, [&] {
    const readers::FileByteSource source(fileName);
    return readers::ReadOpenDocumentInfo(source, info);
  });
  if (!ok) info.Clear();
  return ok;
}

}  // namespace lw
