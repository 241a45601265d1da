/*
 * Tests three settings-path helpers. SettingsFolderFor builds the settings folder from given
 * XDG_CONFIG_HOME and HOME values. RegistryKeyFileName turns a registry key path into one file
 * name that stays inside that folder. MakeFolders creates a folder together with its parents and
 * reports failure through an errno value.
 */
#include "foundation/SettingsPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestDir.h"

namespace lw {
namespace {

TEST(SettingsPaths, FolderFromEnvironment) {
  EXPECT_EQ(SettingsFolderFor("/cfg", "/home/u"), "/cfg/Veltrum/Listwright/");
  // A trailing slash on the config path is not doubled.
  EXPECT_EQ(SettingsFolderFor("/cfg/", "/home/u"), "/cfg/Veltrum/Listwright/");
  EXPECT_EQ(SettingsFolderFor(nullptr, "/home/u"), "/home/u/.config/Veltrum/Listwright/");
  // A null or empty config path falls back to HOME plus ".config".
  EXPECT_EQ(SettingsFolderFor("", "/home/u"), "/home/u/.config/Veltrum/Listwright/");
  // A relative XDG_CONFIG_HOME is not valid and is ignored.
  EXPECT_EQ(SettingsFolderFor("rel/cfg", "/home/u"), "/home/u/.config/Veltrum/Listwright/");
  // With neither variable set, the result must still be an absolute path.
  const std::string noHome = SettingsFolderFor(nullptr, nullptr);
  EXPECT_EQ(noHome.front(), '/');
}

// Backslashes, slashes, a leading dot, NUL and "%" itself are percent-encoded, and outer
// backslashes are dropped. Letters are lowered. Encoding "%" keeps different keys from ever giving
// the same name.
TEST(SettingsPaths, RegistryKeyNamesStayInTheirFolder) {
  const struct {
    std::string_view key;
    const char* file;
  } cases[] = {
      {"Software\\Veltrum\\Listwright\\Window", "software%5Cveltrum%5Clistwright%5Cwindow.ini"},
      {"\\SOFTWARE\\Veltrum\\", "software%5Cveltrum.ini"},
      {"..", "%2E..ini"},
      {"../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd.ini"},
      {".hidden", "%2Ehidden.ini"},
      {"", "%.ini"},
      {"a%b", "a%25b.ini"},
      {std::string_view("a\0b", 3), "a%00b.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string name = RegistryKeyFileName(c.key);
    EXPECT_EQ(name, c.file);
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_NE(name.front(), '.');
  }
  EXPECT_EQ(RegistryKeyFileName("Ä"), RegistryKeyFileName("ä"));  // keys ignore letter case

  // A key longer than a file name may be is shortened below 255 bytes and still stays distinct
  // from a key that is one character longer.
  const std::string longKey(1000, 'k');
  const std::string shortened = RegistryKeyFileName(longKey);
  EXPECT_LT(shortened.size(), 255u);
  EXPECT_NE(shortened, RegistryKeyFileName(longKey + "x"));
}

TEST(SettingsPaths, MakeFoldersCreatesMissingParents) {
  test::TestDir dir;
  EXPECT_TRUE(MakeFolders(dir / "a/b/c/"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(MakeFolders(dir / "a/b"));  // already there
  dir.WriteFile("file", "x");
  // A path that runs through a regular file fails, and the result carries ENOTDIR in Errno.
  EXPECT_EQ(MakeFolders(dir / "file/sub").Errno, ENOTDIR);
}

}  // namespace
}  // namespace lw
