/*
 * Keeps an INI file as a list of sections, each holding a list of lines, plus hash indexes that
 * map a case-folded name to list iterators in file order. Load reads the bytes, strips an accepted
 * byte-order mark, decodes the text and passes it to SetText, which splits it with ForEachLine and
 * parses it in SetStrings; every parse first clears both lists and indexes. Lookups go through
 * FindSection and FindLine, which take the first iterator stored for a name, and additions go
 * through AddSection and AddLine, which append and record the new iterator. GetText writes
 * everything back in list order, and Save encodes and writes that text.
 */
#include "foundation/LmMemIniFile.h"

#include <cerrno>

#include "foundation/NaturalCompare.h"
#include "foundation/TextTools.h"

namespace lw {
namespace {

// Names and values live on one line of the file: line breaks become blanks.
std::string OneLine(std::string_view text) {
  std::string out(text);
  // Each CR and each LF becomes its own blank, so "a\r\nb" turns into "a  b" with two blanks.
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

// Splits text into lines at CR LF, LF or CR and hands each to `onLine`.
template <typename F>
void ForEachLine(std::string_view text, F&& onLine) {
  std::size_t start = 0;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    onLine(text.substr(start, i - start));
    // A CR directly followed by LF counts as one break: "a\r\nb\rc" yields "a", "b" and "c", while
    // "a\n\nb" yields an empty line between "a" and "b".
    if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last break is passed on; a text ending in a break adds no empty last line.
  if (start < n) onLine(text.substr(start));
}

}  // namespace

TLmMemIniFile::TLmMemIniFile(std::string fileName)
    : TCustomIniFile(std::move(fileName)), FEncoding(TextEncoding::Ansi), FDetectAnyMark(true) {
  // Any byte-order mark is accepted here, and the mark found, if there is one, then sets FEncoding
  // for saving.
  Load(true);
}

TLmMemIniFile::TLmMemIniFile(std::string fileName, TextEncoding encoding)
    : TCustomIniFile(std::move(fileName)), FEncoding(encoding) {
  // FDetectAnyMark keeps its default false here, so Reload also recognises only this encoding's
  // mark.
  Load(false);
}

TLmMemIniFile::~TLmMemIniFile() = default;

FileResult TLmMemIniFile::Reload() {
  Load(FDetectAnyMark);
  return FLoadResult;
}

void TLmMemIniFile::Load(bool detectAnyMark) {
  Clear();
  FLoadResult = FileResult::Success();
  if (FFileName.empty()) return;
  std::string bytes;
  FileResult r = ReadWholeFile(FFileName, bytes);
  if (!r) {
    if (r.Errno != ENOENT) FLoadResult = std::move(r);  // a missing file is an empty INI
    return;
  }
  std::string_view content(bytes);
  TextEncoding decodeAs = TextEncoding::Ansi;
  const auto mark = DetectByteOrderMark(content);
  // With a fixed encoding, a mark of some other encoding stays in the content and the bytes are
  // decoded as Ansi.
  if (mark && (detectAnyMark || mark->encoding == FEncoding)) {
    decodeAs = mark->encoding;
    content.remove_prefix(mark->length);
    if (detectAnyMark) FEncoding = mark->encoding;
  }
  SetText(DecodeText(content, decodeAs));
}

TLmMemIniFile::Section* TLmMemIniFile::FindSection(std::string_view name) {
  const auto it = FSectionIndex.find(FoldCase(name));
  // The vector lists the sections of this folded name in file order, so front() is the first one;
  // list iterators stay valid while other sections are added or erased.
  return it == FSectionIndex.end() ? nullptr : &*it->second.front();
}

TLmMemIniFile::Line* TLmMemIniFile::FindLine(Section& section, std::string_view key) {
  const auto it = section.index.find(FoldCase(key));
  return it == section.index.end() ? nullptr : &*it->second.front();
}

TLmMemIniFile::Section& TLmMemIniFile::AddSection(std::string name) {
  FSections.push_back(Section{});
  const SectionIt it = std::prev(FSections.end());
  it->name = std::move(name);
  // Because the index uses the folded name, "Main" and "MAIN" share one entry; a repeated name
  // appends a second iterator behind the first.
  FSectionIndex[FoldCase(it->name)].push_back(it);
  return *it;
}

void TLmMemIniFile::AddLine(Section& section, Line line) {
  section.lines.push_back(std::move(line));
  const auto it = std::prev(section.lines.end());
  section.index[FoldCase(it->name)].push_back(it);
}

std::string TLmMemIniFile::ReadString(std::string_view section, std::string_view key,
                                      std::string_view def) {
  Section* s = FindSection(section);
  if (!s) return std::string(def);
  const Line* line = FindLine(*s, key);
  return line ? line->value : std::string(def);
}

void TLmMemIniFile::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) {
  Section* s = FindSection(section);
  if (!s) s = &AddSection(OneLine(section));
  if (Line* line = FindLine(*s, key)) {
    line->value = OneLine(value);
    line->hasValue = true;
    return;
  }
  AddLine(*s, Line{OneLine(key), OneLine(value), true});
}

std::vector<std::string> TLmMemIniFile::ReadSection(std::string_view section) {
  std::vector<std::string> names;
  if (Section* s = FindSection(section)) {
    names.reserve(s->lines.size());
    for (const Line& line : s->lines) names.push_back(line.name);
  }
  return names;
}

std::vector<std::string> TLmMemIniFile::ReadSections() {
  std::vector<std::string> names;
  names.reserve(FSections.size());
  for (const Section& s : FSections) names.push_back(s.name);
  return names;
}

std::vector<std::string> TLmMemIniFile::ReadSectionValues(std::string_view section) {
  std::vector<std::string> lines;
  if (Section* s = FindSection(section)) {
    lines.reserve(s->lines.size());
    for (const Line& line : s->lines)
      lines.push_back(line.hasValue ? line.name + "=" + line.value : line.name);
  }
  return lines;
}

void TLmMemIniFile::EraseSection(std::string_view section) {
  const auto it = FSectionIndex.find(FoldCase(section));
  if (it == FSectionIndex.end()) return;
  // The iterator is copied before its index entry is removed, and the index drops it before the
  // list element is erased, so no index entry points at a freed section; a later section of the
  // same name then moves to the front.
  const SectionIt victim = it->second.front();
  it->second.erase(it->second.begin());
  if (it->second.empty()) FSectionIndex.erase(it);
  FSections.erase(victim);
}

void TLmMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* s = FindSection(section);
  if (!s) return;
  const auto it = s->index.find(FoldCase(key));
  if (it == s->index.end()) return;
  // Same order as EraseSection: copy the iterator, remove it from the index, then erase the line.
  const auto victim = it->second.front();
  it->second.erase(it->second.begin());
  if (it->second.empty()) s->index.erase(it);
  s->lines.erase(victim);
}

