// The PDF options: defaults of a fresh profile, the stored keys, the enciphered passwords and
// the named profiles.
#include "export/print/PdfOptions.h"

#include <gtest/gtest.h>

#include "foundation/LmMemIniFile.h"
#include "foundation/Messages.h"

namespace lw::test {
namespace {

// Fixed 64-character password key; the keys of 'b' and 'c' used below differ from it and must fail
// to decipher.
const std::string kKey(64, 'a');

TEST(PdfOptionsTest, FreshProfileDefaults) {
  TLmMemIniFile ini("");
  TPdfOptions options;
  options.Init(ini, "ExportSettings.PDF");
  const TPdfOptionValues& v = options.Values;
  EXPECT_FALSE(v.ProtectionEnabled);
  EXPECT_TRUE(v.AllowPrint && v.AllowCopy && v.AllowModify && v.AllowModifyAnno &&
              v.AllowExtractInfo && v.AllowAssemble && v.AllowFillAnnotation);
  EXPECT_EQ(v.Compression, 0);
  EXPECT_EQ(v.JPEGQuality, 100);
  // A JPEGQuality of 100 is reported as 99 by EffectiveJPEGQuality.
  EXPECT_EQ(v.EffectiveJPEGQuality(), 99);
  EXPECT_TRUE(v.Title.empty() && v.Author.empty());
  // A profile that was never stored shows the automatic-save caption.
  EXPECT_EQ(options.LoadedCaption(), "(autom. gesp.)");
}

TEST(PdfOptionsTest, KeysInTheirOrderWithTheStoredMisspelling) {
  TLmMemIniFile ini("");
  TPdfOptions options;
  options.PasswordKey = kKey;
  options.Values.HideToolbar = true;
  options.Values.OwnerPassword = "Chef";
  options.SaveToIni(ini, "E.PDF");
  const std::vector<std::string> keys = ini.ReadSection("E.PDF");
  // The order is fixed and HideToolbar is written under the misspelled key HideToobar; passwords
  // go under the keys ending in 2.
  const std::vector<std::string> expectedStart = {
      "ActivePage", "LastProfile", "ProfileName", "Author", "Title", "Subject", "Keywords",
      "UseCreationDate", "HideToobar", "HideMenuBar", "HideWindowUI", "CenterWindow", "FitWindow",
      "PageLayout", "PageMode", "AutoLaunch", "ProtectionEnabled", "OwnerPassword2",
      "UserPassword2", "AllowPrint", "AllowCopy", "AllowModify", "AllowModifyAnno",
      "AllowExtractInfo", "AllowAssemble", "AllowFillAnnotation", "Compression", "JPEGQuality"};
  ASSERT_GE(keys.size(), expectedStart.size());
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + static_cast<long>(expectedStart.size())),
            expectedStart);
  EXPECT_EQ(keys.back(), "FooterAlignment");
  EXPECT_TRUE(ini.ReadBool("E.PDF", "HideToobar", false));
  // The password is not stored in the clear and reads back.
  EXPECT_EQ(ini.ReadString("E.PDF", "OwnerPassword2", "").find("Chef"), std::string::npos);
  // An empty user password is stored as an empty string, not as ciphertext.
  EXPECT_TRUE(ini.ReadString("E.PDF", "UserPassword2", "x").empty());
  TPdfOptions back;
  back.PasswordKey = kKey;
  back.LoadFromIni(ini, "E.PDF");
  // Reading back with the same key restores every value, including the owner password.
  EXPECT_EQ(back.Values, options.Values);
  EXPECT_FALSE(back.PasswordUnreadable);
}

TEST(PdfOptionsTest, PasswordsNeedTheirKeyAndAnUnreadableOneIsReported) {
  const std::string stored = EncipherPassword("Grüße", kKey);
  EXPECT_EQ(DecipherPassword(stored, kKey), std::optional<std::string>("Grüße"));
  // Each encipherment uses a new salt, so the same text gives a different result each time while
  // both results still decipher.
  EXPECT_NE(EncipherPassword("Grüße", kKey), stored);  // a new salt every time
  EXPECT_FALSE(DecipherPassword(stored, std::string(64, 'b')).has_value());
  std::string damaged = stored;
  // Replaces character 5 with a different letter whatever it was, so the stored text is always
  // altered.
  damaged[5] = damaged[5] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(DecipherPassword(damaged, kKey).has_value());
  EXPECT_FALSE(DecipherPassword("kein base64!", kKey).has_value());

  TLmMemIniFile ini("");
  ini.WriteString("E.PDF", "UserPassword2", stored);
  ScriptedMessages messages;
  TPdfOptions options;
  options.PasswordKey = std::string(64, 'c');
  options.Messages = &messages;
  // Loading with the wrong key leaves the password empty, sets PasswordUnreadable and shows
  // exactly one message that names the user password.
  options.LoadFromIni(ini, "E.PDF");
  EXPECT_TRUE(options.Values.UserPassword.empty());
  EXPECT_TRUE(options.PasswordUnreadable);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_NE(messages.Texts()[0].find("Benutzerpasswort"), std::string::npos);
}

