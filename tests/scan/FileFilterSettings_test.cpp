/*
 * Tests the filter settings and the two lists built from them. System groups are placed ahead of
 * the user's groups and left out when saved. The template choice picks the group whose masks equal
 * the shown ones, and falls back to "(Benutzerdefiniert)" otherwise. The settings round-trip
 * through ini keys, with defaults for missing or unreadable values. Check rejects inverted size
 * and date windows, ApplyTo turns the settings into TFindFile criteria, and ShowAllFiles resets
 * every filter once the user confirms.
 */
#include "scan/FileFilterSettings.h"

#include <gtest/gtest.h>

#include "foundation/LmMemIniFile.h"
#include "scan/FindFile.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// Include masks for the picture, audio and video groups; the audio group at list[2] gets the
// second one.
const SystemGroupMasks kMasks{"*.jpg;*.png", "*.mp3;*.wav", "*.avi"};

TEST(FileExtGroups, SystemGroupsStandFirstAndAreNeverSaved) {
  test::TestDir dir;
  TLmMemIniFile ini(dir / "s.ini");
  TFileExtList list;
  list.Add(std::make_unique<TFileExtItem>("Texte", "*.txt", "*.bak"));
  list.CreateSystemGroups(kMasks);
  // A second call still leaves four built-in groups plus the one user group, so five entries.
  list.CreateSystemGroups(kMasks);  // again after the next load: no doubles
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list[0]->Caption, "Alle Dateien");
  EXPECT_EQ(list[0]->Extensions, "*.*");
  EXPECT_EQ(list[2]->Caption, "Audio-Dateien");
  EXPECT_EQ(list[2]->Extensions, "*.mp3;*.wav");
  EXPECT_EQ(list[4]->Caption, "Texte");

  // A leftover section after the last user group; SaveToIni writes only "FileExt1" for the single
  // user group and removes this one.
  ini.WriteString("FileExt2", "Caption", "stale");
  list.SaveToIni(ini, TFileExtList::kSectionPrefix);
  EXPECT_EQ(ini.ReadString("FileExt1", "Caption", ""), "Texte");
  EXPECT_EQ(ini.ReadString("FileExt1", "ExtensionsExclude", ""), "*.bak");
  EXPECT_FALSE(ini.SectionExists("FileExt2"));
}

TEST(FileExtGroups, TemplateChoiceFollowsTheMasks) {
  TFileExtList list;
  list.Add(std::make_unique<TFileExtItem>("zeta", "*.z"));
  list.Add(std::make_unique<TFileExtItem>("Alpha", "*.a", "x*"));
  list.CreateSystemGroups(kMasks);
  TFileFilterSettings masks;
  TFileMaskChoice choice(masks);
  // "*.MP3" still matches the audio group's "*.mp3", so letter case is ignored; the include field
  // then shows the group's own spelling.
  choice.DisplayFileMasks(list, "*.MP3;*.wav", "");
  std::vector<std::string> captions;
  for (const auto& e : choice.Entries) captions.push_back(e.Caption);
  // Entry 0 is the user's own masks, then the built-in groups in list order, then the user groups
  // sorted by caption.
  EXPECT_EQ(captions, (std::vector<std::string>{"(Benutzerdefiniert)", "Alle Dateien", "Bild-Dateien",
                                                "Audio-Dateien", "Video-Dateien", "Alpha", "zeta"}));
  EXPECT_EQ(choice.Entries[choice.Selected].Caption, "Audio-Dateien");
  EXPECT_EQ(choice.IncludeField(), "*.mp3;*.wav");

  // One changed character: the user's own masks.
  choice.IncludeTyped("*.mp3;*.wa");
  EXPECT_EQ(choice.Selected, 0);
  EXPECT_EQ(choice.UserFileMask(), "*.mp3;*.wa");
  // Entry 5 is "Alpha" in the order above, so both fields are filled from that group.
  choice.Choose(5);
  EXPECT_EQ(choice.IncludeField(), "*.a");
  EXPECT_EQ(choice.ExcludeField(), "x*");
  // The include field gets back its remembered user mask; the exclude field gets back "", the
  // exclude mask last shown with entry 0.
  choice.Choose(0);
  EXPECT_EQ(choice.IncludeField(), "*.mp3;*.wa");
  EXPECT_EQ(choice.ExcludeField(), "");  // each field remembers only its own mask

  // Same include, other exclude: no group fits.
  choice.DisplayFileMasks(list, "*.a", "");
  EXPECT_EQ(choice.Selected, 0);
  EXPECT_EQ(choice.UserFileMask(), "*.a");
}

