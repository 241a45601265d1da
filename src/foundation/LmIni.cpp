/*
 * Implements the settings store by forwarding every INI call to a back end that Ensure builds once
 * from the format: in-memory INI text (UTF-16 LE or ANSI), a registry variant of it kept in its
 * own folder, or an XML document held by pugixml. After building it, LoadWithRetry offers
 * Retry/Cancel on a read failure until a reload succeeds or the user cancels, which empties the
 * store. Writes, erases and deletes set Changed; UpdateFile saves with its own retry loop and
 * clears Changed on success, and the destructor calls it when SaveAtFree is set or the format is
 * registry. Text import and export throw EIniFileError when the back end reports no text.
 */
#include "foundation/LmIni.h"

#include <sys/stat.h>

#include <cerrno>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>

#include "foundation/AtomicFile.h"
#include "foundation/LmMemIniFile.h"
#include "foundation/SettingsPaths.h"
#include "foundation/NaturalCompare.h"
#include "foundation/TextEncoding.h"

namespace lw {
namespace {

const std::string kCrLf = "\r\n";

// The box warns that closing or cancelling resets the settings to defaults, which LoadWithRetry
// does by clearing the back end on Cancel.
std::string ReadErrorText(const std::string& fileName, const std::string& message) {
  return "Fehler beim Lesen der Einstellungs-Datei \"" + fileName + "\"." + kCrLf + kCrLf +
         "ACHTUNG: Wenn Sie diese Meldung schließen oder Abbrechen wählen, werden Ihre "
         "Programm-Einstellungen auf den *Auslieferungszustand* zurückgesetzt." +
         kCrLf + kCrLf + message;
}

// Used by UpdateFile's retry loop; Cancel leaves the content and Changed as they are.
std::string WriteErrorText(const std::string& fileName, const std::string& message) {
  return "Fehler beim Speichern der Einstellungs-Datei \"" + fileName + "\"." + kCrLf + kCrLf +
         "ACHTUNG: Wenn Sie diese Meldung schließen oder \"Abbrechen\" wählen, werden Ihre "
         "Programm-Einstellungen nicht gespeichert." +
         kCrLf + kCrLf + message;
}

// Shown only when the back end's Save throws rather than returning a failed result.
std::string SaveErrorText(const std::string& message) {
  return "Fehler beim Speichern der Konfigurationdatei:" + kCrLf + message;
}

bool FolderOfFileExists(const std::string& fileName) {
  // Only '/' separates folders. Examples: "cfg/a.ini" checks "cfg", "/a.ini" checks "/", and
  // "a.ini" checks the current folder ".".
  const auto slash = fileName.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : fileName.substr(0, slash));
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Text in one of the program's encodings, recognised by its byte-order mark (UTF-8 without).
std::string DecodeStreamText(std::string_view bytes) {
  if (const auto mark = DetectByteOrderMark(bytes))
    return DecodeText(bytes.substr(mark->length), mark->encoding);
  return std::string(bytes);
}

// ------------------------------------------------------------------ XML storage

// Element name of a key: integers get the prefix "N"; characters an XML name cannot hold
// become "_xHHHH_"; the name "section" is reserved for sections and is written escaped.
std::string KeyElementName(std::string_view key) {
  // An empty key becomes "_" so that it still forms a valid element name.
  if (key.empty()) return "_";
  std::string_view digits = key;
  if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
  // A sign alone is no number: for "+" the digits are empty, so it falls through and is escaped as
  // "_x002B_".
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos)
    return "N" + std::string(key);
  if (key == "section") return "_x0073_ection";
  std::string out;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    // Bytes of 0x80 and above are kept as they are, so UTF-8 multibyte sequences pass through
    // unescaped.
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
    const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
    // Digits, '-' and '.' may not start an XML name, so they are kept only after the first byte;
    // "1a" becomes "_x0031_a".
    if (letter || (i > 0 && other)) {
      out += static_cast<char>(c);
    } else {
      // "_x%04X_" of one byte is 7 characters plus the terminator, which fits in 12.
      char buf[12];
      std::snprintf(buf, sizeof buf, "_x%04X_", c);
      out += buf;
    }
  }
  return out;
}

