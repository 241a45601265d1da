/*
 * Computes the text of each listing column for one file at a time. BeginFile points the context at
 * a walker entry, and PrintCol or PrintValue then build a column's display text (PrintCol also its
 * sortable plain text) through Compute. Compute answers from the entry's own facts, from facts
 * cached per file (full path, extension, MIME type, readability, checksums, split time) or from
 * one of the plugged-in property readers. EndFile releases loaded readers and resets the per-file
 * caches; FFileState records whether any of them was touched, so files that used only the walker's
 * facts skip that reset.
 */
#include "columns/FileColumnContext.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <locale.h>
#include <wctype.h>

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "columns/ColumnText.h"
#include "columns/TextFileReaders.h"
#include "foundation/TextEncoding.h"
#include "foundation/Utf8.h"
#include "platform/FileIcons.h"
#include "platform/MimeTypes.h"

namespace lw {
namespace {

// Bytes outside A-Z, including every byte of a multibyte UTF-8 sequence, come back unchanged.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the extension is lowered, so candidates must be written in lower case; ".HTML" matches
// ".html", and an empty extension matches only an empty candidate.
bool ExtIs(std::string_view ext, std::initializer_list<std::string_view> list) {
  for (std::string_view candidate : list) {
    if (candidate.size() != ext.size()) continue;
    std::size_t i = 0;
    while (i < ext.size() && LowerAscii(ext[i]) == candidate[i]) ++i;
    if (i == ext.size()) return true;
  }
  return false;
}

// The Unicode case tables of the C library, independent of the process locale.
locale_t UnicodeLocale() {
  // Created once for the process; when "C.UTF-8" cannot be made, the plain "C" locale is used
  // instead.
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return loc;
}

// Letter case changed code point by code point; bytes that are no valid UTF-8 are kept.
void ChangeCase(std::string_view text, bool upper, std::string& out) {
  out.clear();
  const locale_t loc = UnicodeLocale();
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // ASCII is handled without the locale: 'a'..'z' minus 32 gives 'A'..'Z'.
    if (c < 0x80) {
      out += upper ? (c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : static_cast<char>(c))
                   : LowerAscii(static_cast<char>(c));
      ++i;
      continue;
    }
    const std::size_t start = i;
    const long cp = NextUtf8(text, i);
    // An invalid sequence copies only the byte at start unchanged and goes on from wherever
    // NextUtf8 left i.
    if (cp < 0) {
      out += text[start];
      continue;
    }
    // Code points without a case mapping come back unchanged from these calls.
    const wint_t changed = upper ? towupper_l(static_cast<wint_t>(cp), loc)
                                 : towlower_l(static_cast<wint_t>(cp), loc);
    AppendUtf8(out, static_cast<char32_t>(changed));
  }
}

// Relies on the file-info columns being consecutive in TFileSelType from Title to RevNumber.
bool IsFileInfoColumn(TFileSelType column) {
  return column >= fstFileInfoTitle && column <= fstFileInfoRevNumber;
}

}  // namespace

// Splits at the last dot: "a.tar.gz" gives "a.tar"; a name without a dot comes back whole, and
// ".profile" gives an empty stem.
std::string_view NameWithoutExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

// The extension keeps its dot: "a.tar.gz" gives ".gz", and a name without a dot gives an empty
// view.
std::string_view NameExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

