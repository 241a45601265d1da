#include "export/TextWriters.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "export/Escape.h"
#include "export/ExportAssi.h"

namespace lw {

void AppendPadded(std::string& out, std::string_view prefix, std::string_view value,
                  std::string_view suffix, int width, TAlignment alignment) {
  const auto length = static_cast<long long>(Utf8Length(prefix) + Utf8Length(value) +
                                             Utf8Length(suffix));
  const long long missing = width > length ? width - length : 0;
  long long before = 0;
  if (alignment == taRightJustify)
    before = missing;
  else if (alignment == taCenter)
    before = missing / 2;
  out.append(static_cast<std::size_t>(before), ' ');
  out.append(prefix);
  out.append(value);
  out.append(suffix);
  out.append(static_cast<std::size_t>(missing - before), ' ');
}

// ---------------------------------------------------------------- TXT

void TxtWriter::Begin(ExportRunState& run) {
  std::string line;
  const TExpFieldList& fields = run.Output.Fields;
  for (int i = 0; i < fields.Count(); ++i) {
    const TExpField& field = *fields[i];
    AppendPadded(line, {}, GetFieldNamesDisplay(field, FSettings.FieldNamesDisplay), {},
                 field.WidthInChars, field.Alignment);
    if (FSettings.BlankBetweenCols && i + 1 < fields.Count()) line += ' ';
  }
  FBorder.assign(Utf8Length(line), '-');
  run.Sink->OutputLn(line);
  run.Sink->OutputLn(FBorder);
  FLastLineWasBorder = true;
}

void TxtWriter::LineBegin(ExportRunState&, std::string&, bool) { FColumn = 0; }

void TxtWriter::GroupHeader(ExportRunState& run, std::string& line,
                            const std::vector<std::string>& cells) {
  if (run.HighlightGroupHeader && run.Assi.RecNo > 0 && !FLastLineWasBorder) {
    line += FBorder;
    line += "\r\n";
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ", ";
    line += cells[i];
  }
  FLastLineWasBorder = false;
  if (run.HighlightGroupHeader) {
    line += "\r\n";
    line += FBorder;
    FLastLineWasBorder = true;
  }
}

void TxtWriter::Cell(ExportRunState& run, std::string& line, TExpField& field,
                     const TExpCellValue& cell) {
  AppendPadded(line, cell.Prefix, cell.Value, cell.Suffix, field.WidthInChars, field.Alignment);
  ++FColumn;
  if (FSettings.BlankBetweenCols && FColumn < run.OutputFieldCount()) line += ' ';
  FLastLineWasBorder = false;
}

void TxtWriter::TextCells(ExportRunState& run, std::string& line,
                          std::span<TExpField* const> fields,
                          std::span<const std::string_view> texts) {
  const int count = run.OutputFieldCount();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const TExpField& field = *fields[i];
    AppendPadded(line, {}, texts[i], {}, field.WidthInChars, field.Alignment);
    ++FColumn;
    if (FSettings.BlankBetweenCols && FColumn < count) line += ' ';
  }
  if (!fields.empty()) FLastLineWasBorder = false;
}

void TxtWriter::Footer(ExportRunState& run, const std::string& footer) {
  if (footer.empty()) return;
  if (run.HighlightGroupHeader && !FLastLineWasBorder) {
    run.Sink->OutputLn(FBorder);
    FLastLineWasBorder = true;
  }
  run.Sink->OutputLn(footer);
  FLastLineWasBorder = false;
}

// ---------------------------------------------------------------- CSV

namespace {

constexpr std::uint64_t kLowBytes = 0x0101010101010101ull;

#if !defined(__SSE2__)
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

/// Whether any byte of `word` is zero.
constexpr bool HasZeroByte(std::uint64_t word) { return ((word - kLowBytes) & ~word & kHighBits) != 0; }
#endif

}  // namespace

CsvWriter::CsvWriter(CsvWriterSettings settings) : FSettings(std::move(settings)) {
  FOneByteSeparators = FSettings.SepField.size() == 1 && FSettings.SepText.size() == 1;
  if (!FOneByteSeparators) return;
  const char special[] = {FSettings.SepField.front(), FSettings.SepText.front(), '\r', '\n'};
  for (std::size_t i = 0; i < 4; ++i) {
    FSpecial[static_cast<unsigned char>(special[i])] = true;
    FSpecialWords[i] = kLowBytes * static_cast<unsigned char>(special[i]);
  }
}

// Inlined into AppendValue and TextCells: a cell costs a few instructions more than its copy.
// CopyPlain copies a value to `out` (room for value.size() bytes) with the very loads that
// look for the special bytes, and tells whether it found none: the bytes at `out` are the
// value's only then. Never a byte beyond the value is read or beyond its copy written.
#if defined(__SSE2__)