TEST(FilterSettings, KeysRoundTripAndDefaults) {
  test::TestDir dir;
  TLmMemIniFile ini(dir / "s.ini");
  // The settings read back dates relative to this moment, and missing dates take their values from
  // it.
  const TDateTime now = *TryEncodeDate(2024, 5, 6) + *TryEncodeTime(7, 8, 9);
  TFileFilterSettings s = TFileFilterSettings::Defaults(now);
  s.FileMask = "*.txt";
  s.DateType = 2;
  s.FileDatePeriod = false;
  s.FileDateMin = *TryEncodeDate(2020, 1, 2);
  s.FileTimeMin = *TryEncodeTime(3, 4, 5);
  s.FileSizeMax = true;
  s.FileSizeMaxValue = "1024";
  s.Attributes[1] = asSet;
  s.Attributes[9] = asNotSet;
  // FileMask goes to the shared "Settings" section, not the template's section. Attribute states
  // are written as "1" for set, "0" for not set and "?" for ignored, and dates in year-month-day
  // form.
  s.SaveToIni(ini, "Template0");
  EXPECT_EQ(ini.ReadString("Settings", "FileMask", ""), "*.txt");
  EXPECT_FALSE(ini.ValueExists("Template0", "FileMask"));
  EXPECT_EQ(ini.ReadString("Template0", "ShowAttrHidden", ""), "1");
  EXPECT_EQ(ini.ReadString("Template0", "ShowAttrSparseFile", ""), "0");
  EXPECT_EQ(ini.ReadString("Template0", "ShowAttrArchiv", ""), "?");
  EXPECT_EQ(ini.ReadString("Template0", "FileDateMin", ""), "2020-01-02");

  TFileFilterSettings r;
  r.LoadFromIni(ini, "Template0", now);
  EXPECT_EQ(r.FileMask, "*.txt");
  EXPECT_EQ(r.DateType, 2);
  EXPECT_FALSE(r.FileDatePeriod);
  EXPECT_DOUBLE_EQ(r.FileDateMin, s.FileDateMin);
  // The time of day survives to within 1e-8 of a day, about a millisecond.
  EXPECT_NEAR(r.FileTimeMin, s.FileTimeMin, 1e-8);
  EXPECT_EQ(r.FileSizeMaxValue, "1024");
  EXPECT_EQ(r.Attributes, s.Attributes);

  // Nothing stored: the defaults; odd tri-state texts read as "Ignorieren".
  ini.WriteString("Other", "ShowAttrHidden", "yes");
  ini.WriteString("Other", "FileDateMin", "gestern");
  TFileFilterSettings d;
  d.LoadFromIni(ini, "Other", now);
  EXPECT_EQ(d.Attributes[1], asIgnore);
  EXPECT_TRUE(d.FileDatePeriod);
  EXPECT_DOUBLE_EQ(d.FileDateMin, *TryEncodeDate(2024, 5, 6));
}

// Each case sets both size limits; a minimum above the maximum fails with one error message.
TEST(FilterSettings, ChecksBeforeASearch) {
  struct Case {
    bool minOn, maxOn;
    const char *minText, *maxText;
    bool ok;
  } sizes[] = {
      {true, true, "100", "100", true},  // equal passes (and lists nothing)
      {true, true, "100", "99", false},
      {true, true, "5", "", false},      // empty counts as 0
      {true, true, "abc", "", true},
      {true, false, "100", "1", true},
  };
  for (const auto& c : sizes) {
    TFileFilterSettings s;
    s.FileSizeMin = c.minOn;
    s.FileSizeMax = c.maxOn;
    s.FileSizeMinValue = c.minText;
    s.FileSizeMaxValue = c.maxText;
    ScriptedMessages msgs;
    EXPECT_EQ(s.Check(msgs), c.ok) << c.minText << " " << c.maxText;
    if (!c.ok) {
      EXPECT_EQ(msgs.Texts(), std::vector<std::string>{
                                  "Die Größenangabe unter \"Größe | Größer als\" muss kleiner sein, als "
                                  "die Angabe unter \"Größe | Kleiner als\"."});
    }
  }
  // The date window compares date plus time: 45000 + 0.6 is after 45000 + 0.5, so the second Check
  // fails.
  TFileFilterSettings s;
  s.FileDatePeriod = false;
  s.FileDateMinUse = s.FileDateMaxUse = true;
  s.FileDateMin = s.FileDateMax = 45000;
  s.FileTimeMin = s.FileTimeMax = 0.5;
  ScriptedMessages msgs;
  EXPECT_TRUE(s.Check(msgs));
  s.FileTimeMin = 0.6;
  EXPECT_FALSE(s.Check(msgs));
  EXPECT_EQ(msgs.Texts().back(),
            "Die Datums- und Zeitangabe unter \"Datum | Größer als\" muss kleiner sein, als die "
            "Angabe unter \"Datum | Kleiner als\".");
  s.FileDatePeriod = true;  // the window is not in use
  EXPECT_TRUE(s.Check(msgs));
}

