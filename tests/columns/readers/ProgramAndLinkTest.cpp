// Version resources of programs and shell links.

#include <gtest/gtest.h>

#include <cstdio>

#include "columns/readers/DocFixtures.h"
#include "columns/readers/DocInfo.h"
#include "columns/readers/PeVersion.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// Builds the path of a checked-in sample under the source tree, so the tests do not depend on the
// working directory.
std::string Fixture(const std::string& name) {
  return test::SourceDir() + "/tests/fixtures/documents/" + name;
}

// Reads the version resource of a real library and checks each string against fixed values and,
// when exiftool is installed, against what exiftool reports for the same file.
TEST(VersionResourceTest, RealLibraryAgreesWithExiftool) {
  const auto path = Fixture("mono-Accessibility.dll");
  TFileVersionInfo info;
  ASSERT_TRUE(GetFileVersionInfo(path, info));
  EXPECT_EQ(info.CompanyName, "Mono development team");
  EXPECT_EQ(info.FileVersion, "4.6.57.0");
  EXPECT_EQ(info.ProductName, "Mono Common Language Infrastructure");
  EXPECT_EQ(info.Copyright, "(c) Various Mono authors");
  EXPECT_EQ(info.InternalName, "Accessibility");
  EXPECT_EQ(info.OriginalFileName, "Accessibility.dll");
  EXPECT_EQ(info.FileFunction, "DLL");
  // None of the three flags may be set for this library.
  EXPECT_FALSE(info.DebugBuild || info.PreRelease || info.Patched);
  EXPECT_EQ(info.FileType, "");
  // exiftool trims the blanks some values carry, and shows "-" for empty ones.
  auto trimmed = [](std::string v) {
    while (!v.empty() && v.back() == ' ') v.pop_back();
    while (!v.empty() && v.front() == ' ') v.erase(0, 1);
    return v.empty() ? std::string("-") : v;
  };
  // The comparison runs only when test::Exiftool returns a value, so a machine without exiftool
  // still passes; the order of the list below must match the order of the tags asked for.
  if (auto ex = test::Exiftool(path, {"CompanyName", "FileDescription", "FileVersion",
                                      "InternalName", "LegalCopyright", "OriginalFileName",
                                      "ProductName", "ProductVersion", "Comments"})) {
    const std::vector<std::string> ours = {
        trimmed(info.CompanyName),  trimmed(info.FileDescription),  trimmed(info.FileVersion),
        trimmed(info.InternalName), trimmed(info.Copyright),        trimmed(info.OriginalFileName),
        trimmed(info.ProductName),  trimmed(info.ProductVersion),   trimmed(info.Comments)};
    EXPECT_EQ(*ex, ours);
  }
}

// A program with no version resource, a text file named .exe and an "MZ" file of zeros too short
// for any new header all make the reader return false; the middle call also hands over a
// diagnostic to fill.
TEST(VersionResourceTest, ProgramsWithoutResourceAndNonPrograms) {
  TFileVersionInfo info;
  EXPECT_FALSE(GetFileVersionInfo(Fixture("nsis-modern.exe"), info));  // no version resource
  test::TestDir dir;
  ReadDiagnostic diag;
  EXPECT_FALSE(GetFileVersionInfo(dir.WriteFile("text.exe", "hello"), info, &diag));
  EXPECT_FALSE(GetFileVersionInfo(dir.WriteFile("dos.exe", "MZ" + std::string(100, '\0')), info));
}

TEST(VersionResourceTest, DamagedCopiesNeverThrowOrFillFields) {
  test::TestDir dir;
  std::string data;
  {
    // The sample is read whole into memory so that damaged copies can be written from it.
    std::FILE* f = std::fopen(Fixture("mono-Accessibility.dll").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) data.append(buf, n);
    std::fclose(f);
  }
  // Cut the file at many points and flip bytes all over the headers and the resource.
  for (std::size_t cut = 64; cut < data.size(); cut += 1021) {
    TFileVersionInfo info;
    // The result is ignored: the reader only has to return without throwing or crashing on each
    // truncated copy, cut at 64, 1085, 2106 and so on, 1021 bytes apart.
    GetFileVersionInfo(dir.WriteFile("cut.dll", data.substr(0, cut)), info);
  }
  for (std::size_t at = 0; at < data.size(); at += 29) {
    std::string bad = data;
    // Inverting every bit of every 29th byte reaches header bytes and resource bytes alike.
    bad[at] = static_cast<char>(~bad[at]);
    TFileVersionInfo info;
    // A failed read must leave CompanyName empty; the byte offset is printed so the failing copy
    // can be found.
    if (!GetFileVersionInfo(dir.WriteFile("flip.dll", bad), info)) {
      EXPECT_EQ(info.CompanyName, "") << at;
    }
  }
}