namespace {

/// The four special bytes, each repeated in a vector.
struct SpecialVectors {
  explicit SpecialVectors(const std::array<std::uint64_t, 4>& words)
      : V{_mm_set1_epi64x(static_cast<long long>(words[0])), _mm_set1_epi64x(static_cast<long long>(words[1])),
          _mm_set1_epi64x(static_cast<long long>(words[2])), _mm_set1_epi64x(static_cast<long long>(words[3]))} {}
  /// The bytes of `bytes` equal to one of the four, as a mask.
  [[gnu::always_inline]] __m128i Hits(__m128i bytes) const {
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, V[0]), _mm_cmpeq_epi8(bytes, V[1])),
                        _mm_or_si128(_mm_cmpeq_epi8(bytes, V[2]), _mm_cmpeq_epi8(bytes, V[3])));
  }
  __m128i V[4];
};

/// Two overlapping halves of eight (or four) bytes of a value of 4 to 16 bytes, as one vector.
[[gnu::always_inline]] inline __m128i ShortValue(const char* data, std::size_t size) {
  std::uint64_t low, high;
  if (size >= 8) {
    std::memcpy(&low, data, sizeof low);
    std::memcpy(&high, data + size - 8, sizeof high);
  } else {
    std::uint32_t first, last;
    std::memcpy(&first, data, sizeof first);
    std::memcpy(&last, data + size - 4, sizeof last);
    low = first | static_cast<std::uint64_t>(last) << 32;
    high = low;
  }
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

/// Writes the value of 4 to 16 bytes that ShortValue made of it back to `out`.
[[gnu::always_inline]] inline void StoreShortValue(__m128i value, char* out, std::size_t size) {
  const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(value));
  const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(value, value)));
  if (size >= 8) {
    std::memcpy(out, &low, sizeof low);
    std::memcpy(out + size - 8, &high, sizeof high);
  } else {
    const auto first = static_cast<std::uint32_t>(low), last = static_cast<std::uint32_t>(low >> 32);
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + size - 4, &last, sizeof last);
  }
}

}  // namespace

[[gnu::always_inline]] inline bool CsvWriter::HasSpecialByte(std::string_view value) const {
  // Sixteen bytes at a time, compared with each of the four at once.
  const SpecialVectors special(FSpecialWords);
  const char* data = value.data();
  const std::size_t size = value.size();
  if (size >= 16) {
    // The last sixteen bytes overlap the ones before.
    for (std::size_t i = 0; i + 16 < size; i += 16)
      if (_mm_movemask_epi8(special.Hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)))))
        return true;
    return _mm_movemask_epi8(
               special.Hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + size - 16)))) != 0;
  }
  if (size >= 4) return _mm_movemask_epi8(special.Hits(ShortValue(data, size))) != 0;
  if (size == 0) return false;
  // One to three bytes: the first, the middle and the last are all of them.
  const auto at = [&](std::size_t i) { return FSpecial[static_cast<unsigned char>(data[i])]; };
  return at(0) || at(size / 2) || at(size - 1);
}

[[gnu::always_inline]] inline bool CsvWriter::CopyPlain(std::string_view value, char* out) const {
  const SpecialVectors special(FSpecialWords);
  const char* data = value.data();
  const std::size_t size = value.size();
  if (size >= 16) {
    __m128i hits = _mm_setzero_si128();
    for (std::size_t i = 0; i + 16 < size; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
      hits = _mm_or_si128(hits, special.Hits(bytes));
    }
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + size - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size - 16), last);
    return _mm_movemask_epi8(_mm_or_si128(hits, special.Hits(last))) == 0;
  }
  if (size >= 4) {
    const __m128i bytes = ShortValue(data, size);
    StoreShortValue(bytes, out, size);
    return _mm_movemask_epi8(special.Hits(bytes)) == 0;
  }
  if (size == 0) return true;
  // One to three bytes: the first, the middle and the last are all of them.
  out[0] = data[0];
  out[size / 2] = data[size / 2];
  out[size - 1] = data[size - 1];
  const auto at = [&](std::size_t i) { return FSpecial[static_cast<unsigned char>(data[i])]; };
  return !(at(0) || at(size / 2) || at(size - 1));
}

#else

[[gnu::always_inline]] inline bool CsvWriter::HasSpecialByte(std::string_view value) const {
  const auto matches = [this](std::uint64_t word) {
    // A byte equal to one of the four makes a zero byte in the word's XOR with that byte
    // repeated.
    return HasZeroByte(word ^ FSpecialWords[0]) || HasZeroByte(word ^ FSpecialWords[1]) ||
           HasZeroByte(word ^ FSpecialWords[2]) || HasZeroByte(word ^ FSpecialWords[3]);
  };
  const char* data = value.data();
  const std::size_t size = value.size();
  if (size >= 8) {
    // Eight bytes at a time, the last word overlapping the one before.
    std::uint64_t word;
    for (std::size_t i = 0; i + 8 < size; i += 8) {
      std::memcpy(&word, data + i, sizeof word);
      if (matches(word)) return true;
    }
    std::memcpy(&word, data + size - 8, sizeof word);
    return matches(word);
  }
  if (size >= 4) {
    // Two overlapping halves make one word.
    std::uint32_t low, high;
    std::memcpy(&low, data, sizeof low);
    std::memcpy(&high, data + size - 4, sizeof high);
    return matches(low | static_cast<std::uint64_t>(high) << 32);
  }
  if (size == 0) return false;
  // One to three bytes: the first, the middle and the last are all of them.
  const auto at = [&](std::size_t i) { return FSpecial[static_cast<unsigned char>(data[i])]; };
  return at(0) || at(size / 2) || at(size - 1);
}