// Sections are nested "section" elements carrying a "name" attribute, and each key is a child
// element whose text is the value. The constructor loads the file at once, and LoadResult reports
// that load.
class TLmXmlIniFile : public TCustomIniFile {
 public:
  explicit TLmXmlIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) { Reload(); }

  FileResult LoadResult() const { return FLoadResult; }

  FileResult Reload() {
    FLoadResult = FileResult::Success();
    Clear();
    if (FFileName.empty()) return FLoadResult;
    std::string bytes;
    FileResult r = ReadWholeFile(FFileName, bytes);
    if (!r) {
      // A missing file is no error: the store starts empty and LoadResult reports success.
      if (r.Errno != ENOENT) FLoadResult = r;
      return FLoadResult;
    }
    // A parse failure becomes EINVAL with pugixml's description and offset, and the store is reset
    // to an empty document.
    if (!Parse(bytes)) {
      FLoadResult.Errno = EINVAL;
      FLoadResult.Message = "XML \"" + FFileName + "\": " + FParseError;
      Clear();
    }
    return FLoadResult;
  }

  /// Replaces the document; false (and an empty document) when the text is no INI document.
  bool Parse(std::string_view text) {
    FDoc.reset();
    const pugi::xml_parse_result result =
        FDoc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration);
    if (!result) {
      FParseError = std::string(result.description()) + " (offset " +
                    std::to_string(result.offset) + ")";
      Clear();
      return false;
    }
    const pugi::xml_node root = FDoc.document_element();
    if (root && std::string_view(root.name()) != "ini") {
      FParseError = "root element is not \"ini\"";
      Clear();
      return false;
    }
    // A successful parse without a root element gets an empty "ini" root, so FindSection always
    // has a parent to search or append to.
    if (!root) FDoc.append_child("ini");
    return true;
  }

  void Clear() {
    // Resets to the shape an empty store is saved in: the declaration plus an empty "ini" root.
    FDoc.reset();
    pugi::xml_node decl = FDoc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    FDoc.append_child("ini");
  }

  std::string GetText() const {
    std::ostringstream out;
    // Two-space indentation and UTF-8 output; the declaration set up by Clear is kept in the
    // output.
    FDoc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
  }

  FileResult Save() { return AtomicFile::WriteWholeFile(FFileName, GetText()); }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) override {
    // FindKey returns null for a null section, so a missing section or key both yield the default.
    const pugi::xml_node k = FindKey(FindSection(section), key);
    return k ? std::string(k.text().get()) : std::string(def);
  }

  void WriteString(std::string_view section, std::string_view key,
                   std::string_view value) override {
    // Creates every missing level of the section path; an existing key element has its text
    // replaced, otherwise one is appended under the escaped name.
    pugi::xml_node s = FindSection(section, true);
    pugi::xml_node k = FindKey(s, key);
    if (!k) k = s.append_child(KeyElementName(key).c_str());
    k.text().set(std::string(value).c_str());
  }

  std::vector<std::string> ReadSection(std::string_view section) override {
    std::vector<std::string> names;
    // The names are element names as KeyElementName made them, so key "5" is listed as "N5".
    for (const pugi::xml_node k : Keys(FindSection(section))) names.emplace_back(k.name());
    return names;
  }

  std::vector<std::string> ReadSectionValues(std::string_view section) override {
    std::vector<std::string> lines;
    for (const pugi::xml_node k : Keys(FindSection(section)))
      lines.push_back(std::string(k.name()) + "=" + k.text().get());
    return lines;
  }

  std::vector<std::string> ReadSections() override {
    std::vector<std::string> names;
    CollectSections(Root(), "", names);
    return names;
  }

  void EraseSection(std::string_view section) override {
    pugi::xml_node s = FindSection(section);
    if (!s) return;
    // Removes only key elements; the element itself goes only when it holds no nested section, so
    // erasing "A" keeps "A\B" reachable.
    for (const pugi::xml_node k : Keys(s)) s.remove_child(k);
    if (!s.child("section")) s.parent().remove_child(s);
  }

  void DeleteKey(std::string_view section, std::string_view key) override {
    pugi::xml_node s = FindSection(section);
    // A null section yields a null key, so deleting from a missing section does nothing.
    if (const pugi::xml_node k = FindKey(s, key)) s.remove_child(k);
  }

  void UpdateFile() override {
    // Unlike TLmIni::UpdateFile, a failed save here throws instead of offering a retry.
    if (FileResult r = Save(); !r) throw EIniFileError(r.Message);
  }

  bool SectionExists(std::string_view section) override {
    // True only when the section holds at least one key; a section holding only subsections counts
    // as missing.
    return !Keys(FindSection(section)).empty();
  }

  bool ValueExists(std::string_view section, std::string_view key) override {
    return static_cast<bool>(FindKey(FindSection(section), key));
  }

 private:
  pugi::xml_node Root() { return FDoc.child("ini"); }

  static bool IsSection(const pugi::xml_node n) {
    return n.type() == pugi::node_element && std::string_view(n.name()) == "section";
  }

  static std::vector<pugi::xml_node> Keys(const pugi::xml_node section) {
    std::vector<pugi::xml_node> keys;
    if (!section) return keys;
    for (pugi::xml_node n = section.first_child(); n; n = n.next_sibling())
      if (n.type() == pugi::node_element && !IsSection(n)) keys.push_back(n);
    return keys;
  }

  // The section of a path "A\B" (nested elements), created when asked for.
  pugi::xml_node FindSection(std::string_view path, bool create = false) {
    pugi::xml_node current = Root();
    std::size_t start = 0;
    for (;;) {
      const auto sep = path.find('\\', start);
      const std::string_view part =
          path.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
      pugi::xml_node found;
      for (pugi::xml_node n = current.first_child(); n; n = n.next_sibling())
        if (IsSection(n) && SameText(n.attribute("name").value(), part)) {
          found = n;
          break;
        }
      if (!found) {
        if (!create) return {};
        found = current.append_child("section");
        found.append_attribute("name") = std::string(part).c_str();
      }
      current = found;
      if (sep == std::string_view::npos) return current;
      start = sep + 1;
    }
  }

  static pugi::xml_node FindKey(const pugi::xml_node section, std::string_view key) {
    if (!section) return {};
    // Lookups use the same name mapping as writes, so a key written as "5" is found again as "N5".
    const std::string element = KeyElementName(key);
    for (pugi::xml_node n = section.first_child(); n; n = n.next_sibling())
      if (n.type() == pugi::node_element && !IsSection(n) &&
          SameText(n.name(), element))
        return n;
    return {};
  }

  // Sections that hold keys or no further sections, by their path of names.
  static void CollectSections(const pugi::xml_node parent, const std::string& prefix,
                              std::vector<std::string>& out) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
      if (!IsSection(n)) continue;
      const std::string path = prefix + n.attribute("name").value();
      if (!Keys(n).empty() || !n.child("section")) out.push_back(path);
      // The recursion is depth-first with paths joined by a backslash, so a parent with keys is
      // listed before its children, for example "A" and then "A\B".
      CollectSections(n, path + "\\", out);
    }
  }

  // The whole store lives in this document; file access happens only in Reload and Save.
  pugi::xml_document FDoc;
  FileResult FLoadResult;
  std::string FParseError;
};

}  // namespace

