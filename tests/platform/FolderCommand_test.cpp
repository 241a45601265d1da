/*
 * Tests the folder context-menu commands with XDG_DATA_HOME pointed at a fresh TestDir.
 * FolderCmdInstall writes a desktop entry and a KDE service menu there. FolderCmdGetCaption reads
 * the caption back, and FolderCmdRemove deletes exactly those two files. The desktop-entry quoting
 * and escaping helpers are checked on their own.
 */
#include "platform/FolderCommand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "support/TestDir.h"

namespace lw {
namespace {

class FolderCommandTest : public ::testing::Test {
 protected:
  // The third argument overwrites any value already set, so all files land inside the test folder.
  void SetUp() override { setenv("XDG_DATA_HOME", dir.Path().c_str(), 1); }
  // Unsetting keeps later tests from seeing a variable that points at a removed folder.
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }
  test::TestDir dir;
};

TEST_F(FolderCommandTest, InstallWritesBothEntriesAndRemoveDeletesExactlyThem) {
  // An unrelated entry that removal must leave in place.
  dir.WriteFile("applications/other.desktop", "[Desktop Entry]\nName=Other\n");
  const std::string error = FolderCmdInstall(
      "VeltrumListwright", "Ordner drucken mit Veltrum Listwright...",
      {"/opt/my apps/listwright", "Dir=%f"});
  ASSERT_EQ(error, "");
  const FolderCommandFiles files = FolderCommandPaths("VeltrumListwright");
  const std::string entry = dir.ReadFile(files.DesktopEntry);
  EXPECT_NE(entry.find("Name=Ordner drucken mit Veltrum Listwright...\n"), std::string::npos);
  // The program path contains a blank and is quoted, while the argument with its field code stays
  // bare.
  EXPECT_NE(entry.find("Exec=\"/opt/my apps/listwright\" Dir=%f\n"), std::string::npos);
  EXPECT_NE(entry.find("MimeType=inode/directory;\n"), std::string::npos);
  const std::string menu = dir.ReadFile(files.ServiceMenu);
  EXPECT_NE(menu.find("X-KDE-ServiceTypes=KonqPopupMenu/Plugin"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(files.ServiceMenu.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);  // KDE only offers executable service menus

  EXPECT_EQ(FolderCmdGetCaption("VeltrumListwright"), "Ordner drucken mit Veltrum Listwright...");

  ASSERT_EQ(FolderCmdRemove("VeltrumListwright"), "");
  EXPECT_FALSE(std::filesystem::exists(files.DesktopEntry));
  EXPECT_FALSE(std::filesystem::exists(files.ServiceMenu));
  EXPECT_TRUE(std::filesystem::exists(dir / "applications/other.desktop"));
  EXPECT_EQ(FolderCmdGetCaption("VeltrumListwright"), "");
  EXPECT_EQ(FolderCmdRemove("VeltrumListwright"), "");  // removing twice is fine
}

TEST_F(FolderCommandTest, CaptionCannotInjectKeysAndNameCannotLeaveTheFolder) {
  // The name contains parent-folder steps, and the caption holds a newline and a backslash.
  ASSERT_EQ(FolderCmdInstall("../../evil", "Drucken\nExec=rm -rf ~\\x", {"/bin/lw", "Dir=%f"}), "");
  const FolderCommandFiles files = FolderCommandPaths("../../evil");
  // Despite the "../" in the name, the entry stays directly in the applications folder.
  EXPECT_EQ(std::filesystem::path(files.DesktopEntry).parent_path(), dir / "applications");
  const std::string entry = dir.ReadFile(files.DesktopEntry);
  // The newline is written as \n and the backslash is doubled, so the caption stays on a single
  // Name line; reading it back restores the original text.
  EXPECT_NE(entry.find("Name=Drucken\\nExec=rm -rf ~\\\\x\n"), std::string::npos);
  EXPECT_EQ(FolderCmdGetCaption("../../evil"), "Drucken\nExec=rm -rf ~\\x");
}

TEST(DesktopExec, QuotingOfArguments) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/usr/bin/listwright", "/usr/bin/listwright"},
      {"/opt/a b/lw", "\"/opt/a b/lw\""},
      {"/opt/$x`y\"z\\", "\"/opt/\\$x\\`y\\\"z\\\\\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopExecQuote(c.in), c.out) << c.in;
  // Escaping and unescaping must give back a leading blank, a tab and a trailing backslash
  // unchanged.
  EXPECT_EQ(DesktopUnescapeValue(DesktopEscapeValue(" lead\ttab\\")), " lead\ttab\\");
}

}  // namespace
}  // namespace lw
