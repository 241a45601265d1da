// TLmIni: back ends, saving rules and the failure boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "foundation/LmIni.h"
#include "foundation/SettingsPaths.h"
#include "foundation/TextEncoding.h"
#include "support/TestDir.h"

namespace lw {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The destructor writes the pending change as UTF-16LE text with CRLF line ends and a blank line
// after each section. A new instance matches section and key regardless of case, and reading
// leaves Changed false.
TEST(IniLmIni, UnicodeIsTheDefaultAndSavesAtFree) {
  test::TestDir dir;
  const std::string path = dir / "Settings.ini";
  {
    TLmIni ini(path);
    EXPECT_FALSE(ini.InitDone());  // created on first use
    ini.WriteString("Settings", "Name", "Wert");
    EXPECT_TRUE(ini.InitDone());
    EXPECT_TRUE(ini.Changed);
  }
  EXPECT_EQ(dir.ReadFile("Settings.ini"),
            EncodeText("[Settings]\r\nName=Wert\r\n\r\n", TextEncoding::Utf16LE, true));
  {
    TLmIni ini(path);
    EXPECT_EQ(ini.ReadString("settings", "name", "-"), "Wert");
    EXPECT_FALSE(ini.Changed);
  }
}

// SaveAtFree false drops pending writes at destruction; UpdateFile saves at once and clears
// Changed, and a later DeleteKey sets it again so the destructor saves the deletion.
TEST(IniLmIni, ChangedAndSaveAtFree) {
  test::TestDir dir;
  const std::string path = dir / "s.ini";
  {
    TLmIni ini(path);
    ini.ReadString("A", "B", "");
    ini.EraseSection("Missing");  // nothing erased, nothing changed
    EXPECT_FALSE(ini.Changed);
  }
  EXPECT_FALSE(fs::exists(path));  // nothing changed, nothing written
  {
    TLmIni ini(path);
    ini.SaveAtFree = false;
    ini.WriteInteger("A", "B", 1);
  }
  EXPECT_FALSE(fs::exists(path));
  {
    TLmIni ini(path);
    ini.WriteInteger("A", "B", 1);
    ini.UpdateFile();
    EXPECT_FALSE(ini.Changed);
    ini.DeleteKey("A", "B");
    EXPECT_TRUE(ini.Changed);
  }
  TLmIni back(path);
  EXPECT_FALSE(back.ValueExists("A", "B"));
  // The checking instance turns off SaveAtFree so its destruction leaves the file as checked.
  back.SaveAtFree = false;
}

// Erasing a section with no keys keeps its header, while erasing one with keys removes it
// entirely.
TEST(IniLmIni, EraseLeavesEmptySections) {
  TLmIni ini("", sifUnicode);
  ini.SetStrings("[Empty]\r\n[Full]\r\nk=v\r\n"s);
  ini.EraseSection("Empty");
  ini.EraseSection("Full");
  EXPECT_EQ(ini.ReadSections(), (Lines{"Empty"}));
}

// Each back end writes two decimals until SetFloatPrecision changes it and reads its own comma
// text back; SaveAtFree false keeps every pass from writing the shared path.
TEST(IniLmIni, FloatPrecisionAppliesToEveryBackEnd) {
  test::TestDir dir;
  for (const TLmIniFormat format : {sifUnicode, sifXML, sifANSI}) {
    SCOPED_TRACE(IniFormatName(format));
    TLmIni ini(dir / "f.ini", format);
    ini.SaveAtFree = false;
    ini.WriteFloat("S", "Default", 12.5);
    ini.SetFloatPrecision(3);
    ini.WriteFloat("S", "Three", 1.0 / 8);
    EXPECT_EQ(ini.ReadString("S", "Default", ""), "12,50");
    EXPECT_EQ(ini.ReadString("S", "Three", ""), "0,125");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Three", 0), 0.125);
    ini.WriteBool("S", "B", true);
    EXPECT_TRUE(ini.ReadBool("S", "B", false));
  }
}

// The ANSI back end stores the umlaut as one byte, not as UTF-8, and reading restores the same
// string.
TEST(IniLmIni, AnsiBackEnd) {
  test::TestDir dir;
  {
    TLmIni ini(dir / "w.ini", sifANSI);
    ini.WriteString("Fenster", "Titel", "Übersicht");
  }
  EXPECT_EQ(dir.ReadFile("w.ini"), "[Fenster]\r\nTitel=\xDC" "bersicht\r\n\r\n");
  TLmIni back(dir / "w.ini", sifANSI);
  EXPECT_EQ(back.ReadString("Fenster", "Titel", ""), "Übersicht");
}

// Once the file's folder is removed, UpdateFile and the destructor fail without a box and without
// creating the folder again, and Changed stays true.
TEST(IniLmIni, FolderThatNoLongerExistsLosesTheWriteSilently) {
  test::TestDir dir;
  dir.MakeDir("gone");
  const std::string path = dir.WriteFile("gone/s.ini", "");
  ScriptedMessages messages;
  {
    TLmIni ini(path, sifUnicode, &messages);
    fs::remove_all(dir / "gone");
    ini.WriteString("S", "K", "v");
    ini.UpdateFile();
    EXPECT_TRUE(ini.Changed);
  }
  EXPECT_FALSE(fs::exists(dir / "gone"));
  EXPECT_TRUE(messages.Records.empty());
}

// Read and write failures are provoked with a folder standing where the file should be:
// reading it fails, and so does renaming the written file over it (whoever runs the tests).
class IniLmIniFailures : public ::testing::Test {
 protected:
  // The file inside keeps the folder non-empty, so the path can neither be read as a file nor
  // replaced by renaming a file over it.
  std::string Blocked(const char* name) {
    const std::string path = dir.MakeDir(name);
    dir.WriteFile(std::string(name) + "/inside", "x");
    return path;
  }
  void Unblock(const std::string& path) { fs::remove_all(path); }