// ------------------------------------------------------------------ back ends

class TLmIni::Backend {
 public:
  virtual ~Backend() = default;
  // Ini serves all reads and writes; the other members handle loading, saving and whole-text
  // exchange for TLmIni.
  virtual TCustomIniFile& Ini() = 0;
  virtual FileResult LoadResult() const = 0;
  virtual FileResult Reload() = 0;
  virtual void Clear() = 0;
  /// False when the file's folder is gone: then nothing is written.
  virtual bool CanSave() = 0;
  virtual FileResult Save() = 0;
  // The registry back end overrides this with false, which makes TLmIni's text and stream methods
  // throw.
  virtual bool HasText() const { return true; }
  virtual std::string GetText() = 0;
  virtual void SetText(std::string_view text) = 0;
  virtual void SetLines(const std::vector<std::string>& lines) = 0;
};

namespace {

class MemBackend : public TLmIni::Backend {
 public:
  MemBackend(const std::string& fileName, TextEncoding encoding) : FIni(fileName, encoding) {}
  TCustomIniFile& Ini() override { return FIni; }
  FileResult LoadResult() const override { return FIni.LoadResult(); }
  FileResult Reload() override { return FIni.Reload(); }
  void Clear() override { FIni.Clear(); }
  bool CanSave() override { return FolderOfFileExists(FIni.FileName()); }
  FileResult Save() override { return FIni.Save(); }
  std::string GetText() override { return FIni.GetText(); }
  void SetText(std::string_view text) override { FIni.SetText(text); }
  void SetLines(const std::vector<std::string>& lines) override { FIni.SetStrings(lines); }