// Finds in one pass whether the name is pure ASCII and where its last dot is; ScanNameFacts reads
// a LastDot of npos as no extension.
NameFacts ScanName(std::string_view name) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr std::uint64_t kDots = 0x2E2E2E2E2E2E2E2Eull;
  NameFacts facts;
  const char* p = name.data();
  const std::size_t n = name.size();
  // Every byte is ORed in, so the top bit of any byte at 0x80 or above survives to the final ASCII
  // test.
  std::uint64_t high = 0;
  std::size_t i = 0;
  // Eight bytes at a time where the first byte of a word is its lowest; the last word of a
  // name of eight bytes or more overlaps the one before it, which changes neither answer.
  auto word = [&](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, p + at, sizeof w);
    high |= w;
    // The high bit of every byte that is a "." (exact: no carry crosses a byte).
    const std::uint64_t x = w ^ kDots;
    // x has a zero byte exactly where w has a dot. Adding kLow7 to a byte's low seven bits sets
    // its high bit unless they are all zero, ORing x adds bytes whose own high bit is set, and
    // kLow7 fills the low bits. After negation, only the high bit of each zero byte remains.
    // Example: byte 0x00 gives 0x7F | 0x00 | 0x7F = 0x7F, negated 0x80.
    const std::uint64_t dots = ~(((x & kLow7) + kLow7) | x | kLow7);
    // The highest set bit marks the last dot in the word; 63 - countl_zero is its bit index and /8
    // its byte. Example: a dot in byte 5 sets bit 47, and 47 / 8 = 5.
    if (dots != 0) facts.LastDot = at + static_cast<std::size_t>(63 - std::countl_zero(dots)) / 8;
  };
  // The word loop runs only where the first byte of a word is its lowest; elsewhere, and for names
  // under eight bytes, the byte loop below does all the work.
  if constexpr (std::endian::native == std::endian::little) {
    if (n >= 8) {
      for (; i + 8 <= n; i += 8) word(i);
      // Example: for a ten-byte name the loop reads bytes 0..7 and this call reads bytes 2..9.
      if (i < n) word(n - 8);
      i = n;
    }
  }
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    high |= c;
    if (c == '.') facts.LastDot = i;
  }
  facts.Ascii = (high & kHigh) == 0;
  return facts;
}

// Returns the last depth components of folder, after dropping one trailing slash (never from "/"
// itself). Example: "/a/b/c/" with depth 2 gives "b/c"; a folder with fewer components than depth
// comes back whole, so "a/b" with depth 3 gives "a/b".
std::string_view LastFolders(std::string_view folder, int depth) {
  if (depth < 1) depth = 1;
  std::string_view f = folder;
  if (f.size() > 1 && f.back() == '/') f.remove_suffix(1);
  std::size_t end = f.size();
  for (int n = 0; n < depth; ++n) {
    if (end == 0) return f;
    const std::size_t slash = f.rfind('/', end - 1);
    if (slash == std::string_view::npos) return f;
    if (n == depth - 1) return slash + 1 < f.size() ? f.substr(slash + 1) : f;
    end = slash;
  }
  return f;
}

// Letters follow the table's order, with two-letter marks for reparse points and sparse files;
// archive plus read-only gives "AR", and no bits gives an empty string.
std::string AttributeLetters(std::uint32_t attr) {
  static constexpr struct {
    std::uint32_t bit;
    const char* letters;
  } kLetters[] = {
      {faArchive, "A"},    {faHidden, "H"},    {faReadOnly, "R"},      {faSystem, "S"},
      {faCompressed, "C"}, {faEncrypted, "E"}, {faTemporary, "T"},     {faOffline, "O"},
      {faReparsePoint, "Rp"}, {faSparseFile, "Sf"},
  };
  std::string out;
  for (const auto& l : kLetters)
    if (attr & l.bit) out += l.letters;
  return out;
}

FileColumnContext::FileColumnContext(ColumnRunSettings settings, ColumnServices services)
    : FSettings(std::move(settings)), FServices(std::move(services)) {
  if (FSettings.DirRealDepth < 1) FSettings.DirRealDepth = 1;
  // The date and time patterns are parsed once per run, not once per file.
  FDateFormat = MomentFormat(FSettings.Format.ShortDateFormat, FSettings.Format);
  FTimeFormat = MomentFormat(FSettings.Format.LongTimeFormat, FSettings.Format);
  // FRunChecksums collects the checksum kinds of every column, so Checksum can compute them all in
  // a single read of the file.
  for (TFileSelType column : FSettings.Columns) FRunChecksums |= ChecksumKindOf(column);
  if (!FSettings.Columns.empty())
    for (auto& reader : FServices.Readers) reader->UseColumns(FSettings.Columns);
  // The time zone is read once for the run; localtime_r does not look at it again.
  tzset();
}

// Releases any readers still loaded for the last file.
FileColumnContext::~FileColumnContext() { EndFile(); }

// Only a pointer to entry is kept, so the entry must outlive its use until EndFile or the next
// BeginFile.
void FileColumnContext::BeginFile(std::string_view folder, const FileEntry& entry) {
  if (FEntry != nullptr) EndFile();
  FEntry = &entry;
  // The cheap lazy facts are reset here; the reader states and heavier caches are reset by
  // EndFile.
  FHaveFullFileName = false;
  FFile.Folder = folder;
  FFile.Name = entry.Name;
  FFile.FullFileName = {};
  FFile.FileExt = {};
  FHaveNameFacts = false;
  FFile.DirFd = entry.DirFd >= 0 ? entry.DirFd : AT_FDCWD;
  // Without a directory descriptor, the file is opened by its full name relative to the working
  // directory. OpenName then points into FFullFileName, which is not rebuilt while this file is
  // current because FHaveFullFileName stays true.
  FFile.OpenName = entry.DirFd >= 0 ? entry.Name.c_str() : FullFileName().c_str();
  FFile.Entry = &entry;
}