bool TLmMemIniFile::SectionExists(std::string_view section) {
  const Section* s = FindSection(section);
  // A section that has only a header counts as absent here, even though ReadSections still lists
  // it.
  return s && !s->lines.empty();
}

bool TLmMemIniFile::ValueExists(std::string_view section, std::string_view key) {
  Section* s = FindSection(section);
  return s && FindLine(*s, key);
}

void TLmMemIniFile::Clear() {
  FSectionIndex.clear();
  FSections.clear();
}

std::vector<std::string> TLmMemIniFile::GetStrings() const {
  std::vector<std::string> out;
  for (const Section& s : FSections) {
    out.push_back("[" + s.name + "]");
    for (const Line& line : s.lines)
      out.push_back(line.hasValue ? line.name + "=" + line.value : line.name);
    out.emplace_back();
  }
  return out;
}

std::string TLmMemIniFile::GetText() const {
  std::size_t size = 0;
  for (const Section& s : FSections) {
    // The 6 covers "[", "]\r\n" and the "\r\n" of the empty line, and each line adds 3 for "=" and
    // "\r\n". For example, "[Main]" with "A=1" reserves 10 + 5 = 15, which is exactly the length
    // of the text written.
    size += s.name.size() + 6;
    for (const Line& line : s.lines) size += line.name.size() + line.value.size() + 3;
  }
  std::string text;
  text.reserve(size);
  for (const Section& s : FSections) {
    text += '[';
    text += s.name;
    text += "]\r\n";
    for (const Line& line : s.lines) {
      text += line.name;
      if (line.hasValue) {
        text += '=';
        text += line.value;
      }
      text += "\r\n";
    }
    text += "\r\n";
  }
  return text;
}

void TLmMemIniFile::SetStrings(const std::vector<std::string>& lines) {
  Clear();
  Section* current = nullptr;
  for (const std::string& raw : lines) {
    const std::string_view line = TrimControls(raw);
    // Empty lines and lines starting with ";" are not kept, so a later Save leaves them out.
    if (line.empty() || line.front() == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = &AddSection(std::string(TrimControls(line.substr(1, line.size() - 2))));
      continue;
    }
    if (!current) continue;  // lines before the first section
    // Only the first "=" splits the line: "a=b=c" gives name "a" and value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
      AddLine(*current, Line{std::string(line), std::string(), false});
    else
      AddLine(*current, Line{std::string(TrimControls(line.substr(0, eq))),
                             std::string(TrimControls(line.substr(eq + 1))), true});
  }
}

void TLmMemIniFile::SetText(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
  SetStrings(lines);
}

FileResult TLmMemIniFile::Save() {
  // Ansi is written without a byte-order mark; every other encoding gets one.
  const bool withMark = FEncoding != TextEncoding::Ansi;
  return AtomicFile::WriteWholeFile(FFileName, EncodeText(GetText(), FEncoding, withMark));
}

void TLmMemIniFile::UpdateFile() {
  if (FileResult r = Save(); !r) throw EIniFileError(r.Message);
}

}  // namespace lw
