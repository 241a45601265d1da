#pragma once
// The program's list of file-type icons. The icon column of a listing holds an index into
// this list; the list grows by one entry for every MIME type met, and each entry is drawn
// from the desktop's icon theme when the listing is output: the type's own icon, else its
// generic icon ("text-x-generic", "image-x-generic", ...), else a built-in page symbol.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace lw {

/// Pixels of an icon, rows top to bottom, each pixel 0xAARRGGBB (not premultiplied).
struct IconPixels {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Argb;
};

class FileIcons {
 public:
  /// Size of the small icons of a listing, in pixels.
  static constexpr int kSmallIconSize = 16;

  FileIcons();
  ~FileIcons();
  FileIcons(const FileIcons&) = delete;
  FileIcons& operator=(const FileIcons&) = delete;

  /// The index of the MIME type's icon, adding the type on first use. Thread-safe: the
  /// search thread asks while the list is being built. Index 0 is always the generic entry
  /// "application/octet-stream".
  int IndexOf(std::string_view mimeTypeName);
  /// Number of entries.
  int Count() const;
  /// The MIME type of an entry (empty for an index out of range).
  std::string MimeTypeAt(int index) const;

  /// The icon of an entry drawn at `size` x `size` pixels with transparency. An index out of
  /// range draws the generic entry. Uses the icon theme only where a QGuiApplication exists;
  /// otherwise, and when the theme has no fitting icon, draws the built-in symbol.
  /// Drawing needs Qt Gui (FileIconImages.cpp): only the pages module and the windows call it.
  QImage Image(int index, int size = kSmallIconSize) const;
  /// The same as plain pixels, for callers without Qt.
  IconPixels Pixels(int index, int size = kSmallIconSize) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

}  // namespace lw
