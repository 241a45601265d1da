#include "platform/MimeTypes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
}  // namespace lw
