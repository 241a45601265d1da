#pragma once
// The PDF options of an export: document description, protection (passwords and the seven
// permissions), compression, JPEG quality and the viewer settings, with the settings of the
// page and header/footer pages that the export window hides but keeps. Stored in the export
// profile's section + ".PDF"; named sets ("Profil") live in sections prefix + N of the same
// settings file.
//
// Passwords are stored enciphered (AES-256-GCM under a key derived with PBKDF2 from a key the
// owner takes from the settings, and a random salt per value); a value that cannot be read
// leaves the password empty, says so, and marks the options so that no PDF is encrypted with
// the empty password by accident.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExportSettings.h"
#include "export/print/LmPrintToolPlain.h"
#include "foundation/IniFile.h"
#include "foundation/SettingsKeys.h"

namespace lw {

class IMessages;

namespace pdf_text {
inline constexpr const char* kAutoSaved = "(autom. gesp.)";
inline constexpr const char* kUnnamed = "(unbenannt)";
inline constexpr const char* kOverwriteProfile = "Möchten Sie das ausgewählte Profil \"%s\" überschreiben?";
inline constexpr const char* kSaveAsCaption = "Profil speichern unter";
inline constexpr const char* kRenameCaption = "Profil umbenennen";
inline constexpr const char* kEmptyName =
    "Profil konnte nicht gespeichert werden. Ein leerer Profilname ist nicht erlaubt.";
inline constexpr const char* kDuplicateName =
    "Profil konnte nicht gespeichert werden. Ein Profil mit dem Namen \"%s\" existiert bereits.";
inline constexpr const char* kEmptyRename =
    "Profil konnte nicht umbenannt werden. Ein leerer Profilname ist nicht erlaubt.";
inline constexpr const char* kDeleteEntry = "Eintrag \"%s\" löschen?";
inline constexpr const char* kPasswordUnreadable =
    "Das gespeicherte %s der PDF-Optionen kann nicht gelesen werden (ungültige Daten). Es bleibt "
    "leer; bitte geben Sie es neu ein.";
inline constexpr const char* kOwnerPassword = "Eigentümer-Passwort";
inline constexpr const char* kUserPassword = "Benutzerpasswort";
}  // namespace pdf_text

/// A stored password: enciphered with `Key` (EncipherPassword). Reading a value that does
/// not decipher gives the empty password, sets `*Unreadable` and warns through `Messages`
/// (naming `What`).
struct PdfPasswordForm {
  std::string Key;
  IMessages* Messages = nullptr;
  bool* Unreadable = nullptr;
  const char* What = "";

  std::string Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                   const std::string& def) const;
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             const std::string& value) const;
};

/// A margin of the hidden page as its text: the leading number ("12mm" is "12"), 0 when the
/// text begins with none.
struct PdfMarginForm : StringForm {
  std::string Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                   const std::string& def) const;
};

/// The option values, in the order they are stored.
struct TPdfOptionValues {
  std::string Author, Title, Subject, Keywords;
  bool UseCreationDate = false;
  bool HideToolbar = false;  // stored as "HideToobar"
  bool HideMenuBar = false;
  bool HideWindowUI = false;
  bool CenterWindow = false;
  bool FitWindow = false;
  /// 0 single page, 1 one column, 2 two columns odd left, 3 two columns odd right.
  int PageLayout = 0;
  /// 0 none, 1 outlines, 2 thumbnails, 3 full screen.
  int PageMode = 0;
  bool AutoLaunch = false;
  bool ProtectionEnabled = false;
  std::string OwnerPassword;
  std::string UserPassword;
  bool AllowPrint = true;
  bool AllowCopy = true;
  bool AllowModify = true;
  bool AllowModifyAnno = true;
  bool AllowExtractInfo = true;
  bool AllowAssemble = true;
  bool AllowFillAnnotation = true;
  /// 0 "Nein", 1 "Ja" (Flate).
  int Compression = 0;
  int JPEGQuality = 100;
  bool ImagesToJPEG = true;
  bool ResampleJPEG = true;
  // The hidden pages, stored only.
  int PageSize = 1;  // index of "A4"
  int PageOrientation = 0;
  int Cols = 0;
  bool UsePageNo = false;
  int PageNoPos = 0;
  std::string LineSpacing = "1";
  std::string MarginLeft = "20", MarginRight = "20", MarginTop = "20", MarginBottom = "20";
  TExportFont FontTextFile;
  TExportFont FontHeader;
  TExportFont FontFooter;
  std::string HeaderText, FooterText;
  int HeaderBorder = 0, FooterBorder = 0, HeaderAlignment = 0, FooterAlignment = 0;

  TPdfOptionValues();
  /// The keys in the order of the file with the defaults a missing key gives; the passwords
  /// go through their forms.
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys, const PdfPasswordForm& owner,
                          const PdfPasswordForm& user);
  /// The quality written into the document: 100 becomes 99.
  int EffectiveJPEGQuality() const { return JPEGQuality >= 100 ? 99 : JPEGQuality; }
  bool operator==(const TPdfOptionValues&) const = default;
};

