/*
 * Checks two small readers: the HTML title reader and the Internet-shortcut URL reader. Each has a
 * pure function that takes text, checked with tables of named cases, and a file wrapper that takes
 * a directory descriptor and a path. The wrapper writes the value into an out string and returns
 * whether the file could be read at all.
 */
#include "columns/TextFileReaders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TestDir.h"

namespace lw {
namespace {

// The cases show these rules: tag names match in any case, and CR, LF or CRLF inside the title
// each become one space. Entities and surrounding blanks are kept as written, a title tag with
// attributes is not matched, only the first title counts, and an unclosed title runs to the end of
// the text. Bytes that are not valid UTF-8 are read as windows-1252, as the case name says.
TEST(HtmlTitle, Cases) {
  struct Case {
    const char* name;
    std::string text;
    const char* title;
  };
  const Case cases[] = {
      {"one line", "<html><head><TITLE>Hallo Welt</title></head>", "Hallo Welt"},
      {"three lines", "<html>\r\n<title>Erste\r\nZweite\nDritte</TITLE> rest\n", "Erste Zweite Dritte"},
      {"kept as written", "<title>  A &amp; B  </title>", "  A &amp; B  "},
      {"attributes do not match", "<title lang=\"de\">X</title>", ""},
      {"no title", "<html><body>nichts</body></html>", ""},
      {"only the first title", "<title>a</title>\n<title>b</title>", "a"},
      {"unclosed at end of file", "<title>offen\nweiter", "offen weiter"},
      {"cr line ends", "x\r<title>A\rB</title>", "A B"},
      {"utf-8 stays", "<title>Grüße</title>", "Grüße"},
      {"windows-1252", "<title>Gr\xfc\xdf" "e \x80</title>", "Grüße €"},
  };
  // The case name is streamed into the failure message, so a failing row names itself.
  for (const Case& c : cases) EXPECT_EQ(HtmlTitleFromText(c.text), c.title) << c.name;
}

TEST(HtmlTitle, ReadsFilesOnlyWhenRegular) {
  test::TestDir dir;
  dir.WriteFile("page.html", "<HTML>\n<Title>Seite\neins\n</TITLE>\n");
  std::string title;
  EXPECT_TRUE(ReadHtmlTitle(AT_FDCWD, (dir / "page.html").c_str(), title));
  // The line break before </TITLE> becomes a space too, which leaves the trailing blank.
  EXPECT_EQ(title, "Seite eins ");

  ASSERT_EQ(mkfifo((dir / "pipe.html").c_str(), 0600), 0);
  // A FIFO is refused without reading, so the call returns at once instead of waiting for a
  // writer, and the out string is still cleared.
  EXPECT_FALSE(ReadHtmlTitle(AT_FDCWD, (dir / "pipe.html").c_str(), title));  // never blocks
  EXPECT_EQ(title, "");
  EXPECT_FALSE(ReadHtmlTitle(AT_FDCWD, (dir / "missing.html").c_str(), title));
}

TEST(HtmlTitle, OnlyTheHeadOfAHugeFileIsSearched) {
  test::TestDir dir;
  // 3 << 20 is 3,145,728 bytes, so the second file's title starts beyond that offset.
  const std::string filler(3 << 20, 'x');  // three megabytes on one line
  dir.WriteFile("vorne.htm", "<title>Vorne</title>" + filler);
  dir.WriteFile("hinten.htm", filler + "<title>Hinten</title>");
  std::string title;
  EXPECT_TRUE(ReadHtmlTitle(AT_FDCWD, (dir / "vorne.htm").c_str(), title));
  EXPECT_EQ(title, "Vorne");
  // The result is still true: the file was read, and only its head held no title.
  EXPECT_TRUE(ReadHtmlTitle(AT_FDCWD, (dir / "hinten.htm").c_str(), title));
  EXPECT_EQ(title, "");  // not in the head: not read
}

// Latin-1 text as UTF-16 LE bytes with byte-order mark.
std::string Utf16LEWithMark(std::string_view latin1) {
  // FF FE is the little-endian byte-order mark. Each byte c then becomes the pair c, 0, which is
  // its UTF-16 LE code unit, so this holds only for characters below 256.
  std::string out = "\xff\xfe";
  for (char c : latin1) {
    out += c;
    out += '\0';
  }
  return out;
}

// Section and key names match in any case, and blanks and quotes around the value are dropped. URL
// counts only inside [InternetShortcut], even after other keys, and a UTF-16 file with a mark is
// decoded.
TEST(InternetShortcut, Cases) {
  struct Case {
    const char* name;
    std::string text;
    const char* url;
  };
  const Case cases[] = {
      {"plain", "[InternetShortcut]\r\nURL=https://example.org/a?b=1\r\n", "https://example.org/a?b=1"},
      {"case and blanks", "[internetshortcut]\n  url =  \"http://x.de\"  \n", "http://x.de"},
      {"other section first", "[DEFAULT]\nURL=http://wrong\n[InternetShortcut]\nIconIndex=0\nURL=http://right\n", "http://right"},
      {"key only in a later section", "[InternetShortcut]\nIconIndex=0\n[Other]\nURL=http://no\n", ""},
      {"utf-16 file", Utf16LEWithMark("[InternetShortcut]\nURL=h://\xe4\n"), "h://ä"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(InternetShortcutUrlFromText(c.text), c.url) << c.name;
}

TEST(InternetShortcut, ReadsFile) {
  test::TestDir dir;
  dir.WriteFile("link.url", "[InternetShortcut]\nURL=https://example.org\n");
  std::string url;
  EXPECT_TRUE(ReadInternetShortcutUrl(AT_FDCWD, (dir / "link.url").c_str(), url));
  EXPECT_EQ(url, "https://example.org");
  // A missing file gives false and leaves url empty, not holding the previous value.
  EXPECT_FALSE(ReadInternetShortcutUrl(AT_FDCWD, (dir / "none.url").c_str(), url));
  EXPECT_EQ(url, "");
}

}  // namespace
}  // namespace lw