// Built at most once per file: the folder, a slash unless the folder already ends in one, then the
// name. Example: "/" and "x" give "/x"; "/home" and "x" give "/home/x".
const std::string& FileColumnContext::FullFileName() {
  if (!FHaveFullFileName && FEntry != nullptr) {
    FFullFileName.assign(FFile.Folder);
    if (FFullFileName.empty() || FFullFileName.back() != '/') FFullFileName += '/';
    FFullFileName += FEntry->Name;
    FFile.FullFileName = FFullFileName;
    FHaveFullFileName = true;
  }
  return FFullFileName;
}

void FileColumnContext::ScanNameFacts() {
  if (FHaveNameFacts || FEntry == nullptr) return;
  const NameFacts facts = ScanName(FEntry->Name);
  FNameAscii = facts.Ascii;
  // FileExt is a view into the entry's name that includes the dot, or empty when the name has no
  // dot.
  FFile.FileExt = facts.LastDot == std::string_view::npos ? std::string_view{}
                                                          : std::string_view(FEntry->Name).substr(facts.LastDot);
  FHaveNameFacts = true;
}

// Without the scan, the name gets the full UTF-8 check; after it, an all-ASCII name needs no
// further check.
bool FileColumnContext::NameIsValidUtf8() const {
  if (FEntry == nullptr) return true;
  // The UTF-8 check starts with the ASCII test itself.
  return FHaveNameFacts ? FNameAscii || IsValidUtf8(FEntry->Name) : IsValidUtf8(FEntry->Name);
}

void FileColumnContext::EndFile() {
  FEntry = nullptr;
  // Most files need none of the per-file states: nothing to release or reset then.
  if (!FFileState) return;
  FFileState = false;
  for (auto& reader : FServices.Readers) {
    // Only readers whose Load succeeded for this file are released. A throwing Release is
    // swallowed, so the remaining readers are still released and the reset still runs.
    if (FStates[static_cast<std::size_t>(reader->Kind())] == LoadState::Loaded) {
      try {
        reader->Release();
      } catch (...) {
      }
    }
  }
  // Every reader goes back to NotTried, so the next file tries each one afresh.
  FStates.fill(LoadState::NotTried);
  FFileTypeDetected = false;
  FHaveDisplayPath = false;
  FHaveMimeType = false;
  FReadable = Tri::Unknown;
  FChecksumsDone = ckNone;
  FChecksumsFailed = ckNone;
  FChecksums.Clear();
}

void FileColumnContext::PrintCol(TFileSelType column, std::string& plainValue,
                                 std::string& value) {
  // Both texts are cleared first, so no current file, a column with nothing to show, or a throw
  // all leave both empty.
  plainValue.clear();
  value.clear();
  if (FEntry == nullptr) return;
  try {
    Compute(column, plainValue, value, true);
  } catch (...) {
    plainValue.clear();
    value.clear();
  }
}

void FileColumnContext::PrintValue(TFileSelType column, std::string& value) {
  value.clear();
  if (FEntry == nullptr) return;
  // A scratch plain text is needed because some columns, such as the image preview, write the
  // plain text even when wantPlain is false.
  FUnusedPlain.clear();
  try {
    Compute(column, FUnusedPlain, value, false);
  } catch (...) {
    value.clear();
  }
}

// The first reader in services order that provides the column; null when none does, and Compute
// then leaves the value empty.
IColumnReader* FileColumnContext::ReaderFor(TFileSelType column) const {
  for (const auto& reader : FServices.Readers)
    if (reader->Provides(column)) return reader.get();
  return nullptr;
}

