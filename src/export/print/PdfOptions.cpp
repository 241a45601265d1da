#include "export/print/PdfOptions.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "export/ExportRun.h"
#include "export/print/LmPrintToolPlain.h"
#include "foundation/Base64.h"
#include "foundation/Messages.h"
#include "foundation/TextEncoding.h"

namespace lw {

namespace {

constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kTagSize = 16;
constexpr int kIterations = 20000;

/// Key (32 bytes) and nonce (12 bytes) from the secret and the salt.
bool DeriveKey(std::string_view secret, const unsigned char* salt, unsigned char out[44]) {
  return PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt,
                           static_cast<int>(kSaltSize), kIterations, EVP_sha256(), 44, out) == 1;
}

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
  for (TExportFont* f : {&FontTextFile, &FontHeader, &FontFooter}) *f = PrintFont(10);
}

std::string EncipherPassword(std::string_view password, std::string_view key) {
  if (password.empty() || key.empty()) return {};
  const std::string plain = Utf8ToUtf16LE(password);
  std::string out(kSaltSize + plain.size() + kTagSize, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  unsigned char derived[44];
  if (RAND_bytes(bytes, static_cast<int>(kSaltSize)) != 1 || !DeriveKey(key, bytes, derived)) return {};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, derived, derived + 32) == 1 &&
            EVP_EncryptUpdate(ctx, bytes + kSaltSize, &len,
                              reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx, bytes + kSaltSize + len, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                                bytes + kSaltSize + plain.size()) == 1;
  EVP_CIPHER_CTX_free(ctx);
  OPENSSL_cleanse(derived, sizeof derived);
  return ok ? Base64Encode(out) : std::string();
}

std::optional<std::string> DecipherPassword(std::string_view stored, std::string_view key) {
  if (stored.empty()) return std::string();
  if (key.empty()) return std::nullopt;
  const std::optional<std::vector<std::uint8_t>> data = Base64Decode(stored);
  if (!data || data->size() < kSaltSize + kTagSize) return std::nullopt;
  const std::size_t cipherSize = data->size() - kSaltSize - kTagSize;
  unsigned char derived[44];
  if (!DeriveKey(key, data->data(), derived)) return std::nullopt;
  std::string plain(cipherSize, '\0');
  std::vector<std::uint8_t> tag(data->end() - kTagSize, data->end());
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, derived, derived + 32) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                              data->data() + kSaltSize, static_cast<int>(cipherSize)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
  EVP_CIPHER_CTX_free(ctx);
  OPENSSL_cleanse(derived, sizeof derived);
  if (!ok || plain.size() % 2 != 0) return std::nullopt;
  return Utf16LEToUtf8(plain);
}

std::string PasswordKeyFromSettings(TCustomIniFile& ini, bool create) {
  std::string key = ini.ReadString("Settings", "PdfPasswordKey", "");
  if (key.size() == 64 && key.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) return key;
  if (!create) return {};
  unsigned char random[32];
  if (RAND_bytes(random, sizeof random) != 1) return {};
  key = ToHex(random, sizeof random);
  ini.WriteString("Settings", "PdfPasswordKey", key);
  return key;
}

// ------------------------------------------------------------------------------ options

std::string PdfPasswordForm::Read(TCustomIniFile& ini, std::string_view section,
                                  std::string_view key, const std::string&) const {
  const std::string stored = ini.ReadString(section, key, "");
  if (stored.empty()) return {};
  if (std::optional<std::string> plain = DecipherPassword(stored, Key)) return *plain;
  if (Unreadable) *Unreadable = true;
  if (Messages) Messages->Warning(FormatMessage(pdf_text::kPasswordUnreadable, {What}));
  return {};
}

void PdfPasswordForm::Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
                            const std::string& value) const {
  ini.WriteString(section, key, EncipherPassword(value, Key));
}

std::string PdfMarginForm::Read(TCustomIniFile& ini, std::string_view section,
                                std::string_view key, const std::string& def) const {
  // Margins that are no number are taken as 0 (and written back so).
  const std::string text = ini.ReadString(section, key, def);
  int value = 0;
  if (std::sscanf(text.c_str(), "%d", &value) != 1) value = 0;
  return std::to_string(value);
}

void TPdfOptions::LoadFromIni(TCustomIniFile& ini, const std::string& s) {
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
  ActivePage = static_cast<int>(ini.ReadInteger(section, "ActivePage", 0));
  if (ActivePage < 0 || ActivePage > 5) ActivePage = 0;
  LoadFromIni(ini, section);
  Profiles.clear();
  for (const std::string& name : ini.ReadSections())
    if (name.size() > section.size() && name.compare(0, section.size(), section) == 0)
      Profiles.push_back({ini.ReadString(name, "ProfileName", pdf_text::kUnnamed), name});
  const std::string last = ini.ReadString(section, "LastProfile", "");
  Selected = -1;
  for (std::size_t i = 0; i < Profiles.size() && !last.empty(); ++i)
    if (Profiles[i].Name == last) Selected = static_cast<int>(i);
  Modified = false;
  FLoadedUnchanged = false;
}

void TPdfOptions::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  ini.WriteInteger(section, "ActivePage", ActivePage);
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
  p.Name = *name;
  WriteOptions(ini, p.Section, p.Name);
  return true;
}

bool TPdfOptions::DeleteProfile(TCustomIniFile& ini, IMessages& messages) {
  if (Selected < 0 || Selected >= static_cast<int>(Profiles.size())) return false;
  const Profile p = Profiles[static_cast<std::size_t>(Selected)];
  if (!messages.Ask(FormatMessage(pdf_text::kDeleteEntry, {p.Name}), mbNo)) return false;
  ini.EraseSection(p.Section);
  Profiles.erase(Profiles.begin() + Selected);
  Selected = -1;
  return true;
}

}  // namespace lw