  test::TestDir dir;
  ScriptedMessages messages;
};

// Retry reads again and meets the same folder, the second box is cancelled, and reads then return
// their defaults; SaveAtFree false keeps the destructor from writing to the blocked path.
TEST_F(IniLmIniFailures, ReadErrorRetryThenCancelLeavesDefaults) {
  const std::string path = Blocked("locked.ini");
  messages.Answers = {mbRetry, mbCancel};
  TLmIni ini(path, &messages);
  EXPECT_EQ(ini.ReadString("S", "K", "default"), "default");
  ASSERT_EQ(messages.Records.size(), 2u);
  const auto& box = messages.Records[0];
  EXPECT_EQ(box.kind, MsgKind::Error);
  EXPECT_EQ(box.buttons, mbRetry | mbCancel);
  const std::string expected =
      "Fehler beim Lesen der Einstellungs-Datei \"" + path + "\".\r\n\r\n"
      "ACHTUNG: Wenn Sie diese Meldung schließen oder Abbrechen wählen, werden Ihre "
      "Programm-Einstellungen auf den *Auslieferungszustand* zurückgesetzt.\r\n\r\n";
  EXPECT_TRUE(StartsWith(box.text, expected)) << box.text;
  EXPECT_GT(box.text.size(), expected.size());  // the system's own message follows
  ini.SaveAtFree = false;
}

TEST_F(IniLmIniFailures, ReadErrorRetrySucceeds) {
  const std::string path = Blocked("locked.ini");
  // Show records the box, removes the folder, writes a UTF-16LE file with byte order mark and LF
  // line ends, then answers Retry, so the next read attempt succeeds with one box.
  struct Unlocking : ScriptedMessages {
    std::function<void()> fix;
    MsgResult Show(MsgKind kind, const std::string& text, MsgButtons buttons,
                   MsgButton def) override {
      ScriptedMessages::Show(kind, text, buttons, def);
      fix();  // the user fixed the problem
      return mbRetry;
    }
  } unlocking;
  unlocking.fix = [&] {
    Unblock(path);
    dir.WriteFile("locked.ini", "\xFF\xFE" "[\0S\0]\0\n\0K\0=\0v\0"s);
  };
  TLmIni ini(path, sifUnicode, &unlocking);
  EXPECT_EQ(unlocking.Records.size(), 1u);
  EXPECT_EQ(ini.ReadString("S", "K", ""), "v");
}

// Without a message handler a read error shows nothing and leaves the INI empty.
TEST_F(IniLmIniFailures, ReadErrorWithoutMessagesGivesAnEmptyIni) {
  TLmIni ini(Blocked("locked.ini"));
  EXPECT_TRUE(ini.ReadSections().empty());
  ini.SaveAtFree = false;
}

// The folder appears only after the write, so the in-memory value exists when saving fails; Retry
// repeats the save, Cancel ends it with Changed still true and the value still readable.
TEST_F(IniLmIniFailures, WriteErrorRetryAndCancelKeepTheContent) {
  const std::string path = dir / "s.ini";
  messages.Answers = {mbRetry, mbCancel};
  TLmIni ini(path, sifUnicode, &messages);
  ini.WriteString("S", "K", "v");
  Blocked("s.ini");
  ini.UpdateFile();
  ASSERT_EQ(messages.Records.size(), 2u);  // shown, retried, shown again, cancelled
  const std::string expected =
      "Fehler beim Speichern der Einstellungs-Datei \"" + path + "\".\r\n\r\n"
      "ACHTUNG: Wenn Sie diese Meldung schließen oder \"Abbrechen\" wählen, werden Ihre "
      "Programm-Einstellungen nicht gespeichert.\r\n\r\n";
  EXPECT_TRUE(StartsWith(messages.Records[0].text, expected)) << messages.Records[0].text;
  EXPECT_EQ(messages.Records[0].buttons, mbRetry | mbCancel);
  EXPECT_TRUE(ini.Changed);
  EXPECT_EQ(ini.ReadString("S", "K", ""), "v");
  // Only the blocking folder remains in the test folder, so the failed save leaves no other file
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

  Unblock(path);
  ini.UpdateFile();
  EXPECT_FALSE(ini.Changed);
  EXPECT_TRUE(fs::is_regular_file(path));
}

// Without a message handler the failed save is silent and Changed stays true.
TEST_F(IniLmIniFailures, WriteErrorWithoutMessagesKeepsChanged) {
  TLmIni ini(dir / "s.ini", sifUnicode);
  ini.WriteString("S", "K", "v");
  Blocked("s.ini");
  ini.UpdateFile();
  EXPECT_TRUE(ini.Changed);
  ini.SaveAtFree = false;
}

TEST_F(IniLmIniFailures, ClosingTheWriteBoxOnFreeGivesUp) {
  const std::string path = dir / "s.ini";
  {
    TLmIni ini(path, sifUnicode, &messages);
    ini.WriteString("S", "K", "v");
    Blocked("s.ini");
  }  // the console answers the default button: cancel, not an endless retry
  EXPECT_EQ(messages.Records.size(), 1u);
}

// In XML a backslash in a section name nests a section element named by the last part, keys become
// element names with an N before a leading digit and _x0020_ for a space, and text escapes <, >
// and & while double quotes stay.
TEST(IniLmIni, XmlLayout) {
  test::TestDir dir;
  const std::string path = dir / "s.xml";
  {
    TLmIni ini(path, sifXML);
    ini.WriteString("Main", "Name", "a<b>&\"c\"");
    ini.WriteString("Main\\Sub", "1", "one");
    ini.WriteString("Main\\Sub", "My Key", "spaced");
    ini.WriteInteger("Other", "Count", 3);
  }
  const std::string xml = dir.ReadFile("s.xml");
  EXPECT_TRUE(StartsWith(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"))
      << xml;
  EXPECT_NE(xml.find("<ini>"), std::string::npos);
  EXPECT_NE(xml.find("<section name=\"Main\">"), std::string::npos);
  EXPECT_NE(xml.find("<Name>a&lt;b&gt;&amp;\"c\"</Name>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<section name=\"Sub\">"), std::string::npos);
  EXPECT_NE(xml.find("<N1>one</N1>"), std::string::npos);
  EXPECT_NE(xml.find("<My_x0020_Key>spaced</My_x0020_Key>"), std::string::npos) << xml;

  TLmIni back(path, sifXML);
  // Reading rebuilds full section paths and finds keys by their plain names, but ReadSection lists
  // the encoded element names.
  EXPECT_EQ(back.ReadSections(), (Lines{"Main", "Main\\Sub", "Other"}));
  EXPECT_EQ(back.ReadString("main", "name", ""), "a<b>&\"c\"");
  EXPECT_EQ(back.ReadString("Main\\Sub", "1", ""), "one");
  EXPECT_EQ(back.ReadString("Main\\Sub", "My Key", ""), "spaced");
  EXPECT_EQ(back.ReadSection("Main\\Sub"), (Lines{"N1", "My_x0020_Key"}));
  EXPECT_EQ(back.ReadSectionValues("Other"), (Lines{"Count=3"}));
  EXPECT_EQ(back.ReadInteger("Other", "Count", 0), 3);
  back.EraseSection("Main");  // the nested section stays
  EXPECT_EQ(back.ReadSections(), (Lines{"Main\\Sub", "Other"}));
  back.SaveAtFree = false;
}

// An element left open makes the whole file a read error; after the single box the INI starts
// empty.
TEST(IniLmIni, DamagedXmlIsAReadError) {
  test::TestDir dir;
  ScriptedMessages messages;
  const std::string path = dir.WriteFile("bad.xml", "<ini><section name=\"A\"><K>v</section>");
  TLmIni ini(path, sifXML, &messages);
  ASSERT_EQ(messages.Records.size(), 1u);
  EXPECT_TRUE(StartsWith(messages.Records[0].text, "Fehler beim Lesen der Einstellungs-Datei"));
  EXPECT_TRUE(ini.ReadSections().empty());
  ini.WriteString("A", "K", "new");  // the document is usable again
  EXPECT_EQ(ini.ReadString("A", "K", ""), "new");
  ini.SaveAtFree = false;
}

// SetStrings marks the INI changed, and SaveToStream writes the lines as plain bytes without byte
// order mark.
TEST(IniLmIni, StreamsAndSetStrings) {
  TLmIni ini("", sifUnicode);
  ini.SetStrings(Lines{"[S]", "K=v"});
  EXPECT_TRUE(ini.Changed);
  std::ostringstream out;
  ini.SaveToStream(out);
  EXPECT_EQ(out.str(), "[S]\r\nK=v\r\n\r\n");

  TLmIni other("", sifANSI);
  // The UTF-16LE byte order mark decides how the stream is read, even for an ANSI instance.
  std::istringstream in("\xFF\xFE" "[\0T\0]\0\r\0\n\0A\0=\0\xE4\0"s);
  other.LoadFromStream(in);
  EXPECT_EQ(other.ReadString("T", "A", ""), "ä");

  TLmIni xml("", sifXML);
  // SetStrings on an XML instance parses the document, so element N2 is found under key "2".
  xml.SetStrings("<?xml version=\"1.0\"?><ini><section name=\"X\"><N2>two</N2></section></ini>"s);
  EXPECT_EQ(xml.ReadString("X", "2", ""), "two");
  std::ostringstream xmlOut;
  xml.SaveToStream(xmlOut);
  EXPECT_NE(xmlOut.str().find("<N2>two</N2>"), std::string::npos);
}

// Registry keys live as files under XDG_CONFIG_HOME, so the test points it at its folder and
// restores or unsets it at the end. The key with ".." parts lands in the folder that contains
// RegistryFolder(), a lowercase key opens the same data, and SetStrings and SaveToStream throw
// EIniFileError.
TEST(IniLmIni, RegistryBackEnd) {
  test::TestDir dir;
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
  const std::string key = "Software\\Veltrum\\Listwright\\..\\..\\Window";
  {
    TLmIni ini(key, sifRegistry);
    ini.SaveAtFree = false;  // registry writes persist anyway
    ini.WriteInteger("Main", "Left", 10);
    EXPECT_THROW(ini.SetStrings("[A]"s), EIniFileError);
    std::ostringstream out;
    EXPECT_THROW(ini.SaveToStream(out), EIniFileError);
  }
  const std::string file = RegistryKeyPath(key);
  EXPECT_TRUE(StartsWith(file, dir.Path() + "/Veltrum/Listwright/Registry/"));
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::path(file).parent_path(), fs::path(RegistryFolder()).parent_path());
  {
    TLmIni ini("software\\veltrum\\listwright\\..\\..\\window", sifRegistry);
    EXPECT_EQ(ini.ReadInteger("Main", "Left", 0), 10);
  }
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace lw
