/*
 * Stores PDF export options in an INI file and keeps the owner and user passwords sealed there. A
 * 32-byte random key is kept in the same file, and passwords are sealed with it as UTF-16LE and
 * then Base64. Named profiles are sections whose names extend a common prefix. TPdfOptions tracks
 * the selected profile and whether the current values still equal it. That record decides whether
 * the last profile's name is saved with the auto-saved options.
 */
#include "export/print/PdfOptions.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "export/ExportRun.h"
#include "export/print/LmPrintToolPlain.h"
#include "foundation/Base64.h"
#include "foundation/Messages.h"
#include "foundation/TextEncoding.h"
#include "platform/Crypto.h"

namespace lw {

namespace {

// Each byte becomes two lowercase digits, high nibble first, so 0xA7 becomes "a7".
std::string ToHex(const unsigned char* data, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

}  // namespace

TPdfOptionValues::TPdfOptionValues() {
  // All three fonts start as the same 10-point print font.
  for (TExportFont* f : {&FontTextFile, &FontHeader, &FontFooter}) *f = PrintFont(10);
}

std::string EncipherPassword(std::string_view password, std::string_view key) {
  // An empty password, a missing key, no crypto support or a failed seal all store an empty
  // string.
  if (password.empty() || key.empty()) return {};
  const std::unique_ptr<ICrypto> crypto = LoadCrypto();
  if (!crypto) return {};
  const std::string sealed = crypto->Seal(Utf8ToUtf16LE(password), key);
  return sealed.empty() ? std::string() : Base64Encode(sealed);
}

std::optional<std::string> DecipherPassword(std::string_view stored, std::string_view key) {
  // An empty stored value is a valid empty password, not a failure. Only a value that cannot be
  // read gives nullopt.
  if (stored.empty()) return std::string();
  if (key.empty()) return std::nullopt;
  const std::optional<std::vector<std::uint8_t>> data = Base64Decode(stored);
  if (!data) return std::nullopt;
  const std::unique_ptr<ICrypto> crypto = LoadCrypto();
  if (!crypto) return std::nullopt;
  const std::optional<std::string> plain = crypto->Open(
      std::string_view(reinterpret_cast<const char*>(data->data()), data->size()), key);
  // UTF-16LE text has an even byte count, so an odd-sized plaintext is rejected.
  if (!plain || plain->size() % 2 != 0) return std::nullopt;
  return Utf16LEToUtf8(*plain);
}

std::string PasswordKeyFromSettings(TCustomIniFile& ini, bool create) {
  std::string key = ini.ReadString("Settings", "PdfPasswordKey", "");
  // A stored key is reused only if it is exactly 64 hex digits of either case, which is 32 bytes.
  // Anything else counts as absent.
  if (key.size() == 64 && key.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) return key;
  if (!create) return {};
  unsigned char random[32];
  const std::unique_ptr<ICrypto> crypto = LoadCrypto();
  // With create false, or without random bytes, no key is returned and nothing is written.
  if (!crypto || !crypto->RandomBytes(random, sizeof random)) return {};
  key = ToHex(random, sizeof random);
  ini.WriteString("Settings", "PdfPasswordKey", key);
  return key;
}

// ------------------------------------------------------------------------------ options

std::string PdfPasswordForm::Read(TCustomIniFile& ini, std::string_view section,
                                  std::string_view key, const std::string&) const {
  const std::string stored = ini.ReadString(section, key, "");
  if (stored.empty()) return {};
  // An unreadable value marks the options and warns once per password, naming which one. It is
  // then read as empty.
  if (std::optional<std::string> plain = DecipherPassword(stored, Key)) return *plain;
  if (Unreadable) *Unreadable = true;
  if (Messages) Messages->Warning(FormatMessage(pdf_text::kPasswordUnreadable, {What}));
  return {};
}

void PdfPasswordForm::Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
                            const std::string& value) const {
  // The value is stored sealed; without a key or crypto support an empty string is written.
  ini.WriteString(section, key, EncipherPassword(value, Key));
}

std::string PdfMarginForm::Read(TCustomIniFile& ini, std::string_view section,
                                std::string_view key, const std::string& def) const {
  // Margins that are no number are taken as 0 (and written back so).
  const std::string text = ini.ReadString(section, key, def);
  int value = 0;
  // Only a leading integer is read: "12mm" gives 12, and "abc" gives 0.
  if (std::sscanf(text.c_str(), "%d", &value) != 1) value = 0;
  return std::to_string(value);
}

void TPdfOptions::LoadFromIni(TCustomIniFile& ini, const std::string& s) {
  // The flag is cleared first so that it reflects only this load; each password form can set it.
  PasswordUnreadable = false;
  IniKeyReader keys(ini, s);
  TPdfOptionValues::DeclareKeys(
      Values, keys,
      PdfPasswordForm{PasswordKey, Messages, &PasswordUnreadable, pdf_text::kOwnerPassword},
      PdfPasswordForm{PasswordKey, Messages, &PasswordUnreadable, pdf_text::kUserPassword});
}

void TPdfOptions::WriteOptions(TCustomIniFile& ini, const std::string& s, const std::string& name) const {
  ini.WriteString(s, "ProfileName", name);
  IniKeyWriter keys(ini, s);
  // Writing needs only the key, so both passwords use one form without messages or flag.
  const PdfPasswordForm password{PasswordKey};
  TPdfOptionValues::DeclareKeys(Values, keys, password, password);
}

std::string TPdfOptions::LoadedCaption() const {
  if (Selected >= 0 && Selected < static_cast<int>(Profiles.size()))
    return Profiles[static_cast<std::size_t>(Selected)].Name;
  return pdf_text::kAutoSaved;
}

void TPdfOptions::Init(TCustomIniFile& ini, const std::string& section) {
  FPrefix = section;
  // A page index outside 0..5 falls back to 0.
  ActivePage = static_cast<int>(ini.ReadInteger(section, "ActivePage", 0));
  if (ActivePage < 0 || ActivePage > 5) ActivePage = 0;
  LoadFromIni(ini, section);
  Profiles.clear();
  // A profile is any section whose name starts with the prefix and is longer than it. With prefix
  // "Pdf", "Pdf0" matches but "Pdf" itself does not.
  for (const std::string& name : ini.ReadSections())
    if (name.size() > section.size() && name.compare(0, section.size(), section) == 0)
      Profiles.push_back({ini.ReadString(name, "ProfileName", pdf_text::kUnnamed), name});
  const std::string last = ini.ReadString(section, "LastProfile", "");
  Selected = -1;
  // If several profiles share the name, the last match wins. An empty or unknown name selects
  // nothing.
  for (std::size_t i = 0; i < Profiles.size() && !last.empty(); ++i)
    if (Profiles[i].Name == last) Selected = static_cast<int>(i);
  Modified = false;
  FLoadedUnchanged = false;
}

void TPdfOptions::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  ini.WriteInteger(section, "ActivePage", ActivePage);
  // The profile's name is saved only if a profile is selected, was loaded or saved unchanged, and
  // has not been modified since. Otherwise an empty name is saved.
  const bool keep = Selected >= 0 && !Modified && FLoadedUnchanged;
  ini.WriteString(section, "LastProfile", keep ? Profiles[static_cast<std::size_t>(Selected)].Name : "");
  WriteOptions(ini, section, pdf_text::kAutoSaved);
}