// FileFunctionText turns a file type and subtype pair into text; pairs the table gives no name get
// an empty string, and for type 5 the subtype is printed as eight hex digits, as 0x1A2B shows.
TEST(VersionResourceTest, FileFunctionTable) {
  const struct {
    std::uint32_t type, subtype;
    const char* text;
  } cases[] = {
      {0, 0, "Unknown"},          {1, 9, "Application"},          {2, 0, "DLL"},
      {3, 0, "Unknown Driver"},   {3, 8, "InstallableDriver"},    {3, 10, "Communications Driver"},
      {3, 11, ""},                {4, 3, "Truetype Font"},        {4, 9, "Unknown Font"},
      {5, 0x1A2B, "Virtual Defice Identifier = 00001A2B"},        {7, 0, "Static-link Library"},
      {6, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileFunctionText(c.type, c.subtype), c.text) << c.type;
}

TEST(VersionResourceTest, ExecutableKindFromHeaders) {
  using readers::ExecutableKind;
  auto kind = [](std::string bytes) {
    const readers::MemoryByteSource s(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return readers::DetectExecutableKind(s);
  };
  // A 256-byte buffer with "MZ" at the start; the byte at 0x3C sets the header offset to 0x80,
  // because the other three offset bytes stay zero.
  std::string pe(0x100, '\0');
  pe[0] = 'M', pe[1] = 'Z', pe[0x3C] = static_cast<char>(0x80);
  pe.replace(0x80, 4, std::string("PE\0\0", 4));
  EXPECT_EQ(kind(pe), ExecutableKind::PortableExe);
  // Same offset; only the two signature bytes change.
  pe.replace(0x80, 2, "NE");
  EXPECT_EQ(kind(pe), ExecutableKind::NewExe);
  // Offset 0xF0 lies inside the buffer but reads zeros, so no signature is found and only the "MZ"
  // stub is recognised.
  pe[0x3C] = static_cast<char>(0xF0);  // points into nothing useful
  EXPECT_EQ(kind(pe), ExecutableKind::Dos);
  // Two bytes are enough for Dos; the reversed pair is not accepted as a stub.
  EXPECT_EQ(kind("MZ"), ExecutableKind::Dos);
  EXPECT_EQ(kind("ZM"), ExecutableKind::None);
}

TEST(ShellLinkTest, DescriptionAndTarget) {
  test::TestDir dir;
  // The link is built once with wide strings and once with narrow ones, and both must read back
  // the same text.
  for (const bool unicode : {true, false}) {
    const auto path = dir.WriteFile(unicode ? "u.lnk" : "a.lnk",
                                    test::ShellLink("Mein Kommentar", "C:\\Programme\\app.exe",
                                                    "--start", unicode));
    readers::TShellLinkInfo info;
    ASSERT_TRUE(GetLinkInfo(path, info)) << unicode;
    EXPECT_EQ(info.Description, "Mein Kommentar");
    EXPECT_EQ(info.TargetPath, "C:\\Programme\\app.exe");
    EXPECT_EQ(info.Arguments, "--start");
    EXPECT_EQ(info.IconLocation, info.TargetPath);  // no icon of its own
    // When exiftool is present, its Description, LocalBasePath and CommandLineArguments must equal
    // the three fields.
    if (auto ex = test::Exiftool(path, {"Description", "LocalBasePath", "CommandLineArguments"})) {
      const std::vector<std::string> ours = {info.Description, info.TargetPath, info.Arguments};
      EXPECT_EQ(*ex, ours);
    }
  }
}

TEST(ShellLinkTest, InvalidLinksAreEmpty) {
  test::TestDir dir;
  // One valid link is the source of the damaged cases below.
  const std::string good = test::ShellLink("Kommentar", "C:\\x", "", true);
  std::string badClsid = good;
  // Byte 5 lies inside the 16-byte class id that follows the 4-byte header size, so the link no
  // longer carries the expected class id.
  badClsid[5] = 'X';
  std::string longCount = good;
  // The two bytes before the wide-string comment hold its character count; 0xFFFF asks for far
  // more characters than the file holds.
  const std::size_t nameAt = good.find(test::Utf16("Kommentar")) - 2;
  test::PutU16(longCount, nameAt, 0xFFFF);
  // Empty file, plain text, the 0x4C-byte header plus 10 more bytes, the wrong class id and the
  // oversized count; each must fail with an empty description and a diagnostic that is not ok.
  const std::string cases[] = {"", "not a link", good.substr(0, 0x4C + 10), badClsid, longCount};
  for (const auto& c : cases) {
    readers::TShellLinkInfo info;
    ReadDiagnostic diag;
    EXPECT_FALSE(GetLinkInfo(dir.WriteFile("x.lnk", c), info, &diag));
    EXPECT_EQ(info.Description, "");
    EXPECT_FALSE(diag.ok());
  }
}

}  // namespace
}  // namespace lw
