#pragma once
// TLmMemIniFile: an INI file held completely in memory. It is read when created and written
// completely by UpdateFile, in one fixed text encoding. Sections and keys keep their file
// order; names compare with letter case ignored and are found through hash tables, so large
// files (listing tables of thousands of keys) stay fast. A repeated section name adds a second
// section; lookups find the first.

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/AtomicFile.h"
#include "foundation/IniFile.h"
#include "foundation/TextEncoding.h"

namespace lw {

class TLmMemIniFile : public TCustomIniFile {
 public:
  /// Loads the file at once; the encoding for saving is the one of the file's byte-order mark
  /// (UTF-8, UTF-16 LE or BE), or Windows-1252 when it has none.
  explicit TLmMemIniFile(std::string fileName);
  /// Loads the file at once, expecting `encoding`: only that encoding's mark is recognised;
  /// bytes without it are read as Windows-1252. Saving always uses `encoding`.
  TLmMemIniFile(std::string fileName, TextEncoding encoding);
  ~TLmMemIniFile() override;

  /// Result of the last load: a missing file or an empty name is no error (the INI is empty).
  const FileResult& LoadResult() const { return FLoadResult; }
  /// Reads the file again, replacing the content (empty after a failure).
  FileResult Reload();

  TextEncoding Encoding() const { return FEncoding; }
  void SetEncoding(TextEncoding encoding) { FEncoding = encoding; }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) override;
  /// Creates the section at the end when missing; replaces the first line of that key in
  /// place or appends a line. Line breaks in names and values become blanks, so no value can
  /// change the structure of the file.
  void WriteString(std::string_view section, std::string_view key,
                   std::string_view value) override;
  std::vector<std::string> ReadSection(std::string_view section) override;
  std::vector<std::string> ReadSections() override;
  std::vector<std::string> ReadSectionValues(std::string_view section) override;
  /// Removes the first section of that name with all its lines.
  void EraseSection(std::string_view section) override;
  /// Removes the first line of that key name.
  void DeleteKey(std::string_view section, std::string_view key) override;
  /// Saves; throws EIniFileError with the system's message when writing fails.
  void UpdateFile() override;
  /// True only when the section holds at least one line.
  bool SectionExists(std::string_view section) override;
  bool ValueExists(std::string_view section, std::string_view key) override;

  /// Saves GetStrings to FileName in the object's encoding (UTF-16 and UTF-8 with their
  /// mark, Windows-1252 without), lines ending with CR LF, through a temporary file.
  FileResult Save();
  /// Removes all sections.
  void Clear();
  /// The content as INI text lines: "[name]", "key=value" lines, an empty line per section.
  std::vector<std::string> GetStrings() const;
  /// GetStrings joined with CR LF after every line.
  std::string GetText() const;
  /// Replaces the content by parsing lines.
  void SetStrings(const std::vector<std::string>& lines);
  /// Replaces the content by parsing text (lines end with CR LF, LF or CR).
  void SetText(std::string_view text);

 private:
  struct Line {
    std::string name;
    std::string value;
    bool hasValue = true;  // false: a line without "=" kept as a bare name
  };
  struct Section {
    std::string name;
    std::list<Line> lines;
    // folded key name -> its lines in file order
    std::unordered_map<std::string, std::vector<std::list<Line>::iterator>> index;
  };
  using SectionIt = std::list<Section>::iterator;

  void Load(bool detectAnyMark);
  Section* FindSection(std::string_view name);
  Line* FindLine(Section& section, std::string_view key);
  Section& AddSection(std::string name);
  void AddLine(Section& section, Line line);

  TextEncoding FEncoding = TextEncoding::Utf16LE;
  bool FDetectAnyMark = false;
  FileResult FLoadResult;
  std::list<Section> FSections;
  // folded section name -> its sections in file order
  std::unordered_map<std::string, std::vector<SectionIt>> FSectionIndex;
};

}  // namespace lw