 protected:
  TLmMemIniFile FIni;
};

class RegistryBackend : public MemBackend {
 public:
  // The key path is mapped to a file by RegistryKeyPath and stored as UTF-16 LE INI text.
  explicit RegistryBackend(const std::string& keyPath)
      : MemBackend(RegistryKeyPath(keyPath), TextEncoding::Utf16LE) {}
  // The registry folder belongs to the program: it is made when missing.
  bool CanSave() override { return true; }
  FileResult Save() override {
    // The registry folder is created before each save, so a save works even when no registry file
    // has been written yet.
    if (FileResult r = MakeFolders(RegistryFolder()); !r) return r;
    return FIni.Save();
  }
  bool HasText() const override { return false; }
};

class XmlBackend : public TLmIni::Backend {
 public:
  explicit XmlBackend(const std::string& fileName) : FIni(fileName) {}
  TCustomIniFile& Ini() override { return FIni; }
  FileResult LoadResult() const override { return FIni.LoadResult(); }
  FileResult Reload() override { return FIni.Reload(); }
  void Clear() override { FIni.Clear(); }
  bool CanSave() override { return FolderOfFileExists(FIni.FileName()); }
  FileResult Save() override { return FIni.Save(); }
  std::string GetText() override { return FIni.GetText(); }
  void SetText(std::string_view text) override { FIni.Parse(text); }
  void SetLines(const std::vector<std::string>& lines) override {
    std::string text;
    // The lines are joined with "\n" so the parser sees one document.
    for (const auto& line : lines) text += line + "\n";
    FIni.Parse(text);
  }

 private:
  TLmXmlIniFile FIni;
};

}  // namespace

// ------------------------------------------------------------------ TLmIni

const char* IniFormatName(TLmIniFormat format) {
  switch (format) {
    case sifUnicode: return "sifUnicode";
    case sifXML: return "sifXML";
    case sifANSI: return "sifANSI";
    case sifRegistry: return "sifRegistry";
  }
  // Reached only for a value outside the enumerators; the error text then names no format.
  return "";
}

// The back end is not built here: the first call that reaches Ensure builds it and loads the file.
TLmIni::TLmIni(std::string fileName, IMessages* messages)
    : TCustomIniFile(std::move(fileName)), FIniFormat(sifUnicode), FMessages(messages) {}

TLmIni::TLmIni(std::string fileName, TLmIniFormat format, IMessages* messages)
    : TCustomIniFile(std::move(fileName)), FIniFormat(format), FMessages(messages) {
  // Built and loaded at once, so read-error boxes appear during construction.
  Ensure();
}

TLmIni::~TLmIni() {
  try {
    // Registry stores persist even when SaveAtFree is cleared; UpdateFile itself shows any failure
    // box.
    const bool persist = SaveAtFree || FIniFormat == sifRegistry;
    if (persist && !FFileName.empty() && Changed) UpdateFile();
  } catch (...) {
    // A destructor must not throw; the failure boxes have been shown by UpdateFile.
  }
}

TLmIni::Backend& TLmIni::Ensure() {
  if (!FBackend) {
    switch (FIniFormat) {
      case sifXML: FBackend = std::make_unique<XmlBackend>(FFileName); break;
      case sifANSI: FBackend = std::make_unique<MemBackend>(FFileName, TextEncoding::Ansi); break;
      case sifRegistry: FBackend = std::make_unique<RegistryBackend>(FFileName); break;
      case sifUnicode:
      // The default branch also covers values outside the enumeration.
      default: FBackend = std::make_unique<MemBackend>(FFileName, TextEncoding::Utf16LE); break;
    }
    // Set before loading, so InitDone is true even when the load failed and the store was emptied.
    FInitDone = true;
    LoadWithRetry();
  }
  return *FBackend;
}

