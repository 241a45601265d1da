// Pictures of listed files loaded small, as the previews of the page formats load them: what
// any picture reader should give, and what a hostile or damaged file must never do (hang, use
// unbounded memory, or yield a picture).
#include "platform/PictureLoader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <sys/stat.h>

#include <string>

#include "support/TestDir.h"

namespace lw::test {
namespace {

std::string Encoded(int width, int height, const char* format, QColor color = Qt::red) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

/// A PNG whose header claims `width` x `height` pixels, followed by a little data only.
std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
  std::string png = Encoded(4, 4, "PNG");
  for (int i = 0; i < 4; ++i) {
    png[16 + static_cast<std::size_t>(i)] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
    png[20 + static_cast<std::size_t>(i)] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
  }
  return png;
}

TEST(PictureLoader, FitsPicturesAndRefusesWhatCannotOrMustNotBeDecoded) {
  TestDir dir;
  dir.WriteFile("gross.jpg", Encoded(3000, 2000, "JPEG"));
  dir.WriteFile("klein.png", Encoded(40, 30, "PNG", Qt::blue));
  dir.WriteFile("hoch.bmp", Encoded(100, 400, "BMP"));
  dir.WriteFile("falsch.jpg", Encoded(64, 48, "PNG"));  // the extension lies
  dir.WriteFile("riesig.png", PngClaiming(100000, 100000));
  dir.WriteFile("kaputt.png", PngClaiming(0, 50));
  // A JPEG whose first segment length points far past the end of the file.
  dir.WriteFile("struktur.jpg", std::string("\xFF\xD8\xFF\xE1\x7F\xFF", 6) + std::string(100, 'x'));
  dir.WriteFile("text.png", "kein Bild");
  dir.WriteFile("leer.jpg", "");
  ASSERT_EQ(::mkfifo((dir / "rohr.png").c_str(), 0600), 0);

  const struct {
    const char* name;
    int width, height;  // 0: no picture
  } cases[] = {
      {"gross.jpg", 200, 133}, {"klein.png", 40, 30}, {"hoch.bmp", 50, 200}, {"falsch.jpg", 64, 48},
      {"riesig.png", 0, 0},    {"kaputt.png", 0, 0},  {"struktur.jpg", 0, 0}, {"text.png", 0, 0},
      {"leer.jpg", 0, 0},      {"rohr.png", 0, 0},    {"fehlt.png", 0, 0},
  };
  PictureLoadLimits limits;
  limits.MaxSide = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = LoadPictureBounded(dir / c.name, limits);
    EXPECT_EQ(image.width(), c.width);
    EXPECT_EQ(image.height(), c.height);
    if (!image.isNull() && std::string(c.name) != "klein.png") {
      EXPECT_GT(QColor(image.pixel(image.width() / 2, image.height() / 2)).red(), 200);
    }
  }
}

TEST(PictureLoader, AllocationLimitStopsAPictureTooLargeToDecode) {
  TestDir dir;
  // BMP is decoded whole before it is scaled: 1000 x 1000 pixels need about 4 MiB, refused
  // under a 2 MiB limit, loaded under the default one.
  dir.WriteFile("gross.bmp", Encoded(1000, 1000, "BMP"));
  PictureLoadLimits limits;
  limits.MaxSide = 100;
  limits.AllocationLimitMB = 2;
  EXPECT_TRUE(LoadPictureBounded(dir / "gross.bmp", limits).isNull());
  limits.AllocationLimitMB = PictureLoadLimits().AllocationLimitMB;
  EXPECT_EQ(LoadPictureBounded(dir / "gross.bmp", limits).size(), QSize(100, 100));
}

}  // namespace
}  // namespace lw::test
