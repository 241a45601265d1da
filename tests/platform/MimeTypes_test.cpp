/*
 * Checks MimeTypes lookups by name and file mode alone, where a non-regular mode such as a FIFO
 * overrides the suffix. It also checks lookups by contents, read through a folder descriptor, when
 * a suffix names several types.
 */
#include "platform/MimeTypes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TestDir.h"

namespace lw {
namespace {

TEST(MimeTypes, GermanDescriptionsByName) {
  MimeTypes mime;
  struct Case {
    const char* name;
    std::uint32_t mode;
    const char* type;
    const char* description;
  };
  // A mode of 0 leaves the decision to the name. An unknown suffix gives application/octet-stream
  // with the German word for unknown, and the FIFO's description only has to be non-empty.
  const Case cases[] = {
      {"bericht.pdf", 0, "application/pdf", "PDF-Dokument"},
      {"FOTO.JPG", S_IFREG | 0644, "image/jpeg", "JPEG-Bild"},
      {"ohne-endung", 0, "application/octet-stream", "unbekannt"},
      {"pipe.pdf", S_IFIFO | 0600, "inode/fifo", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mime.TypeNameForFile(c.name, c.mode), c.type) << c.name;
    const std::string d = mime.DescriptionForFile(c.name, c.mode);
    if (c.description) {
      EXPECT_EQ(d, c.description) << c.name;
    } else {
      EXPECT_FALSE(d.empty()) << c.name;
    }
  }
  EXPECT_EQ(mime.Description("no/such-type"), "unbekannt");
}

TEST(MimeTypes, NamesOfSeveralTypesAreDecidedByTheContents) {
  MimeTypes mime;
  test::TestDir dir;
  dir.WriteFile("Modul.pm", "package Veltrum::Liste;\n\nsub neu { return bless {}, shift }\n1;\n");
  dir.WriteFile("Satz.pm", std::string("\x00\x05\x99\xFF\x00\x01PM", 8) + std::string(600, '\x03'));
  dir.WriteFile("Notiz.txt", std::string("\x00\x05\x99\xFF", 4));
  ASSERT_EQ(mkfifo((dir / "Rohr.pm").c_str(), 0600), 0);
  // The folder descriptor lets TypeNameForFile open each name relative to it in order to read the
  // contents.
  const int fd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct Case {
    const char* name;
    const char* type;
  };
  const Case cases[] = {
      {"Modul.pm", "application/x-perl"},      // text: the Perl module
      {"Satz.pm", "application/x-pagemaker"},  // binary: the PageMaker document
      {"Notiz.txt", "text/plain"},             // one type by name: the name decides
      {"Rohr.pm", "application/x-pagemaker"},  // a FIFO is never opened: by name alone
      {"fehlt.pm", "application/x-pagemaker"},
  };
  // The missing fehlt.pm cannot be read, so it also falls back to the name and ends up with the
  // same type as the FIFO.
  for (const Case& c : cases) EXPECT_EQ(mime.TypeNameForFile(c.name, 0, fd, c.name), c.type) << c.name;
  close(fd);
}

}  // namespace
}  // namespace lw
