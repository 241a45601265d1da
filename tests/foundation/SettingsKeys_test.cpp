/*
 * Checks that one DeclareKeys list on a settings struct drives three things: the defaults set by
 * ResetKeys, the INI text written by SaveKeys and the values read back by LoadKeys. Sample
 * declares one key of each kind: a bool, two bounded ints, strings, a key placed in another
 * section and a key with its own read/write form. The tests check the defaults, the exact text
 * written and that stored values which do not fit their form load as the declared default.
 */
#include "foundation/SettingsKeys.h"

#include <gtest/gtest.h>

#include "foundation/LmIni.h"

namespace lw {
namespace {

// A date that is none raises from the INI layer; the reader must keep the default.
struct DateOrDefaultForm {
  TDateTime Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                 TDateTime def) const {
    return ini.ReadDate(section, key, def);
  }
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             TDateTime value) const {
    ini.WriteDate(section, key, value);
  }
};

struct Sample {
  // Calling ResetKeys here gives every field its declared default, which the first test relies on.
  Sample() { ResetKeys(*this); }
  bool Flag;
  std::int32_t Width;
  int Count;
  std::string Name;
  std::string Mask;
  TDateTime Day;

  // A single template serves as the list that ResetKeys, SaveKeys and LoadKeys walk; the order of
  // these calls is the order in which keys are written.
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys) {
    keys.Bool("Flag", self.Flag, true);
    // The second 240 is a lower bound: a stored "100" falls below it and reads as the default, not
    // as 240 by clamping.
    keys.Int("Width", self.Width, 240, 240);
    // With OutOfRange::Clamp, values outside 0..100 are pulled to the nearer bound (-3 gives 0,
    // 1000 gives 100) instead of falling back to 5.
    keys.Int("Count", self.Count, 5, 0, 100, OutOfRange::Clamp);
    keys.String("Name", self.Name, "x");
    // Keys declared inside the lambda go to section "Other", which is written after the whole main
    // section even though Mask comes before Day.
    keys.InSection("Other", [&] { keys.String("Mask", self.Mask, "*.*"); });
    keys.Key("Day", self.Day, TDateTime(45000), DateOrDefaultForm{});
  }
};

TEST(SettingsKeys, DefaultsComeFromTheDeclaration) {
  const Sample s;
  EXPECT_TRUE(s.Flag);
  EXPECT_EQ(s.Width, 240);
  EXPECT_EQ(s.Count, 5);
  EXPECT_EQ(s.Name, "x");
  EXPECT_EQ(s.Mask, "*.*");
  EXPECT_EQ(s.Day, 45000);
}

TEST(SettingsKeys, WritingFollowsTheDeclarationAndItsSections) {
  Sample s;
  s.Flag = false;
  s.Width = 300;
  s.Day = 45001;
  TLmIni ini("");
  SaveKeys(s, ini, "Main");
  // Lines end in CRLF, and each section is followed by a blank line.
  EXPECT_EQ(ini.GetText(),
            "[Main]\r\nFlag=0\r\nWidth=300\r\nCount=5\r\nName=x\r\nDay=2023-03-16\r\n\r\n"
            "[Other]\r\nMask=*.*\r\n\r\n");
}

TEST(SettingsKeys, ValuesThatDoNotFitTheirFormReadAsTheDefault) {
  const struct {
    const char* key;
    const char* stored;
    bool flag;
    std::int32_t width;
    int count;
    TDateTime day;
  } cases[] = {
      {"Flag", "True", false, 240, 5, 45000},     // only "1" is true
      {"Width", "100", true, 240, 5, 45000},      // below the bound: the default
      {"Width", "abc", true, 240, 5, 45000},      // no number
      {"Width", "99999999999", true, 240, 5, 45000},  // beyond 32 bits
      {"Count", "-3", true, 240, 0, 45000},       // clamped to the bound
      {"Count", "1000", true, 240, 100, 45000},
      {"Day", "31.12.2024", true, 240, 5, 45657},  // the other date form
      {"Day", "kein Datum", true, 240, 5, 45000},  // raises: the default
  };
  // Each case stores a single key in a fresh INI, so every other key is missing and must load as
  // its default.
  for (const auto& c : cases) {
    TLmIni ini("");
    ini.WriteString("Main", c.key, c.stored);
    Sample s;
    // Fields are first set away from both the default and the expected value, so a value left over
    // from before the load would show.
    s.Flag = !c.flag;
    s.Width = 1;
    s.Count = 1;
    s.Day = 1;
    LoadKeys(s, ini, "Main");
    EXPECT_EQ(s.Flag, c.flag) << c.key << "=" << c.stored;
    EXPECT_EQ(s.Width, c.width) << c.key << "=" << c.stored;
    EXPECT_EQ(s.Count, c.count) << c.key << "=" << c.stored;
    EXPECT_EQ(s.Day, c.day) << c.key << "=" << c.stored;
    EXPECT_EQ(s.Name, "x");  // missing: the default, not what the object held
    EXPECT_EQ(s.Mask, "*.*");
  }
}

}  // namespace
}  // namespace lw