bool FileColumnContext::LoadReader(IColumnReader& reader) {
  const ReaderKind kind = reader.Kind();
  LoadState& state = FStates[static_cast<std::size_t>(kind)];
  // Each reader is tried at most once per file; later calls return the remembered outcome.
  if (state != LoadState::NotTried) return state == LoadState::Loaded;
  FFileState = true;
  if (FFileTypeDetected) {
    // A photo is both a picture and an EXIF file: each of the two still runs once the other
    // has been tried. Every other reader leaves a claimed file alone.
    const LoadState picture = FStates[static_cast<std::size_t>(ReaderKind::Picture)];
    const LoadState exif = FStates[static_cast<std::size_t>(ReaderKind::Exif)];
    const bool partner = (kind == ReaderKind::Picture && exif != LoadState::NotTried) ||
                         (kind == ReaderKind::Exif && picture != LoadState::NotTried);
    // Here the state is left at NotTried, so the same check runs again on later calls and keeps
    // returning false.
    if (!partner) return false;
  }
  bool loaded = false;
  // An empty extension matches no reader's list.
  if (IsReadableFile() && !FFile.FileExt.empty()) {
    try {
      // Readers receive FFile with its full name filled in.
      FullFileName();
      loaded = reader.Accepts(FFile) && reader.Load(FFile);
    } catch (...) {
      loaded = false;
    }
  }
  // A failed or throwing load is remembered too, so that reader is not asked again for this file.
  state = loaded ? LoadState::Loaded : LoadState::NotAvailable;
  if (loaded) FFileTypeDetected = true;
  return loaded;
}

void FileColumnContext::TimeColumn(const FileTime& time, bool isDate, std::string& plainValue,
                                   std::string& value, bool wantPlain) {
  // The split moment is cached by its seconds, so the date and time columns of one timestamp share
  // a single conversion across columns.
  if (!FHaveMoment || FMomentSeconds != time.Seconds) {
    FHaveMoment = false;
    const std::time_t t = static_cast<std::time_t>(time.Seconds);
    std::int64_t day = 0;
    std::int32_t second = 0;
    if (FLocalTimes.Split(t, day, second)) {
      // A day with a steady offset: the moment by arithmetic alone, its date when one is shown.
      FMoment.Hour = second / 3600;
      FMoment.Minute = second / 60 % 60;
      FMoment.Second = second % 60;
      FMomentDay = day;
      FMomentHasDate = false;
    } else {
      std::tm tm{};
      // When neither conversion works, both texts stay empty and nothing is cached, because
      // FHaveMoment was already cleared.
      if (!FLocalTimes.Convert(t, tm)) return;
      FMoment = MomentOf(tm);
      FMomentHasDate = true;
    }
    FMomentSeconds = time.Seconds;
    FHaveMoment = true;
  }
  const MomentFormat& format = isDate ? FDateFormat : FTimeFormat;
  // The calendar date is derived only when the display pattern shows it or the sortable date text
  // needs it.
  if (!FMomentHasDate && (format.UsesDate() || (wantPlain && isDate))) {
    CivilDate(FMomentDay, FMoment.Year, FMoment.Month, FMoment.Day);
    FMomentHasDate = true;
  }
  format.Append(value, FMoment);
  if (wantPlain) {
    if (isDate) AppendIsoDate(plainValue, FMoment);
    else AppendIsoTime(plainValue, FMoment);
  }
}

