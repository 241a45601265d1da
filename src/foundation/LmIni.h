#pragma once
// TLmIni: the one INI class through which every settings file and template store is read and
// written. It implements TCustomIniFile on one of four back ends chosen at creation:
//   sifUnicode  - in-memory INI text, UTF-16 LE with byte-order mark and CR LF (the default)
//   sifXML      - an XML document (root "ini", nested "section" elements, one element per key)
//   sifANSI     - in-memory INI text in Windows-1252 without mark
//   sifRegistry - a registry-style key store; the file name is the key path (for example
//                 "Software\Veltrum\Listwright\Window"), kept as one INI file in the
//                 settings folder's "Registry" subfolder. Its writes persist when the object
//                 goes, whatever SaveAtFree says, as registry writes would.
// Typed values are converted to text by TCustomIniFile, so every back end stores text.
// Read and write failures are reported through the IMessages given at creation (none: no box;
// a failed read leaves the INI empty, a failed write keeps the content and Changed).

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/Messages.h"

namespace lw {

enum TLmIniFormat { sifUnicode, sifXML, sifANSI, sifRegistry };

/// The identifier of a format ("sifUnicode", ...).
const char* IniFormatName(TLmIniFormat format);

class TLmIni : public TCustomIniFile {
 public:
  /// Back end sifUnicode, created on first use.
  explicit TLmIni(std::string fileName, IMessages* messages = nullptr);
  /// The given back end, created at once.
  TLmIni(std::string fileName, TLmIniFormat format, IMessages* messages = nullptr);
  /// Saves (UpdateFile) when SaveAtFree is set, the file name is not empty and Changed is set.
  ~TLmIni() override;

  TLmIniFormat IniFormat() const { return FIniFormat; }
  /// The back end has been created.
  bool InitDone() const { return FInitDone; }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) override;
  void WriteString(std::string_view section, std::string_view key,
                   std::string_view value) override;
  std::vector<std::string> ReadSection(std::string_view section) override;
  std::vector<std::string> ReadSections() override;
  std::vector<std::string> ReadSectionValues(std::string_view section) override;
  /// Erases the section only when it exists (holds a key); an empty section stays.
  void EraseSection(std::string_view section) override;
  void DeleteKey(std::string_view section, std::string_view key) override;
  /// Saves when the file name is not empty and its folder exists (otherwise nothing is
  /// written and nothing shown). Clears Changed after a successful save.
  void UpdateFile() override;
  bool SectionExists(std::string_view section) override;
  bool ValueExists(std::string_view section, std::string_view key) override;

  /// The whole content: INI text (UTF-8, CR LF) or the XML document (UTF-8). Throws
  /// EIniFileError for the registry back end.
  void SaveToStream(std::ostream& stream);
  /// Replaces the content from a stream of the same form as SaveToStream writes. Throws
  /// EIniFileError for the registry back end.
  void LoadFromStream(std::istream& stream);
  /// Replaces the content by INI lines (INI back ends) or the XML document's lines.
  void SetStrings(const std::vector<std::string>& lines);
  void SetStrings(std::string_view text);
  /// The content as text, as SaveToStream writes it.
  std::string GetText();

  /// Save when the object goes (default true).
  bool SaveAtFree = true;
  /// Set by every write, erase and delete; cleared after a successful save.
  bool Changed = false;

  /// The back end; opaque to callers.
  class Backend;

 private:
  Backend& Ensure();
  void LoadWithRetry();
  [[noreturn]] void Unavailable(const char* operation) const;

  std::unique_ptr<Backend> FBackend;
  TLmIniFormat FIniFormat = sifUnicode;
  bool FInitDone = false;
  IMessages* FMessages = nullptr;
};

}  // namespace lw
