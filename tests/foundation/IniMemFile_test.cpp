// The in-memory INI file: syntax, lookups, encodings and byte format of saved files.
#include <gtest/gtest.h>

#include "foundation/LmMemIniFile.h"
#include "support/TestDir.h"

namespace lw {
namespace {

using namespace std::string_literals;

using Lines = std::vector<std::string>;

// A program-made settings file: UTF-16 LE with mark, CR LF, one empty line after each section.
const std::string kUnicodeFile =
    "\xFF\xFE"
    "[\0S\0e\0c\0t\0i\0o\0n\0]\0\r\0\n\0"
    "N\0a\0m\0e\0=\0\xE4\0\xAC\x20\r\0\n\0"
    "\r\0\n\0"s;

// One text mixes CR LF, bare LF and bare CR breaks. Lines before the first section are dropped,
// and section names and keys are trimmed. Only the first "=" splits a line, and a line without "="
// is kept as a bare name. A repeated "[First]" stays a separate entry. GetStrings shows the
// result: comments and blank lines gone, lines trimmed, and one empty line after each section.
TEST(IniMemFile, ParsesTheTextSyntax) {
  TLmMemIniFile ini("", TextEncoding::Utf16LE);
  ini.SetText(
      "orphan=before any section\r\n"
      "  [ First ]  \n"
      "; comment\r"
      "  Key = spaced value  \n"
      "a=b=c\n"
      "bare name\n"
      "\n"
      "[Second]\n"
      "=no name\n"
      "[First]\n"
      "Key=from the repeated section\n");
  EXPECT_EQ(ini.ReadSections(), (Lines{"First", "Second", "First"}));
  // Section and key are both matched without regard to case, and blanks are trimmed on both sides
  // of the "=".
  EXPECT_EQ(ini.ReadString("first", "KEY", "-"), "spaced value");
  // "a=b=c" splits at its first "=", so the key is "a" and the value keeps the second "=".
  EXPECT_EQ(ini.ReadString("First", "a", "-"), "b=c");
  EXPECT_EQ(ini.ReadString("First", "orphan", "-"), "-");
  // Only the first "[First]" is listed, so the key of the repeated section is not merged in here.
  EXPECT_EQ(ini.ReadSection("First"), (Lines{"Key", "a", "bare name"}));
  EXPECT_EQ(ini.ReadSectionValues("First"), (Lines{"Key=spaced value", "a=b=c", "bare name"}));
  // An empty key name is accepted: "=no name" is found by reading key "".
  EXPECT_EQ(ini.ReadString("Second", "", "-"), "no name");
  EXPECT_EQ(ini.GetStrings(),
            (Lines{"[First]", "Key=spaced value", "a=b=c", "bare name", "", "[Second]",
                   "=no name", "", "[First]", "Key=from the repeated section", ""}));
}

TEST(IniMemFile, KeyOperationsKeepFileOrder) {
  TLmMemIniFile ini("", TextEncoding::Utf16LE);
  ini.SetText("[S]\nA=1\nB=2\nC=3\n");
  ini.WriteString("s", "b", "two");  // replaced in place, original spelling kept
  ini.WriteString("S", "D", "4");    // appended
  // A section that does not exist yet is appended after the others, as ReadSections later shows
  // with "S", "New".
  ini.WriteString("New", "X", " padded ");
  EXPECT_EQ(ini.ReadSectionValues("S"), (Lines{"A=1", "B=two", "C=3", "D=4"}));
  ini.DeleteKey("S", "a");
  // Deleting a key that is not there changes nothing.
  ini.DeleteKey("S", "missing");
  EXPECT_EQ(ini.ReadSection("S"), (Lines{"B", "C", "D"}));
  EXPECT_EQ(ini.ReadSections(), (Lines{"S", "New"}));

  // A value's outer blanks do not survive a round trip through the text.
  TLmMemIniFile copy("", TextEncoding::Utf16LE);
  copy.SetStrings(ini.GetStrings());
  EXPECT_EQ(copy.ReadString("New", "X", "-"), "padded");
}

// A header with no keys is listed by ReadSections, but SectionExists reports it as missing.
// SectionExists and ValueExists both ignore letter case.
TEST(IniMemFile, EmptySectionsCountAsMissing) {
  TLmMemIniFile ini("", TextEncoding::Utf16LE);
  ini.SetText("[Empty]\n[Full]\nk=v\n");
  EXPECT_FALSE(ini.SectionExists("Empty"));
  EXPECT_TRUE(ini.SectionExists("FULL"));
  EXPECT_FALSE(ini.SectionExists("Nowhere"));
  EXPECT_EQ(ini.ReadSections(), (Lines{"Empty", "Full"}));
  EXPECT_TRUE(ini.ValueExists("full", "K"));
  EXPECT_FALSE(ini.ValueExists("Full", "x"));
}

// Two sections whose names differ only in case are one name for lookups. Both survive Save and
// reload with their own spelling.
TEST(IniMemFile, RepeatedSectionsDifferingInCase) {
  test::TestDir dir;
  const std::string path = dir / "case.ini";
  {
    TLmMemIniFile ini(path, TextEncoding::Utf16LE);
    ini.SetText("[Opts]\nA=first\n[OPTS]\nA=second\nB=only here\n");
    EXPECT_EQ(ini.ReadString("opts", "A", "-"), "first");
    EXPECT_EQ(ini.ReadString("OPTS", "B", "-"), "-");  // lookups see the first section only
    ASSERT_TRUE(ini.Save());
  }
  TLmMemIniFile back(path, TextEncoding::Utf16LE);
  EXPECT_EQ(back.ReadSections(), (Lines{"Opts", "OPTS"}));
  back.EraseSection("opts");  // removes the first; the second becomes visible
  EXPECT_EQ(back.ReadString("Opts", "A", "-"), "second");
  EXPECT_EQ(back.ReadString("Opts", "B", "-"), "only here");
}

// A program-made UTF-16 LE file saved without edits must come back byte for byte, including mark,
// CR LF breaks and the trailing empty line. After edits, substr(2) drops the two mark bytes, and
// the text shows the fixed layout of CR LF lines with one empty line after each section.
TEST(IniMemFile, UnicodeFilesByteExact) {
  test::TestDir dir;
  const std::string path = dir.WriteFile("settings.ini", kUnicodeFile);
  TLmMemIniFile ini(path, TextEncoding::Utf16LE);
  // A file that exists and was read makes LoadResult test as true.
  EXPECT_TRUE(ini.LoadResult());
  EXPECT_EQ(ini.ReadString("Section", "Name", "-"), "ä€");
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(dir.ReadFile("settings.ini"), kUnicodeFile);

  ini.WriteString("Section", "Name", "x");
  ini.WriteString("Second", "Key", "y");
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(Utf16LEToUtf8(dir.ReadFile("settings.ini").substr(2)),
            "[Section]\r\nName=x\r\n\r\n[Second]\r\nKey=y\r\n\r\n");
}

// Each case writes its bytes to f.ini and opens it with an expected encoding or with none. The
// table gives the first section read ("" for no section), the value of S/K ("-" when missing) and
// the encoding Save will use.
TEST(IniMemFile, ByteOrderMarkRules) {
  const std::string utf8Text = "[S]\r\nK=Grüße\r\n";
  const std::string utf8WithMark = "\xEF\xBB\xBF" + utf8Text;
  const std::string ansi = "[S]\r\nK=Gr\xFC\xDF" "e\r\n";
  const std::string utf16be = EncodeText(utf8Text, TextEncoding::Utf16BE, true);
  const std::string utf16le = EncodeText(utf8Text, TextEncoding::Utf16LE, true);
  const struct {
    const char* name;
    const std::string& bytes;
    std::optional<TextEncoding> expected;  // nothing: encoding chosen from the file
    const char* section;                   // the first section as read
    const char* value;
    TextEncoding savesAs;
  } cases[] = {
      // Expected UTF-16: a UTF-8 file with mark is read as ANSI, the mark characters staying
      // in the first line, which then no longer starts a section.
      {"utf8 mark, utf16 expected", utf8WithMark, TextEncoding::Utf16LE, "", "-",
       TextEncoding::Utf16LE},
      {"ansi, utf16 expected", ansi, TextEncoding::Utf16LE, "S", "Grüße", TextEncoding::Utf16LE},
      {"utf16le, utf16 expected", utf16le, TextEncoding::Utf16LE, "S", "Grüße",
       TextEncoding::Utf16LE},
      {"utf8 without mark, ansi expected", utf8Text, TextEncoding::Ansi, "S",
       "GrÃ¼ÃŸe", TextEncoding::Ansi},
      {"utf8 mark, any", utf8WithMark, std::nullopt, "S", "Grüße", TextEncoding::Utf8},
      {"utf16be mark, any", utf16be, std::nullopt, "S", "Grüße", TextEncoding::Utf16BE},
      {"no mark, any", ansi, std::nullopt, "S", "Grüße", TextEncoding::Ansi},
  };
  test::TestDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.WriteFile("f.ini", c.bytes);
    // With no encoding given, the case table shows the encoding taken from the byte order mark,
    // with ANSI when there is no mark. With UTF-16 LE expected, only a UTF-16 LE mark makes the
    // file read as UTF-16; the other files here are read as ANSI.
    auto ini = c.expected ? std::make_unique<TLmMemIniFile>(path, *c.expected)
                          : std::make_unique<TLmMemIniFile>(path);
    const Lines sections = ini->ReadSections();
    // An empty section field in the table means the file must show no section at all.
    if (*c.section) {
      ASSERT_FALSE(sections.empty());
      EXPECT_EQ(sections.front(), c.section);
    } else {
      EXPECT_TRUE(sections.empty());
    }
    EXPECT_EQ(ini->ReadString("S", "K", "-"), c.value);
    EXPECT_EQ(ini->Encoding(), c.savesAs);
  }
  // The mark characters really are in the first line.
  const std::string path = dir.WriteFile("m.ini", "\xEF\xBB\xBF" "[S]\r\n[T]\r\nK=v\r\n");
  TLmMemIniFile ini(path, TextEncoding::Utf16LE);
  EXPECT_EQ(ini.GetStrings(), (Lines{"[T]", "K=v", ""}));
  // The same mark characters given as text, converted from ANSI to UTF-8, again produce no
  // section. The effect therefore comes from the parser, not from loading the file.
  ini.SetText(AnsiToUtf8("\xEF\xBB\xBF[S]"));
  EXPECT_TRUE(ini.ReadSections().empty());
}

// An ANSI save writes no mark and converts the text to single bytes. A character with no
// single-byte form, here "Ω", is written as "?".
TEST(IniMemFile, AnsiFilesHaveNoMark) {
  test::TestDir dir;
  TLmMemIniFile ini(dir / "a.ini", TextEncoding::Ansi);
  ini.WriteString("Fenster", "Titel", "Größe € Ω");
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(dir.ReadFile("a.ini"), "[Fenster]\r\nTitel=Gr\xF6\xDF" "e \x80 ?\r\n\r\n");
}

// CR and LF inside section names, keys and values are saved as spaces, so a "[Settings]" line
// inside a value stays part of that value after reload. Each break character becomes one space, so
// "\r\n" gives two.
TEST(IniMemFile, LineBreaksInValuesCannotAddSections) {
  test::TestDir dir;
  {
    TLmMemIniFile ini(dir / "x.ini", TextEncoding::Utf16LE);
    ini.WriteString("Files", "Last", "/home/u/odd\nname\r\n[Settings]\r\nPassword=1");
    ini.WriteString("Sec\r\ntion", "Key\n", "v");
    ASSERT_TRUE(ini.Save());
  }
  TLmMemIniFile back(dir / "x.ini", TextEncoding::Utf16LE);
  EXPECT_EQ(back.ReadSections(), (Lines{"Files", "Sec  tion"}));
  EXPECT_EQ(back.ReadString("Files", "Last", "-"), "/home/u/odd name  [Settings]  Password=1");
}

// The UTF-16 file holds a lone "[", a "]" line, an unclosed "[Half", control characters, a 200
// 000-character key and a broken tail. It still loads with LoadResult true, and the readable
// entries are found.
TEST(IniMemFile, DamagedInputLoadsWhatItCan) {
  test::TestDir dir;
  std::string bytes = "\xFF\xFE";
  std::string text = "[Good]\nA=1\ngarbage line\n[\n]\n[Half\n\x01\x02=\x03\n" +
                     std::string(200'000, 'L') + "=long\n[Tail]\nB=2";
  bytes += Utf8ToUtf16LE(text);
  bytes += "\x00\xD8\x41"s;  // a lone surrogate and an odd byte at the end
  const std::string path = dir.WriteFile("bad.ini", bytes);
  TLmMemIniFile ini(path, TextEncoding::Utf16LE);
  EXPECT_TRUE(ini.LoadResult());
  EXPECT_EQ(ini.ReadString("Good", "A", "-"), "1");
  // The long key is kept whole and found by its full text.
  EXPECT_EQ(ini.ReadString("Good", std::string(200'000, 'L'), "-"), "long");
  // The lone surrogate comes back as one replacement character after "2", and the odd last byte
  // adds nothing.
  EXPECT_EQ(ini.ReadString("Tail", "B", "-"), "2\xEF\xBF\xBD");
  // "garbage line" has no "=", so it is kept as a bare name in section Good.
  EXPECT_TRUE(ini.ValueExists("Good", "garbage line"));

  std::string binary;
  // The product masked to 0..255 fills 4096 bytes with varied binary content that has no mark.
  // Loading must succeed and GetStrings must return.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  TLmMemIniFile noise(dir.WriteFile("noise.ini", binary), TextEncoding::Utf16LE);
  EXPECT_TRUE(noise.LoadResult());
  noise.GetStrings();
}

// A missing file is not a load error and leaves the data empty.
TEST(IniMemFile, MissingAndUnreadableFiles) {
  test::TestDir dir;
  TLmMemIniFile missing(dir / "none.ini", TextEncoding::Utf16LE);
  EXPECT_TRUE(missing.LoadResult());
  EXPECT_TRUE(missing.ReadSections().empty());

  // A directory in place of the file fails to load, with EISDIR in Errno, and UpdateFile then
  // throws EIniFileError.
  dir.MakeDir("folder.ini");
  TLmMemIniFile folder(dir / "folder.ini", TextEncoding::Utf16LE);
  EXPECT_FALSE(folder.LoadResult());
  EXPECT_EQ(folder.LoadResult().Errno, EISDIR);
  EXPECT_THROW(folder.UpdateFile(), EIniFileError);
}

TEST(IniMemFile, ManyKeysAndSections) {
  // A listing table is saved as thousands of keys; erasing numbered sections one by one must
  // keep the rest intact.
  TLmMemIniFile ini("", TextEncoding::Utf16LE);
  for (int s = 0; s < 2000; ++s)
    for (int k = 0; k < 20; ++k)
      ini.WriteString("Item" + std::to_string(s), "Key" + std::to_string(k), std::to_string(s * k));
  // Erasing the even-numbered sections by their lowercase names leaves 1000 of the 2000, including
  // the last one, Item1999.
  for (int s = 0; s < 2000; s += 2) ini.EraseSection("item" + std::to_string(s));
  EXPECT_EQ(ini.ReadSections().size(), 1000u);
  // Key19 of Item1999 holds 1999 * 19 = 37981 as text; the key is looked up in lower case.
  EXPECT_EQ(ini.ReadString("Item1999", "key19", "-"), std::to_string(1999 * 19));
  EXPECT_FALSE(ini.SectionExists("Item1998"));
  TLmMemIniFile copy("", TextEncoding::Utf16LE);
  // Parsing the text from GetText and writing it again must give identical text, so the normalized
  // form does not change on a second pass.
  copy.SetText(ini.GetText());
  EXPECT_EQ(copy.GetText(), ini.GetText());
}

}  // namespace
}  // namespace lw