void TPdfOptions::LoadProfile(TCustomIniFile& ini) {
  if (Selected < 0 || Selected >= static_cast<int>(Profiles.size())) return;
  LoadFromIni(ini, Profiles[static_cast<std::size_t>(Selected)].Section);
  Modified = false;
  FLoadedUnchanged = true;
}

bool TPdfOptions::SaveProfile(TCustomIniFile& ini, IMessages& messages) {
  if (Selected < 0 || Selected >= static_cast<int>(Profiles.size())) return false;
  const Profile& p = Profiles[static_cast<std::size_t>(Selected)];
  if (!messages.Ask(FormatMessage(pdf_text::kOverwriteProfile, {p.Name}), mbNo)) return false;
  // The section is erased first so that keys no longer written do not survive.
  ini.EraseSection(p.Section);
  WriteOptions(ini, p.Section, p.Name);
  Modified = false;
  FLoadedUnchanged = true;
  return true;
}

bool TPdfOptions::SaveProfileAs(TCustomIniFile& ini, IMessages& messages) {
  const std::optional<std::string> name = messages.InputBox(pdf_text::kSaveAsCaption, pdf_text::kSaveAsCaption, "");
  if (!name) return false;
  if (name->empty()) {
    messages.Error(pdf_text::kEmptyName);
    return false;
  }
  for (const Profile& p : Profiles)
    if (p.Name == *name) {
      messages.Error(FormatMessage(pdf_text::kDuplicateName, {*name}));
      return false;
    }
  // The first unused prefix number names the new section. With sections Pdf0 and Pdf2 in use, the
  // new one becomes Pdf1.
  std::set<std::string> used;
  for (const Profile& p : Profiles) used.insert(p.Section);
  int n = 0;
  while (used.count(FPrefix + std::to_string(n))) ++n;
  Profiles.push_back({*name, FPrefix + std::to_string(n)});
  Selected = static_cast<int>(Profiles.size()) - 1;
  WriteOptions(ini, Profiles.back().Section, *name);
  Modified = false;
  FLoadedUnchanged = true;
  return true;
}

bool TPdfOptions::RenameProfile(TCustomIniFile& ini, IMessages& messages) {
  if (Selected < 0 || Selected >= static_cast<int>(Profiles.size())) return false;
  Profile& p = Profiles[static_cast<std::size_t>(Selected)];
  const std::optional<std::string> name = messages.InputBox(pdf_text::kRenameCaption, pdf_text::kRenameCaption, p.Name);
  if (!name) return false;
  if (name->empty()) {
    messages.Error(pdf_text::kEmptyRename);
    return false;
  }
  // Unlike Save As, this does not check for duplicate names. The section stays the same; only its
  // ProfileName is rewritten.
  p.Name = *name;
  WriteOptions(ini, p.Section, p.Name);
  return true;
}

bool TPdfOptions::DeleteProfile(TCustomIniFile& ini, IMessages& messages) {
  if (Selected < 0 || Selected >= static_cast<int>(Profiles.size())) return false;
  // The profile is copied because the erase below would leave a reference dangling.
  const Profile p = Profiles[static_cast<std::size_t>(Selected)];
  if (!messages.Ask(FormatMessage(pdf_text::kDeleteEntry, {p.Name}), mbNo)) return false;
  ini.EraseSection(p.Section);
  Profiles.erase(Profiles.begin() + Selected);
  Selected = -1;
  return true;
}

}  // namespace lw