TEST(PdfOptionsTest, PasswordKeyComesFromTheSettingsAndIsMadeOnce) {
  TLmMemIniFile ini("");
  // Without permission to create one, an empty ini yields no key.
  EXPECT_TRUE(PasswordKeyFromSettings(ini, false).empty());
  const std::string key = PasswordKeyFromSettings(ini, true);
  EXPECT_EQ(key.size(), 64u);
  // The key made by the first call is stored in the ini, so the second call returns that same key.
  EXPECT_EQ(PasswordKeyFromSettings(ini, true), key);
}

TEST(PdfOptionsProfilesTest, SaveAsFillsTheFirstGapAndLastProfileNeedsAnUnchangedLoad) {
  TLmMemIniFile ini("");
  // Sections E.PDF0, E.PDF1 and E.PDF3 give three profiles, which leaves number 2 free.
  for (const char* n : {"0", "1", "3"}) ini.WriteString(std::string("E.PDF") + n, "ProfileName", std::string("P") + n);
  ScriptedMessages messages;
  TPdfOptions options;
  options.Init(ini, "E.PDF");
  ASSERT_EQ(options.Profiles.size(), 3u);
  messages.TextAnswers = {std::string("")};
  EXPECT_FALSE(options.SaveProfileAs(ini, messages));
  EXPECT_EQ(messages.Texts().back(), "Profil konnte nicht gespeichert werden. Ein leerer Profilname ist nicht erlaubt.");
  messages.TextAnswers = {std::string("P1")};
  // A name that already exists is refused with a message quoting it, just as an empty name is.
  EXPECT_FALSE(options.SaveProfileAs(ini, messages));
  EXPECT_EQ(messages.Texts().back(),
            "Profil konnte nicht gespeichert werden. Ein Profil mit dem Namen \"P1\" existiert bereits.");
  messages.TextAnswers = {std::string("Neu")};
  options.Values.Title = "T";
  ASSERT_TRUE(options.SaveProfileAs(ini, messages));
  // The new profile takes the first free number, 2, and its values are written into that section.
  EXPECT_EQ(options.Profiles.back().Section, "E.PDF2");
  EXPECT_EQ(ini.ReadString("E.PDF2", "Title", ""), "T");

  options.Selected = 0;
  options.LoadProfile(ini);
  options.SaveToIni(ini, "E.PDF");
  // LastProfile names the loaded profile only while it has not been changed since loading.
  EXPECT_EQ(ini.ReadString("E.PDF", "LastProfile", ""), "P0");
  options.Changed();
  options.SaveToIni(ini, "E.PDF");
  // After Changed, the same save writes LastProfile as empty.
  EXPECT_EQ(ini.ReadString("E.PDF", "LastProfile", "x"), "");

  // The scripted Yes answers the deletion prompt, and the profile's whole section is removed.
  messages.Answers = {mbYes};
  EXPECT_TRUE(options.DeleteProfile(ini, messages));
  EXPECT_EQ(messages.Texts().back(), "Eintrag \"P0\" löschen?");
  EXPECT_FALSE(ini.SectionExists("E.PDF0"));
}

}  // namespace
}  // namespace lw::test

#include "export/print/LmPrintTool.h"

namespace lw::test {
namespace {

TEST(PrintToolSettingsTest, SavingAPasswordMakesTheKeyAndLoadingReadsItBack) {
  TLmMemIniFile ini("");
  TLmPrintTool saved;
  saved.PdfOptions.Values.UserPassword = "Grüße";
  saved.PageHead.Caption = "Kopf";
  saved.SetLandscape(true);
  // Saving a password makes a 64-character PdfPasswordKey in the Settings section; LoadSettings
  // uses it to decipher the password again on reading.
  saved.SaveSettings(ini, "ExportProfile1");
  EXPECT_EQ(ini.ReadString("Settings", "PdfPasswordKey", "").size(), 64u);
  TLmPrintTool loaded;
  loaded.LoadSettings(ini, "ExportProfile1");
  EXPECT_EQ(loaded.PdfOptions.Values.UserPassword, "Grüße");
  EXPECT_EQ(loaded.PageHead.Caption, "Kopf");
  EXPECT_TRUE(loaded.Landscape());
}

}  // namespace
}  // namespace lw::test