// A regular file, or a symlink whose target (followed by fstatat) is a regular file; a failed stat
// counts as not readable. The answer is cached until EndFile, and the method needs a current file.
bool FileColumnContext::IsReadableFile() {
  if (FReadable == Tri::Unknown) {
    FFileState = true;
    bool readable = FEntry->StatOk && S_ISREG(FEntry->Mode);
    if (FEntry->StatOk && S_ISLNK(FEntry->Mode)) {
      struct stat st {};
      readable = fstatat(FFile.DirFd, FFile.OpenName, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    FReadable = readable ? Tri::Yes : Tri::No;
  }
  return FReadable == Tri::Yes;
}

const std::string& FileColumnContext::DisplayPath() {
  if (!FHaveDisplayPath) {
    // Names that are no valid UTF-8 show their undecodable bytes as U+FFFD.
    FDisplayPath = SanitizeUtf8(FullFileName());
    FHaveDisplayPath = true;
    FFileState = true;
  }
  return FDisplayPath;
}

const std::string& FileColumnContext::MimeType() {
  if (!FHaveMimeType) {
    FMimeType.clear();
    if (FServices.Mime) {
      // A symlink's own mode is not passed; the lookup gets 0 together with the directory
      // descriptor and open name.
      const std::uint32_t mode = S_ISLNK(FEntry->Mode) ? 0 : FEntry->Mode;
      FMimeType = FServices.Mime->TypeNameForFile(FEntry->Name, mode, FFile.DirFd, FFile.OpenName);
    }
    FHaveMimeType = true;
    FFileState = true;
  }
  return FMimeType;
}

void FileColumnContext::Attributes(std::string& value) {
  // Works on a copy of the entry, so the attributes loaded here never change the walker's entry.
  FScratch = *FEntry;
  std::uint32_t attr = FEntry->Attr;
  if (FEntry->IsSymlink()) {
    // A link shows the attributes of what it points to, plus its own mark.
    struct stat st {};
    // When the target cannot be stat'ed, the link keeps its own attributes.
    if (fstatat(FFile.DirFd, FFile.OpenName, &st, 0) == 0) {
      attr = AttributesFromStat(FEntry->Name, st.st_mode, static_cast<std::uint64_t>(st.st_size),
                                static_cast<std::uint64_t>(st.st_blocks), 0) |
             faReparsePoint | (FEntry->Attr & (faCompressed | faEncrypted));
    }
  }
  // The bits of kDosXattrAttributes are cleared and DosAttrLoaded is reset, so LoadDosAttributes
  // is asked for them again on the copy.
  FScratch.Attr = attr & ~kDosXattrAttributes;
  FScratch.DosAttrLoaded = false;
  LoadDosAttributes(FScratch);
  value = AttributeLetters(FScratch.Attr);
}

bool FileColumnContext::Checksum(unsigned kind, std::string& value) {
  if (!(FChecksumsDone & kind)) {
    FFileState = true;
    // One read serves every checksum column of the run (and the one asked for now).
    const unsigned wanted = (FRunChecksums | kind) & ~FChecksumsDone;
    ChecksumResult result;
    const bool ok = FChecksummer.Compute(FFile.DirFd, FFile.OpenName, wanted, result);
    FChecksumsDone |= wanted;
    if (!ok) {
      // A failed read marks every wanted kind as failed, so those columns stay empty without the
      // file being read again.
      FChecksumsFailed |= wanted;
    } else {
      if (wanted & ckMD5) FChecksums.MD5 = std::move(result.MD5);
      if (wanted & ckSHA1) FChecksums.SHA1 = std::move(result.SHA1);
      if (wanted & ckCRC32) FChecksums.CRC32 = std::move(result.CRC32);
    }
  }
  if (FChecksumsFailed & kind) return false;
  // Any kind other than MD5 or SHA1 reads the CRC32 text.
  value = kind == ckMD5 ? FChecksums.MD5 : kind == ckSHA1 ? FChecksums.SHA1 : FChecksums.CRC32;
  return true;
}

bool FileColumnContext::NeedsNameFacts(TFileSelType column) {
  // The columns made of the walker's facts alone; every other one may look at the extension.
  switch (column) {
    case fstNone:
    case fstFileNameNoExtReal:
    case fstFileNameExtReal:
    case fstDirReal:
    case fstDirAndFileNameReal:
    case fstDirRealDepth:
    case fstFileSizeBytes:
    case fstFileSizeBiggestUnit:
    case fstFileCreateTime:
    case fstFileCreateDate:
    case fstFileModifyTime:
    case fstFileModifyDate:
    case fstFileAccessTime:
    case fstFileAccessDate:
    case fstFileAttrib:
    case fstCounter:
    case fstCounterZeros:
      return false;
    default:
      // An unlisted column only costs one name scan per file.
      return true;
  }
}

void FileColumnContext::Compute(TFileSelType column, std::string& plainValue,
                                std::string& value, bool wantPlain) {
  const FileEntry& e = *FEntry;
  const FormatSettings& fs = FSettings.Format;
  // The columns the switch handles return from it; the file-info columns and the reader columns
  // fall through to the end.
  if (!FHaveNameFacts && NeedsNameFacts(column)) ScanNameFacts();
  switch (column) {
    case fstNone:
      return;
    case fstFileNameNoExtReal:
      value = NameWithoutExtension(e.Name);
      return;
    case fstFileNameExtReal:
      value = e.Name;
      return;
    case fstDirReal:
      value = FFile.Folder;
      return;
    case fstDirAndFileNameReal:
      value = FullFileName();
      return;
    case fstDirRealDepth:
      value = LastFolders(FFile.Folder, FSettings.DirRealDepth);
      return;
    case fstFileNameNoExtDisplay:
    case fstFileNameExtDisplay:
    case fstDirDisplay:
    case fstDirAndFileNameDisplay: {
      const std::string& path = DisplayPath();
      const std::size_t slash = path.rfind('/');
      const std::string_view last =
          slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
      // fstDirDisplay keeps the trailing slash, so "/a/b/x" gives "/a/b/"; a path without a slash
      // gives an empty folder.
      if (column == fstFileNameNoExtDisplay) value = NameWithoutExtension(last);
      else if (column == fstFileNameExtDisplay) value = last;
      else if (column == fstDirDisplay) value = path.substr(0, slash == std::string::npos ? 0 : slash + 1);
      else value = path;
      return;
    }
    case fstFileNameShort:
      // The full name in upper case.
      ChangeCase(e.Name, true, value);
      return;
    case fstFileSizeBytes: {
      AppendThousands(value, e.Size, fs);
      if (!wantPlain) return;
      char buf[24];
      // The plain text is the unseparated decimal count; 24 bytes hold any 64-bit integer with its
      // sign.
      plainValue.assign(buf, std::to_chars(buf, buf + sizeof buf, e.Size).ptr);
      return;
    }
    case fstFileSizeBiggestUnit: {
      FormatSizeBiggestUnitTo(value, e.Size, fs);
      if (!wantPlain) return;
      char buf[24];
      plainValue.assign(buf, std::to_chars(buf, buf + sizeof buf, e.Size).ptr);
      return;
    }
    case fstFileExtDesc:
    case fstFileType:
      // Both columns show the description of the file's MIME type.
      if (FServices.Mime) value = FServices.Mime->Description(MimeType());
      return;
    case fstFileExt:
      ChangeCase(FFile.FileExt, false, value);
      return;
    case fstFileCreateTime:
    case fstFileCreateDate:
      if (e.HasCreated) TimeColumn(e.Created, column == fstFileCreateDate, plainValue, value, wantPlain);
      return;
    case fstFileModifyTime:
    case fstFileModifyDate:
      TimeColumn(e.Modified, column == fstFileModifyDate, plainValue, value, wantPlain);
      return;
    case fstFileAccessTime:
    case fstFileAccessDate:
      TimeColumn(e.Accessed, column == fstFileAccessDate, plainValue, value, wantPlain);
      return;
    case fstFileAttrib:
      Attributes(value);
      return;
    case fstFileIcon:
      // The value is the index into the shared icon list that the listing's output draws from.
      if (FServices.Icons) value = std::to_string(FServices.Icons->IndexOf(MimeType()));
      return;
    case fstImagePreview:
      value = FullFileName();
      // The sortable text is the same full name.
      plainValue = FFullFileName;
      return;
    case fstHTMLTitle:
      if (IsReadableFile() && ExtIs(FFile.FileExt, {".htm", ".html", ".php", ".shtml", ".shtm", ".sht"}))
        ReadHtmlTitle(FFile.DirFd, FFile.OpenName, value);
      return;
    case fstURL:
      if (IsReadableFile() && ExtIs(FFile.FileExt, {".url"}))
        ReadInternetShortcutUrl(FFile.DirFd, FFile.OpenName, value);
      return;
    case fstLinkDesc:
      if (IsReadableFile() && ExtIs(FFile.FileExt, {".lnk"}) && FServices.LinkDescription) {
        FullFileName();
        if (!FServices.LinkDescription(FFile, value)) value.clear();
      }
      return;
    case fstCounter:
    case fstCounterZeros:
      return;  // numbered after sorting
    case fstChecksumMD5:
    case fstChecksumSHA1:
    case fstChecksumCRC32:
      if (!Checksum(ChecksumKindOf(column), value)) value.clear();
      return;
    default:
      break;
  }
  // File-info columns go through the service hook, without a load state.
  if (IsFileInfoColumn(column)) {
    if (FServices.FileInfoValue && IsReadableFile()) {
      FullFileName();
      FServices.FileInfoValue(column, FFile, value);
    }
    return;
  }
  IColumnReader* reader = ReaderFor(column);
  if (reader == nullptr) return;
  const bool loaded = LoadReader(*reader);
  // Value is called even when loading failed, with loaded false, so the reader decides what its
  // column shows then.
  reader->Value(column, loaded, fs, plainValue, value);
}

}  // namespace lw
