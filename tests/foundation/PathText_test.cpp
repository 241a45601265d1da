/*
 * Tests how paths split into folder, name and extension, and how the two trim helpers differ.
 */
#include "foundation/PathText.h"

#include <gtest/gtest.h>

#include "foundation/TextTools.h"

namespace lw {
namespace {

TEST(PathText, PartsOfAPath) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
  };
  // The root keeps "/" as its folder, a trailing slash leaves an empty name, a dot in the folder
  // is ignored, only the last extension counts, and a name that starts with a dot is taken whole
  // as its extension.
  const Case cases[] = {
      {"/home/anna/liste.csv", "/home/anna", "liste.csv", ".csv"},
      {"/liste.csv", "/", "liste.csv", ".csv"},
      {"liste.csv", "", "liste.csv", ".csv"},
      {"/", "/", "/", ""},
      {"", "", "", ""},
      {"ordner/", "ordner", "", ""},
      {"a.d/Liste", "a.d", "Liste", ""},
      {"archiv.tar.gz", "", "archiv.tar.gz", ".gz"},
      {"/home/.profile", "/home", ".profile", ".profile"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(NameOf(c.path), c.name) << c.path;
    EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
  }
}

TEST(TextTools, TrimmingBlanksOrControls) {
  // Only spaces and tabs are trimmed, so line breaks survive, as the next case shows.
  EXPECT_EQ(TrimBlanks(" \t csv \t"), "csv");
  EXPECT_EQ(TrimBlanks("\r\nzeile\r\n"), "\r\nzeile\r\n");
  EXPECT_EQ(TrimBlanks("   "), "");
  // Removes line breaks, other control bytes and blanks at both ends, but keeps the inner space.
  EXPECT_EQ(TrimControls("\r\n /home/a b \x01\n"), "/home/a b");
  EXPECT_EQ(TrimControls("\xC3\xA4 "), "\xC3\xA4");  // bytes of UTF-8 are not blanks
  EXPECT_EQ(TrimControls(""), "");
}

}  // namespace
}  // namespace lw