// DateType 1 maps to the creation date. One month back from 2024-03-31 clips to 2024-02-29 in this
// leap year.
TEST(FilterSettings, CriteriaForTheEngine) {
  const TDateTime now = *TryEncodeDate(2024, 3, 31) + *TryEncodeTime(18, 0, 0);
  TFileFilterSettings s;
  s.FileMask = "*.txt; *.doc";
  s.FileMaskExclude = "*.*;*.tmp";
  s.DateType = 1;
  s.FileDatePeriodValue = 1;
  s.FileDatePeriodType = 4;  // months
  s.FileSizeMin = true;
  s.FileSizeMinValue = "x";
  // Index 0 ends up in AttrArchive, 1 in AttrHidden, 8 in AttrReparsePoint and 9 in
  // AttrSparseFile.
  s.Attributes = {1, 2, 0, 0, 0, 0, 0, 0, 2, 1};
  TFindFile ff;
  s.ApplyTo(ff, now);
  EXPECT_EQ(ff.FileMask, "*.txt; *.doc");
  EXPECT_EQ(ff.FileMaskExclude, "*.*;*.tmp");
  EXPECT_EQ(ff.FileDateType, ftCreated);
  EXPECT_TRUE(ff.FileDateMinUse);
  EXPECT_FALSE(ff.FileDateMaxUse);
  EXPECT_DOUBLE_EQ(ff.FileDateMin, *TryEncodeDate(2024, 2, 29));
  EXPECT_TRUE(ff.FileSizeMinUse);
  // The size limit stays on, and the unreadable "x" becomes 0.
  EXPECT_EQ(ff.FileSizeMin, 0);
  EXPECT_EQ(ff.AttrArchive, 1);
  EXPECT_EQ(ff.AttrHidden, 2);
  EXPECT_EQ(ff.AttrReparsePoint, 2);
  EXPECT_EQ(ff.AttrSparseFile, 1);

  // Without a period, the window's minimum is the date plus the time of day: 12:00 adds 0.5.
  s.FileDatePeriod = false;
  s.FileDateMinUse = true;
  s.FileDateMin = *TryEncodeDate(2024, 1, 1);
  s.FileTimeMin = *TryEncodeTime(12, 0, 0);
  s.ApplyTo(ff, now);
  EXPECT_DOUBLE_EQ(ff.FileDateMin, *TryEncodeDate(2024, 1, 1) + 0.5);
  EXPECT_FALSE(ff.FileDateMaxUse);
}

TEST(FilterSettings, ShowAllFilesAndDateEnabling) {
  TFileFilterSettings s;
  s.DateType = 2;
  s.FileSizeMax = true;
  s.Attributes[3] = asSet;
  s.FileMask = "*.txt";
  s.FileMaskExclude = "a*";
  EXPECT_TRUE(s.AttributesFiltered());
  // A date type with a period enables the period radios and fields but not the range check boxes.
  auto e = DateGroupState(s);
  EXPECT_TRUE(e.PeriodRadios && e.PeriodControls && !e.RangeChecks);
  s.FileDatePeriod = false;
  s.FileDateMaxUse = true;
  e = DateGroupState(s);
  // With a fixed window, only the pickers of a checked limit are enabled, here the maximum.
  EXPECT_TRUE(e.RangeChecks && e.MaxPickers && !e.MinPickers && !e.PeriodControls);

  ScriptedMessages msgs;
  msgs.Answers = {mbNo};
  // Answering No leaves every filter as it was; Yes clears the date type, size, attributes and
  // exclude mask, and sets the include mask to "*.*".
  EXPECT_FALSE(s.ShowAllFiles(msgs));
  EXPECT_EQ(s.FileMask, "*.txt");
  msgs.Answers = {mbYes};
  EXPECT_TRUE(s.ShowAllFiles(msgs));
  EXPECT_EQ(s.DateType, 0);
  EXPECT_FALSE(s.FileSizeMax);
  EXPECT_FALSE(s.AttributesFiltered());
  EXPECT_EQ(s.FileMask, "*.*");
  EXPECT_EQ(s.FileMaskExclude, "");
  EXPECT_FALSE(DateGroupState(s).PeriodRadios);
}

}  // namespace
}  // namespace lw
