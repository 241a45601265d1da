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

TExportFont ReadFont(TCustomIniFile& ini, const std::string& section, const std::string& key,
                     bool boldItalicOnly) {
  TExportFont font = ReadPrintFont(ini, section, key);
  if (!ini.ValueExists(section, key + ".Size")) font.Size = 10;
  if (boldItalicOnly) font.Underline = font.StrikeOut = false;
  return font;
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
  for (TExportFont* f : {&FontTextFile, &FontHeader, &FontFooter}) {
    f->Size = 10;
    f->Color = clBlack;
  }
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

std::string TPdfOptions::ReadPassword(TCustomIniFile& ini, const std::string& section,
                                      const char* key, const char* what) {
  const std::string stored = ini.ReadString(section, key, "");
  if (stored.empty()) return {};
  if (std::optional<std::string> plain = DecipherPassword(stored, PasswordKey)) return *plain;
  PasswordUnreadable = true;
  if (Messages) Messages->Warning(FormatMessage(pdf_text::kPasswordUnreadable, {what}));
  return {};
}

void TPdfOptions::LoadFromIni(TCustomIniFile& ini, const std::string& s) {
  TPdfOptionValues& v = Values;
  PasswordUnreadable = false;
  v.Author = ini.ReadString(s, "Author", "");
  v.Title = ini.ReadString(s, "Title", "");
  v.Subject = ini.ReadString(s, "Subject", "");
  v.Keywords = ini.ReadString(s, "Keywords", "");
  v.UseCreationDate = ini.ReadBool(s, "UseCreationDate", false);
  v.HideToolbar = ini.ReadBool(s, "HideToobar", false);
  v.HideMenuBar = ini.ReadBool(s, "HideMenuBar", false);
  v.HideWindowUI = ini.ReadBool(s, "HideWindowUI", false);
  v.CenterWindow = ini.ReadBool(s, "CenterWindow", false);
  v.FitWindow = ini.ReadBool(s, "FitWindow", false);
  v.PageLayout = std::clamp(static_cast<int>(ini.ReadInteger(s, "PageLayout", 0)), 0, 3);
  v.PageMode = std::clamp(static_cast<int>(ini.ReadInteger(s, "PageMode", 0)), 0, 3);
  v.AutoLaunch = ini.ReadBool(s, "AutoLaunch", false);
  v.ProtectionEnabled = ini.ReadBool(s, "ProtectionEnabled", false);
  v.OwnerPassword = ReadPassword(ini, s, "OwnerPassword2", pdf_text::kOwnerPassword);
  v.UserPassword = ReadPassword(ini, s, "UserPassword2", pdf_text::kUserPassword);
  v.AllowPrint = ini.ReadBool(s, "AllowPrint", true);
  v.AllowCopy = ini.ReadBool(s, "AllowCopy", true);
  v.AllowModify = ini.ReadBool(s, "AllowModify", true);
  v.AllowModifyAnno = ini.ReadBool(s, "AllowModifyAnno", true);
  v.AllowExtractInfo = ini.ReadBool(s, "AllowExtractInfo", true);
  v.AllowAssemble = ini.ReadBool(s, "AllowAssemble", true);
  v.AllowFillAnnotation = ini.ReadBool(s, "AllowFillAnnotation", true);
  v.Compression = std::clamp(static_cast<int>(ini.ReadInteger(s, "Compression", 0)), 0, 1);
  v.JPEGQuality = std::clamp(static_cast<int>(ini.ReadInteger(s, "JPEGQuality", 100)), 0, 100);
  v.ImagesToJPEG = ini.ReadBool(s, "ImagesToJPEG", true);
  v.ResampleJPEG = ini.ReadBool(s, "ResampleJPEG", true);
  v.PageSize = static_cast<int>(ini.ReadInteger(s, "PageSize", 1));
  v.PageOrientation = static_cast<int>(ini.ReadInteger(s, "PageOrientation", 0));
  v.Cols = static_cast<int>(ini.ReadInteger(s, "Cols", 0));
  v.UsePageNo = ini.ReadBool(s, "UsePageNo", false);
  v.PageNoPos = static_cast<int>(ini.ReadInteger(s, "PageNoPos", 0));
  v.LineSpacing = ini.ReadString(s, "LineSpacing", "1");
  // Margins that are no number are taken as 0 (and written back so).
  auto margin = [&](const char* key) {
    const std::string text = ini.ReadString(s, key, "20");
    int value = 0;
    if (std::sscanf(text.c_str(), "%d", &value) != 1) value = 0;
    return std::to_string(value);
  };
  v.MarginLeft = margin("MarginLeft");
  v.MarginRight = margin("MarginRight");
  v.MarginTop = margin("MarginTop");
  v.MarginBottom = margin("MarginBottom");
  v.FontTextFile = ReadFont(ini, s, "FontTextFile", true);
  v.FontHeader = ReadFont(ini, s, "FontHeader", false);
  v.FontFooter = ReadFont(ini, s, "FontFooter", false);
  v.HeaderText = ini.ReadString(s, "HeaderText", "");
  v.FooterText = ini.ReadString(s, "FooterText", "");
  v.HeaderBorder = static_cast<int>(ini.ReadInteger(s, "HeaderBorder", 0));
  v.FooterBorder = static_cast<int>(ini.ReadInteger(s, "FooterBorder", 0));
  v.HeaderAlignment = static_cast<int>(ini.ReadInteger(s, "HeaderAlignment", 0));
  v.FooterAlignment = static_cast<int>(ini.ReadInteger(s, "FooterAlignment", 0));
}

void TPdfOptions::WriteOptions(TCustomIniFile& ini, const std::string& s, const std::string& name) const {
  const TPdfOptionValues& v = Values;
  ini.WriteString(s, "ProfileName", name);
  ini.WriteString(s, "Author", v.Author);
  ini.WriteString(s, "Title", v.Title);
  ini.WriteString(s, "Subject", v.Subject);
  ini.WriteString(s, "Keywords", v.Keywords);
  ini.WriteBool(s, "UseCreationDate", v.UseCreationDate);
  ini.WriteBool(s, "HideToobar", v.HideToolbar);
  ini.WriteBool(s, "HideMenuBar", v.HideMenuBar);
  ini.WriteBool(s, "HideWindowUI", v.HideWindowUI);
  ini.WriteBool(s, "CenterWindow", v.CenterWindow);
  ini.WriteBool(s, "FitWindow", v.FitWindow);
  ini.WriteInteger(s, "PageLayout", v.PageLayout);
  ini.WriteInteger(s, "PageMode", v.PageMode);
  ini.WriteBool(s, "AutoLaunch", v.AutoLaunch);
  ini.WriteBool(s, "ProtectionEnabled", v.ProtectionEnabled);
  ini.WriteString(s, "OwnerPassword2", EncipherPassword(v.OwnerPassword, PasswordKey));
  ini.WriteString(s, "UserPassword2", EncipherPassword(v.UserPassword, PasswordKey));
  ini.WriteBool(s, "AllowPrint", v.AllowPrint);
  ini.WriteBool(s, "AllowCopy", v.AllowCopy);
  ini.WriteBool(s, "AllowModify", v.AllowModify);
  ini.WriteBool(s, "AllowModifyAnno", v.AllowModifyAnno);
  ini.WriteBool(s, "AllowExtractInfo", v.AllowExtractInfo);
  ini.WriteBool(s, "AllowAssemble", v.AllowAssemble);
  ini.WriteBool(s, "AllowFillAnnotation", v.AllowFillAnnotation);
  ini.WriteInteger(s, "Compression", v.Compression);
  ini.WriteInteger(s, "JPEGQuality", v.JPEGQuality);
  ini.WriteBool(s, "ImagesToJPEG", v.ImagesToJPEG);
  ini.WriteBool(s, "ResampleJPEG", v.ResampleJPEG);
  ini.WriteInteger(s, "PageSize", v.PageSize);
  ini.WriteInteger(s, "PageOrientation", v.PageOrientation);
  ini.WriteInteger(s, "Cols", v.Cols);
  ini.WriteBool(s, "UsePageNo", v.UsePageNo);
  ini.WriteInteger(s, "PageNoPos", v.PageNoPos);
  ini.WriteString(s, "LineSpacing", v.LineSpacing);
  ini.WriteString(s, "MarginLeft", v.MarginLeft);
  ini.WriteString(s, "MarginRight", v.MarginRight);
  ini.WriteString(s, "MarginTop", v.MarginTop);
  ini.WriteString(s, "MarginBottom", v.MarginBottom);
  WritePrintFont(ini, s, "FontTextFile", v.FontTextFile);
  WritePrintFont(ini, s, "FontHeader", v.FontHeader);
  WritePrintFont(ini, s, "FontFooter", v.FontFooter);
  ini.WriteString(s, "HeaderText", v.HeaderText);
  ini.WriteString(s, "FooterText", v.FooterText);
  ini.WriteInteger(s, "HeaderBorder", v.HeaderBorder);
  ini.WriteInteger(s, "FooterBorder", v.FooterBorder);
  ini.WriteInteger(s, "HeaderAlignment", v.HeaderAlignment);
  ini.WriteInteger(s, "FooterAlignment", v.FooterAlignment);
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
