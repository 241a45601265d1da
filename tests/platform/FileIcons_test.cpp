/*
 * Checks FileIcons. IndexOf gives each MIME type a stable index, with 0 shared by the generic
 * octet-stream type and the empty string, numbers new types in order of first request and returns
 * the same index from another thread. Drawing uses a built-in symbol before a QGuiApplication
 * exists and themed icons of a requested size afterwards.
 */
#include "platform/FileIcons.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <thread>

namespace lw {
namespace {

TEST(FileIcons, IndexesGrowPerTypeAndAreThreadSafe) {
  FileIcons icons;
  EXPECT_EQ(icons.IndexOf("application/octet-stream"), 0);
  EXPECT_EQ(icons.IndexOf(""), 0);
  const int pdf = icons.IndexOf("application/pdf");
  EXPECT_EQ(pdf, 1);
  std::thread other([&] { EXPECT_EQ(icons.IndexOf("application/pdf"), pdf); });
  other.join();
  EXPECT_EQ(icons.IndexOf("image/png"), 2);
  EXPECT_EQ(icons.Count(), 3);
  EXPECT_EQ(icons.MimeTypeAt(1), "application/pdf");
  // An index that was never handed out yields an empty type rather than failing.
  EXPECT_EQ(icons.MimeTypeAt(99), "");
}

// A pixel counts as visible when its alpha byte, the top 8 bits of the ARGB value, is nonzero.
bool HasVisiblePixels(const IconPixels& p) {
  for (auto argb : p.Argb)
    if ((argb >> 24) != 0) return true;
  return false;
}

TEST(FileIcons, DrawsWithoutApplicationAndWithTheme) {
  FileIcons icons;
  const int pdf = icons.IndexOf("application/pdf");
  // No QGuiApplication yet: the built-in symbol.
  IconPixels builtIn = icons.Pixels(pdf);
  EXPECT_EQ(builtIn.Width, FileIcons::kSmallIconSize);
  EXPECT_EQ(builtIn.Height, FileIcons::kSmallIconSize);
  EXPECT_TRUE(HasVisiblePixels(builtIn));

  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  // The application is created only here so that the first draw above runs without one.
  QGuiApplication app(argc, argv);
  const QImage themed = icons.Image(pdf, 32);
  EXPECT_EQ(themed.width(), 32);
  EXPECT_EQ(themed.height(), 32);
  // An unknown index still gives an image, at the small icon size.
  const QImage outOfRange = icons.Image(1234);
  EXPECT_EQ(outOfRange.width(), FileIcons::kSmallIconSize);
}

}  // namespace
}  // namespace lw