[[gnu::always_inline]] inline bool CsvWriter::CopyPlain(std::string_view value, char* out) const {
  if (!value.empty()) std::memcpy(out, value.data(), value.size());
  return !HasSpecialByte(value);
}

#endif

[[gnu::always_inline]] inline void CsvWriter::AppendValue(std::string& line, std::string_view value) {
  if (FOneByteSeparators && !HasSpecialByte(value)) {
    // Nearly every value holds none of the four bytes: it is copied as it is.
    line.append(value);
    line += FSettings.SepField.front();
    return;
  }
  AppendSpecialValue(line, value);
}

void CsvWriter::AppendSpecialValue(std::string& line, std::string_view value) {
  if (FSettings.ReplaceLineBreaks && value.find("\r\n") != std::string_view::npos) {
    ReplaceLineBreaks(value, FSettings.LineBreakReplacement, FScratch);
    AppendCell(line, FScratch);
  } else {
    AppendCell(line, value);
  }
}

void CsvWriter::AppendCell(std::string& line, std::string_view value) {
  AppendCsvCell(line, value, FSettings.SepField, FSettings.SepText);
}

void CsvWriter::AppendSeparators(std::string& line, int count) const {
  for (int i = 0; i < count; ++i) line += FSettings.SepField;
}

void CsvWriter::Begin(ExportRunState& run) {
  if (FSettings.FieldNamesDisplay == fndNone) return;
  std::string line;
  for (const TExpField* field : run.Assi.FieldsHeader)
    AppendCell(line, GetFieldNamesDisplay(*field, FSettings.FieldNamesDisplay));
  for (const TExpField* field : run.Output.Fields)
    AppendCell(line, GetFieldNamesDisplay(*field, FSettings.FieldNamesDisplay));
  RemoveTrailingSeparator(line, FSettings.SepField);
  run.Sink->OutputLn(line);
}

void CsvWriter::LeadingCells(ExportRunState& run, std::string& line) {
  AppendSeparators(line, run.Assi.FieldsHeader.Count());
}

void CsvWriter::GroupHeader(ExportRunState& run, std::string& line,
                            const std::vector<std::string>& cells) {
  const int headerColumns = run.Assi.FieldsHeader.Count();
  const int allColumns = run.OutputFieldCount() + headerColumns;
  int counter = 0;
  for (const std::string& text : cells) {
    const std::string_view cell(text);
    std::size_t start = 0;
    bool hadBreak = false;
    for (;;) {
      const std::size_t hit = cell.find("\r\n", start);
      if (hit != std::string_view::npos) {
        // The part up to the line break is a cell of this line; the line ends after it.
        AppendCell(line, cell.substr(start, hit - start));
        ++counter;
        start = hit + 2;
        hadBreak = true;
        RemoveTrailingSeparator(line, FSettings.SepField);
        AppendSeparators(line, allColumns - counter);
        line += "\r\n";
        counter = 0;
        continue;
      }
      if (!hadBreak) {
        AppendCell(line, cell);
        ++counter;
      } else if (start < cell.size()) {
        AppendCell(line, cell.substr(start));
        ++counter;
      }
      break;
    }
  }
  AppendSeparators(line, headerColumns - counter);
}

void CsvWriter::Cell(ExportRunState&, std::string& line, TExpField&, const TExpCellValue& cell) {
  AppendValue(line, cell.Value);
}

void CsvWriter::TextCells(ExportRunState&, std::string& line, std::span<TExpField* const>,
                          std::span<const std::string_view> texts) {
  if (!FOneByteSeparators) {
    for (const std::string_view text : texts) AppendValue(line, text);
    return;
  }
  // The cells are put together here and appended in one piece: a row of short texts costs
  // one copy into the line rather than two appends per cell. A cell that needs more than a
  // copy, or no longer fits, takes the long way after what is put together so far.
  char cells[kCellsBuffer];
  std::size_t used = 0;
  const char sep = FSettings.SepField.front();
  for (const std::string_view text : texts) {
    if (text.size() < kCellsBuffer - used && CopyPlain(text, cells + used)) {
      used += text.size();
      cells[used++] = sep;
      continue;
    }
    line.append(cells, used);
    used = 0;
    AppendValue(line, text);
  }
  line.append(cells, used);
}

void CsvWriter::LineEnd(ExportRunState&, std::string& line) {
  if (FOneByteSeparators) {
    if (!line.empty() && line.back() == FSettings.SepField.front()) line.pop_back();
    return;
  }
  RemoveTrailingSeparator(line, FSettings.SepField);
}

void CsvWriter::Footer(ExportRunState& run, const std::string& footer) {
  if (footer.empty()) return;
  std::string line;
  AppendCell(line, footer);
  RemoveTrailingSeparator(line, FSettings.SepField);
  AppendSeparators(line, run.OutputFieldCount());
  run.Sink->OutputLn(line);
}

}  // namespace lw