void TLmIni::LoadWithRetry() {
  FileResult r = FBackend->LoadResult();
  while (!r) {
    // Without FMessages no box is shown and retry is false, so the first failure empties the
    // store.
    const bool retry = FMessages && FMessages->Show(MsgKind::Error,
                                                    ReadErrorText(FFileName, r.Message),
                                                    mbRetry | mbCancel, mbCancel) == mbRetry;
    if (!retry) {
      FBackend->Clear();  // all settings take their defaults
      return;
    }
    r = FBackend->Reload();
  }
}

void TLmIni::Unavailable(const char* operation) const {
  // Example: GetText on a registry store throws "TLmIni.SaveToStream is not available for
  // sifRegistry".
  throw EIniFileError(std::string("TLmIni.") + operation + " is not available for " +
                      IniFormatName(FIniFormat));
}

std::string TLmIni::ReadString(std::string_view section, std::string_view key,
                               std::string_view def) {
  return Ensure().Ini().ReadString(section, key, def);
}

void TLmIni::WriteString(std::string_view section, std::string_view key,
                         std::string_view value) {
  Ensure().Ini().WriteString(section, key, value);
  Changed = true;
}

std::vector<std::string> TLmIni::ReadSection(std::string_view section) {
  return Ensure().Ini().ReadSection(section);
}

std::vector<std::string> TLmIni::ReadSections() { return Ensure().Ini().ReadSections(); }

std::vector<std::string> TLmIni::ReadSectionValues(std::string_view section) {
  return Ensure().Ini().ReadSectionValues(section);
}

void TLmIni::EraseSection(std::string_view section) {
  TCustomIniFile& ini = Ensure().Ini();
  // Returning early leaves Changed untouched when nothing is erased.
  if (!ini.SectionExists(section)) return;
  ini.EraseSection(section);
  Changed = true;
}

void TLmIni::DeleteKey(std::string_view section, std::string_view key) {
  Ensure().Ini().DeleteKey(section, key);
  // Changed is set even when the key was not present.
  Changed = true;
}

bool TLmIni::SectionExists(std::string_view section) {
  return Ensure().Ini().SectionExists(section);
}

bool TLmIni::ValueExists(std::string_view section, std::string_view key) {
  return Ensure().Ini().ValueExists(section, key);
}

void TLmIni::UpdateFile() {
  if (FFileName.empty()) return;
  Backend& backend = Ensure();
  // This check comes before the loop, so no box and no retry is offered for a vanished folder, and
  // Changed stays set.
  if (!backend.CanSave()) return;  // the folder is gone: the changes are lost silently
  for (;;) {
    FileResult r;
    try {
      // A thrown exception ends with a single OK box and no retry; Changed stays set.
      r = backend.Save();
    } catch (const std::exception& e) {
      if (FMessages) FMessages->Show(MsgKind::Error, SaveErrorText(e.what()), mbOK, mbOK);
      return;
    }
    if (r) {
      Changed = false;
      return;
    }
    const bool retry = FMessages && FMessages->Show(MsgKind::Error,
                                                    WriteErrorText(FFileName, r.Message),
                                                    mbRetry | mbCancel, mbCancel) == mbRetry;
    // On Cancel, or without FMessages, the loop ends with Changed still set, so the destructor
    // tries again when it persists.
    if (!retry) return;
  }
}

void TLmIni::SaveToStream(std::ostream& stream) {
  // Goes through GetText, so a registry store throws before anything is written to the stream.
  const std::string text = GetText();
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void TLmIni::LoadFromStream(std::istream& stream) {
  if (!Ensure().HasText()) Unavailable("LoadFromStream");
  const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  // INI back ends receive text decoded according to its byte-order mark.
  if (FIniFormat == sifXML)
    FBackend->SetText(bytes);  // the XML parser reads the declared encoding itself
  else
    FBackend->SetText(DecodeStreamText(bytes));
  Changed = true;
}

void TLmIni::SetStrings(const std::vector<std::string>& lines) {
  if (!Ensure().HasText()) Unavailable("SetStrings");
  FBackend->SetLines(lines);
  Changed = true;
}

void TLmIni::SetStrings(std::string_view text) {
  if (!Ensure().HasText()) Unavailable("SetStrings");
  FBackend->SetText(text);
  Changed = true;
}

std::string TLmIni::GetText() {
  // Reports "SaveToStream" because SaveToStream reaches the back end only through this method.
  if (!Ensure().HasText()) Unavailable("SaveToStream");
  return FBackend->GetText();
}

}  // namespace lw