template <class Self, class Keys>
void TPdfOptionValues::DeclareKeys(Self& self, Keys& keys, const PdfPasswordForm& owner,
                                   const PdfPasswordForm& user) {
  keys.String("Author", self.Author, "");
  keys.String("Title", self.Title, "");
  keys.String("Subject", self.Subject, "");
  keys.String("Keywords", self.Keywords, "");
  keys.Bool("UseCreationDate", self.UseCreationDate, false);
  keys.Bool("HideToobar", self.HideToolbar, false);
  keys.Bool("HideMenuBar", self.HideMenuBar, false);
  keys.Bool("HideWindowUI", self.HideWindowUI, false);
  keys.Bool("CenterWindow", self.CenterWindow, false);
  keys.Bool("FitWindow", self.FitWindow, false);
  keys.Int("PageLayout", self.PageLayout, 0, 0, 3, OutOfRange::Clamp);
  keys.Int("PageMode", self.PageMode, 0, 0, 3, OutOfRange::Clamp);
  keys.Bool("AutoLaunch", self.AutoLaunch, false);
  keys.Bool("ProtectionEnabled", self.ProtectionEnabled, false);
  keys.Key("OwnerPassword2", self.OwnerPassword, std::string(), owner);
  keys.Key("UserPassword2", self.UserPassword, std::string(), user);
  keys.Bool("AllowPrint", self.AllowPrint, true);
  keys.Bool("AllowCopy", self.AllowCopy, true);
  keys.Bool("AllowModify", self.AllowModify, true);
  keys.Bool("AllowModifyAnno", self.AllowModifyAnno, true);
  keys.Bool("AllowExtractInfo", self.AllowExtractInfo, true);
  keys.Bool("AllowAssemble", self.AllowAssemble, true);
  keys.Bool("AllowFillAnnotation", self.AllowFillAnnotation, true);
  keys.Int("Compression", self.Compression, 0, 0, 1, OutOfRange::Clamp);
  keys.Int("JPEGQuality", self.JPEGQuality, 100, 0, 100, OutOfRange::Clamp);
  keys.Bool("ImagesToJPEG", self.ImagesToJPEG, true);
  keys.Bool("ResampleJPEG", self.ResampleJPEG, true);
  keys.Int("PageSize", self.PageSize, 1);
  keys.Int("PageOrientation", self.PageOrientation, 0);
  keys.Int("Cols", self.Cols, 0);
  keys.Bool("UsePageNo", self.UsePageNo, false);
  keys.Int("PageNoPos", self.PageNoPos, 0);
  keys.String("LineSpacing", self.LineSpacing, "1");
  keys.Key("MarginLeft", self.MarginLeft, std::string("20"), PdfMarginForm{});
  keys.Key("MarginRight", self.MarginRight, std::string("20"), PdfMarginForm{});
  keys.Key("MarginTop", self.MarginTop, std::string("20"), PdfMarginForm{});
  keys.Key("MarginBottom", self.MarginBottom, std::string("20"), PdfMarginForm{});
  keys.Key("FontTextFile", self.FontTextFile, PrintFont(10), PrintFontForm{true});
  keys.Key("FontHeader", self.FontHeader, PrintFont(10), PrintFontForm{});
  keys.Key("FontFooter", self.FontFooter, PrintFont(10), PrintFontForm{});
  keys.String("HeaderText", self.HeaderText, "");
  keys.String("FooterText", self.FooterText, "");
  keys.Int("HeaderBorder", self.HeaderBorder, 0);
  keys.Int("FooterBorder", self.FooterBorder, 0);
  keys.Int("HeaderAlignment", self.HeaderAlignment, 0);
  keys.Int("FooterAlignment", self.FooterAlignment, 0);
}

/// Enciphers a password for storage: Base64 of salt (16) + ciphertext of its UTF-16 LE bytes +
/// tag (16). `key` is the secret from the settings. An empty password gives "".
std::string EncipherPassword(std::string_view password, std::string_view key);
/// Reads a stored password back; nothing when it is damaged or was made with another key.
std::optional<std::string> DecipherPassword(std::string_view stored, std::string_view key);

/// The key for stored passwords: Settings key "PdfPasswordKey" (64 hexadecimal digits) of the
/// program's settings file; made from random bytes and written when missing and `create`.
std::string PasswordKeyFromSettings(TCustomIniFile& ini, bool create);

class TPdfOptions {
 public:
  TPdfOptionValues Values;
  /// The secret for stored passwords (from PasswordKeyFromSettings); without one passwords are
  /// neither stored nor read.
  std::string PasswordKey;
  /// Where unreadable passwords are reported; may be null.
  IMessages* Messages = nullptr;
  /// A stored password could not be read: its value is empty but was not meant to be.
  bool PasswordUnreadable = false;
  int ActivePage = 0;
  /// Set by every edit (the window calls Changed()); cleared by loading and saving profiles.
  bool Modified = false;
  void Changed() { Modified = true; }

  // --- named profiles
  struct Profile {
    std::string Name;
    std::string Section;
  };
  std::vector<Profile> Profiles;
  /// Index of the selected profile, -1 none.
  int Selected = -1;
  /// "Geladenes Profil:" shows this.
  std::string LoadedCaption() const;

  /// Prepares the options for a settings file and section: the active page, every option key,
  /// the profile list (sections that begin with `section` and are longer), the selection of
  /// "LastProfile"; clears the changed flag.
  void Init(TCustomIniFile& ini, const std::string& section);
  void LoadFromIni(TCustomIniFile& ini, const std::string& section);
  /// "ActivePage", "LastProfile" (the selected profile when loaded and unchanged), then every
  /// option key with "ProfileName" = "(autom. gesp.)".
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;

  // --- profile commands ("Laden", "Speichern...", "Speichern unter...", "Umbenennen...",
  // "Löschen...")
  void LoadProfile(TCustomIniFile& ini);
  bool SaveProfile(TCustomIniFile& ini, IMessages& messages);
  bool SaveProfileAs(TCustomIniFile& ini, IMessages& messages);
  bool RenameProfile(TCustomIniFile& ini, IMessages& messages);
  bool DeleteProfile(TCustomIniFile& ini, IMessages& messages);

 private:
  void WriteOptions(TCustomIniFile& ini, const std::string& section, const std::string& name) const;
  std::string FPrefix;
  bool FLoadedUnchanged = false;
};

}  // namespace lw
