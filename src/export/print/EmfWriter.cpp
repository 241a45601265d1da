/*
 * Turns a PageDrawing into an enhanced metafile (PageToEmf) or a placeable Windows metafile
 * (PageToWmf). Each walks page.Ops once, in order, and emits records for fills, lines, pictures
 * and text runs into a body. The header is built last, because it states the body's size and its
 * record and object counts, and is then put in front. Record and WmfRecord build little-endian
 * records whose size field Finish fills in. WmfObjects hands out WMF object slots. A font is
 * created only when the run's font index changes, and every object is deleted after use.
 */
#include "export/print/EmfWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdint>
#include <cstring>

#include <QImage>
#include <QPainter>

#include "foundation/TextEncoding.h"

namespace lw {

namespace {

enum : std::uint32_t {
  EMR_HEADER = 1,
  EMR_EOF = 14,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETSTRETCHBLTMODE = 21,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_MOVETOEX = 27,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_RECTANGLE = 43,
  EMR_LINETO = 54,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTW = 84,
  EMR_STRETCHDIBITS = 81,
};
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr std::uint32_t kHalftone = 4;
// Stock objects: the high bit marks a built-in object, which is selected but never created or
// deleted.
constexpr std::uint32_t kNullPen = 0x80000008;
constexpr std::uint32_t kNullBrush = 0x80000005;

/// Little-endian record builder.
class Record {
 public:
  explicit Record(std::uint32_t type) {
    U32(type);
    // Finish pads the record to four bytes and writes the total size here, at bytes 4 to 7.
    U32(0);  // size, set by Finish
  }
  Record& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) FBytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  Record& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
  Record& U16(std::uint16_t v) {
    FBytes += static_cast<char>(v & 0xFF);
    FBytes += static_cast<char>(v >> 8);
    return *this;
  }
  Record& U8(std::uint8_t v) {
    FBytes += static_cast<char>(v);
    return *this;
  }
  Record& F32(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  Record& Bytes(const std::string& b) {
    FBytes += b;
    return *this;
  }
  Record& Pad4() {
    while (FBytes.size() % 4) FBytes += '\0';
    return *this;
  }
  std::size_t Size() const { return FBytes.size(); }
  std::string Finish() {
    Pad4();
    const auto size = static_cast<std::uint32_t>(FBytes.size());
    for (int i = 0; i < 4; ++i) FBytes[4 + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return FBytes;
  }

 private:
  std::string FBytes;
};

std::int32_t R(double v) { return static_cast<std::int32_t>(std::lround(v)); }

std::uint32_t ColorRef(TColor color) {
  return static_cast<std::uint32_t>(ResolveColor(color == clNone ? clWhite : color)) & 0xFFFFFF;
}

/// A device-independent bitmap of a picture: the 40-byte BITMAPINFOHEADER and the pixels as
/// 24-bit BGR rows, bottom row first, each row padded to four bytes (transparent pixels on
/// white). `header` and `bits` receive the two parts.
void MakeDib(const QImage& source, std::string& header, std::string& bits) {
  // For a picture with alpha, the converted pixels are overwritten with white and the source is
  // drawn on top. Transparent parts end up white.
  QImage image = source.convertToFormat(QImage::Format_RGB32);
  if (source.hasAlphaChannel()) {
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawImage(0, 0, source);
    p.end();
  }
  const int w = image.width(), h = image.height();
  // Rows of 3 bytes per pixel are rounded up to a multiple of four: a width of 5 gives 15 bytes,
  // padded to 16.
  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~static_cast<std::size_t>(3);
  bits.assign(stride * static_cast<std::size_t>(h), '\0');
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    char* row = bits.data() + stride * static_cast<std::size_t>(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = static_cast<char>(qBlue(line[x]));
      row[3 * x + 1] = static_cast<char>(qGreen(line[x]));
      row[3 * x + 2] = static_cast<char>(qRed(line[x]));
    }
  }
  header.clear();
  auto u32 = [&header](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) header += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&header](std::uint16_t v) {
    header += static_cast<char>(v & 0xFF);
    header += static_cast<char>(v >> 8);
  };
  u32(40);
  u32(static_cast<std::uint32_t>(w));
  u32(static_cast<std::uint32_t>(h));  // positive: bottom-up
  u16(1);                               // planes
  u16(24);                              // bits per pixel
  u32(0);                               // BI_RGB
  u32(static_cast<std::uint32_t>(bits.size()));
  u32(3780);  // 96 pixels per inch in pixels per metre
  u32(3780);
  u32(0);
  u32(0);
}

/// Pictures larger than this many pixels are left out of a metafile (the records have 32-bit
/// sizes; a cell picture is far smaller).
constexpr std::int64_t kMaxMetafilePicturePixels = 16'000'000;

bool UsablePicture(const DrawImage& image) {
  // Leaves out pictures with no pixels, boxes under half a unit (they would round to nothing) and
  // pictures too large for the records.
  return image.Image && !image.Image->isNull() && image.Box.W >= 0.5 && image.Box.H >= 0.5 &&
         static_cast<std::int64_t>(image.Image->width()) * image.Image->height() <= kMaxMetafilePicturePixels;
}

}  // namespace

std::string PageToEmf(const PageDrawing& page) {
  std::string body;
  std::uint32_t records = 0;
  std::uint32_t handles = 0;
  auto add = [&](Record r) {
    body += r.Finish();
    ++records;
  };
  add(std::move(Record(EMR_SETMAPMODE).U32(1)));  // MM_TEXT: one unit per device pixel
  add(std::move(Record(EMR_SETBKMODE).U32(1)));   // TRANSPARENT
  add(std::move(Record(EMR_SETTEXTALIGN).U32(0)));  // TA_TOP | TA_LEFT
  add(std::move(Record(EMR_SETSTRETCHBLTMODE).U32(kHalftone)));  // pictures shrunk smoothly

  // fontHandle 0 means no font has been created yet. A currentFont of -1 makes the first text run
  // create one.
  std::uint32_t fontHandle = 0;
  int currentFont = -1;
  for (const DrawOp& op : page.Ops) {
    if (const auto* fill = std::get_if<DrawFill>(&op)) {
      // Each object gets a new handle number and numbers are never reused, so handles ends as the
      // count of all objects made.
      const std::uint32_t h = ++handles;
      add(std::move(Record(EMR_CREATEBRUSHINDIRECT).U32(h).U32(0).U32(ColorRef(fill->Color)).U32(0)));
      add(std::move(Record(EMR_SELECTOBJECT).U32(h)));
      // The null pen keeps the rectangle from getting an outline.
      add(std::move(Record(EMR_SELECTOBJECT).U32(kNullPen)));
      const DrawRect& b = fill->Box;
      // Drawn without a pen, a rectangle stops one pixel short of its right and bottom edges. The
      // +1 makes up for that.
      add(std::move(Record(EMR_RECTANGLE).I32(R(b.X)).I32(R(b.Y)).I32(R(b.Right()) + 1).I32(R(b.Bottom()) + 1)));
      // The stock brush is selected before the delete, so the brush being deleted is never the
      // selected one.
      add(std::move(Record(EMR_SELECTOBJECT).U32(kNullBrush)));
      add(std::move(Record(EMR_DELETEOBJECT).U32(h)));
    } else if (const auto* line = std::get_if<DrawLine>(&op)) {
      const std::uint32_t h = ++handles;
      // Solid pen; the width is rounded and kept at least 1 pixel, so a hairline still shows.
      add(std::move(Record(EMR_CREATEPEN).U32(h).U32(0).I32(std::max(1, R(line->Width))).I32(0).U32(ColorRef(line->Color))));
      add(std::move(Record(EMR_SELECTOBJECT).U32(h)));
      add(std::move(Record(EMR_MOVETOEX).I32(R(line->X1)).I32(R(line->Y1))));
      add(std::move(Record(EMR_LINETO).I32(R(line->X2)).I32(R(line->Y2))));
      add(std::move(Record(EMR_SELECTOBJECT).U32(kNullPen)));
      add(std::move(Record(EMR_DELETEOBJECT).U32(h)));
    } else if (const auto* image = std::get_if<DrawImage>(&op)) {
      if (!UsablePicture(*image)) continue;
      std::string header, bits;
      MakeDib(*image->Image, header, bits);
      const DrawRect& b = image->Box;
      const std::int32_t w = image->Image->width(), h = image->Image->height();
      Record r(EMR_STRETCHDIBITS);
      // Bounds are inclusive, so they end one pixel inside the right and bottom edges.
      r.I32(R(b.X)).I32(R(b.Y)).I32(R(b.Right()) - 1).I32(R(b.Bottom()) - 1);  // bounds
      r.I32(R(b.X)).I32(R(b.Y)).I32(0).I32(0).I32(w).I32(h);                   // destination, source
      // Fixed part of the record: 8 (type, size) + 16 (bounds) + 24 (destination, source) + 16
      // (offsets and sizes) + 8 (usage, raster operation) + 8 (destination size) = 80. The bitmap
      // header follows at 80 and the pixels at 120.
      constexpr std::uint32_t offBmi = 80, cbBmi = 40;                          // fixed part: 80 bytes
      r.U32(offBmi).U32(cbBmi).U32(offBmi + cbBmi).U32(static_cast<std::uint32_t>(bits.size()));
      r.U32(0).U32(kSrcCopy);                                                    // DIB_RGB_COLORS
      // The destination size is rounded and kept at least 1, so a small box still shows the
      // picture.
      r.I32(std::max(1, R(b.W))).I32(std::max(1, R(b.H)));
      r.Bytes(header).Bytes(bits);
      add(std::move(r));
    } else if (const auto* text = std::get_if<DrawTextRun>(&op)) {
      // Runs whose font index is outside page.Fonts are skipped.
      if (text->Font < 0 || static_cast<std::size_t>(text->Font) >= page.Fonts.size()) continue;
      const DrawFont& f = page.Fonts[static_cast<std::size_t>(text->Font)];
      if (text->Font != currentFont) {
        // The font is deleted before the next one is made. Runs that switch back and forth between
        // two fonts create each one again every time.
        if (fontHandle) add(std::move(Record(EMR_DELETEOBJECT).U32(fontHandle)));
        fontHandle = ++handles;
        Record r(EMR_EXTCREATEFONTINDIRECTW);
        r.U32(fontHandle);
        // A negative height asks for the character height without leading: 10 pt gives
        // -lround(13.33) = -13 pixels.
        r.I32(-R(f.Choice.SizePt * 96.0 / 72.0)).I32(0).I32(0).I32(0);  // character height in pixels
        r.I32(f.Choice.Bold ? 700 : 400);
        r.U8(f.Choice.Italic).U8(f.Choice.Underline).U8(f.Choice.StrikeOut).U8(1);  // DEFAULT_CHARSET
        r.U8(0).U8(0).U8(4).U8(0);  // precision, antialiased quality, pitch and family
        std::string face = Utf8ToUtf16LE(f.Choice.Name);
        // The face name field holds 32 UTF-16 characters (64 bytes). A longer name is cut, and the
        // last character is forced to NUL.
        face.resize(64, '\0');
        face[62] = face[63] = '\0';
        r.Bytes(face);
        add(std::move(r));
        add(std::move(Record(EMR_SELECTOBJECT).U32(fontHandle)));
        add(std::move(Record(EMR_SETTEXTCOLOR).U32(ColorRef(f.Color))));
        currentFont = text->Font;
      }
      const DrawRect& b = text->Box;
      double x = b.X;
      // The text is placed by hand only when its measured width fits the box. For a box at X 10,
      // width 100, and a centred text 40 wide, x = 10 + 60 / 2 = 40. Otherwise it starts at the
      // left edge.
      if (text->TextWidth >= 0 && text->TextWidth <= b.W) {
        if (text->Alignment == taRightJustify) x = b.Right() - text->TextWidth;
        if (text->Alignment == taCenter) x = b.X + (b.W - text->TextWidth) / 2;
      }
      const std::string chars = Utf8ToUtf16LE(text->Text);
      // The count is in UTF-16 units: two bytes each.
      const auto count = static_cast<std::uint32_t>(chars.size() / 2);
      Record r(EMR_EXTTEXTOUTW);
      r.I32(R(b.X)).I32(R(b.Y)).I32(R(b.Right())).I32(R(b.Bottom()));  // bounds
      r.U32(1).F32(0).F32(0);  // GM_COMPATIBLE
      // The string starts after 8 (type, size) + 16 (bounds) + 12 (mode, scales) + 8 (reference
      // point) + 12 (count, offset, options) + 16 (rectangle) + 4 (spacing offset) = 76 bytes.
      const std::uint32_t offString = 76;
      // Texts that fit their box need no clipping (ETO_CLIPPED only for the others).
      const bool fits = text->TextWidth >= 0 && text->TextWidth <= b.W;
      r.I32(R(x)).I32(R(b.Y)).U32(count).U32(offString).U32(fits ? 0 : 4);
      r.I32(R(b.X)).I32(R(b.Y)).I32(R(b.Right())).I32(R(b.Bottom()));
      r.U32(0);  // no character spacing array
      r.Bytes(chars).Pad4();
      add(std::move(r));
    }
  }
  // The last font is still selected here and is deleted only now.
  if (fontHandle) add(std::move(Record(EMR_DELETEOBJECT).U32(fontHandle)));
  // No palette (0 entries, offset 16). The last field repeats this record's own size, 20 bytes.
  add(std::move(Record(EMR_EOF).U32(0).U32(16).U32(20)));

  // Header: bounds in pixels, frame in hundredths of a millimetre, reference device.
  const std::int32_t w = R(page.Width), h = R(page.Height);
  // Sizes in millimetres: drawing units per inch times 25.4 mm per inch.
  const std::int32_t wmm = R(page.Width * 25.4 / kDrawUnitsPerInch), hmm = R(page.Height * 25.4 / kDrawUnitsPerInch);
  Record head(EMR_HEADER);
  // Bounds in pixels are inclusive, hence the -1. The frame on the next line uses hundredths of a
  // millimetre: at 96 units per inch, a width of 960 gives 25400 - 1.
  head.I32(0).I32(0).I32(w - 1).I32(h - 1);
  head.I32(0).I32(0).I32(R(page.Width * 2540 / kDrawUnitsPerInch) - 1).I32(R(page.Height * 2540 / kDrawUnitsPerInch) - 1);
  head.U32(0x464D4520).U32(0x10000);
  const std::size_t headerSize = 88;
  // The file size counts the 88-byte header plus the body. The record count adds one for the
  // header itself.
  head.U32(static_cast<std::uint32_t>(headerSize + body.size())).U32(records + 1);
  // Handle 0 is reserved, so the table needs one slot more than the objects made.
  head.U16(static_cast<std::uint16_t>(handles + 1)).U16(0);
  head.U32(0).U32(0).U32(0);  // no description, no palette
  head.I32(w).I32(h).I32(wmm).I32(hmm);
  return head.Finish() + body;
}

// ------------------------------------------------------------------------------ WMF

namespace {

/// A WMF record: size in 16-bit words, function, parameters.
class WmfRecord {
 public:
  explicit WmfRecord(std::uint16_t function) {
    // Four bytes are reserved for the record size in 16-bit words, which Finish fills in; the
    // function number follows.
    FBytes.assign(4, '\0');
    U16(function);
  }
  WmfRecord& U16(std::uint16_t v) {
    FBytes += static_cast<char>(v & 0xFF);
    FBytes += static_cast<char>(v >> 8);
    return *this;
  }
  WmfRecord& I16(double v) {
    const long r = std::lround(v);
    // Rounds, then clamps to the signed 16-bit range: 40000 is written as 32767.
    return U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp<long>(r, -32768, 32767))));
  }
  WmfRecord& U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v & 0xFFFF));
    return U16(static_cast<std::uint16_t>(v >> 16));
  }
  WmfRecord& U8(std::uint8_t v) {
    FBytes += static_cast<char>(v);
    return *this;
  }
  WmfRecord& Bytes(const std::string& b) {
    FBytes += b;
    // Records are made of whole words, so an odd byte count gets one NUL byte.
    if (FBytes.size() % 2) FBytes += '\0';
    return *this;
  }
  std::string Finish() {
    const auto words = static_cast<std::uint32_t>(FBytes.size() / 2);
    for (int i = 0; i < 4; ++i) FBytes[static_cast<std::size_t>(i)] = static_cast<char>((words >> (8 * i)) & 0xFF);
    return FBytes;
  }

 private:
  std::string FBytes;
};

/// The object table of a metafile: new objects take the lowest free slot.
class WmfObjects {
 public:
  std::uint16_t Take() {
    // Takes the lowest free slot. With the null pen in slot 0, each fill's brush takes slot 1 and
    // frees it again, so slot 1 is reused.
    for (std::size_t i = 0; i < FUsed.size(); ++i)
      if (!FUsed[i]) {
        FUsed[i] = true;
        return static_cast<std::uint16_t>(i);
      }
    FUsed.push_back(true);
    return static_cast<std::uint16_t>(FUsed.size() - 1);
  }
  void Free(std::uint16_t i) { FUsed[i] = false; }
  // The number of slots ever in use, which the metafile header reports as its object count.
  std::uint16_t Count() const { return static_cast<std::uint16_t>(FUsed.size()); }

 private:
  std::vector<bool> FUsed;
};

}  // namespace

std::string PageToWmf(const PageDrawing& page) {
  std::string body;
  std::uint32_t maxRecord = 0;
  WmfObjects objects;
  // maxRecord tracks the largest record in words, which the header has to report.
  auto add = [&](WmfRecord r) {
    const std::string bytes = r.Finish();
    maxRecord = std::max<std::uint32_t>(maxRecord, static_cast<std::uint32_t>(bytes.size() / 2));
    body += bytes;
  };
  // With anisotropic mapping and a window the size of the page, the viewer scales drawing units to
  // whatever size it gives the picture.
  add(std::move(WmfRecord(0x0103).U16(8)));                              // META_SETMAPMODE anisotropic
  add(std::move(WmfRecord(0x020B).I16(0).I16(0)));                       // META_SETWINDOWORG
  // WMF records list their parameters last to first: height before width, y before x.
  add(std::move(WmfRecord(0x020C).I16(page.Height).I16(page.Width)));    // META_SETWINDOWEXT
  add(std::move(WmfRecord(0x0102).U16(1)));                              // META_SETBKMODE transparent
  add(std::move(WmfRecord(0x012E).U16(0)));                              // META_SETTEXTALIGN top left
  add(std::move(WmfRecord(0x0107).U16(kHalftone)));                      // META_SETSTRETCHBLTMODE
  // A pen that draws nothing, for the fills.
  const std::uint16_t nullPen = objects.Take();
  // The null pen stays in slot 0 for the whole page and is deleted only at the end.
  add(std::move(WmfRecord(0x02FA).U16(5).I16(0).I16(0).U32(0)));
  int currentFont = -1;
  std::uint16_t font = 0;
  bool hasFont = false;
  for (const DrawOp& op : page.Ops) {
    if (const auto* fill = std::get_if<DrawFill>(&op)) {
      const std::uint16_t brush = objects.Take();
      add(std::move(WmfRecord(0x02FC).U16(0).U32(ColorRef(fill->Color)).U16(0)));
      add(std::move(WmfRecord(0x012D).U16(brush)));
      add(std::move(WmfRecord(0x012D).U16(nullPen)));
      const DrawRect& b = fill->Box;
      // Parameters run bottom, right, top, left. As in the EMF, the +1 covers the edge that a
      // rectangle drawn without a pen leaves out.
      add(std::move(WmfRecord(0x041B).I16(b.Bottom() + 1).I16(b.Right() + 1).I16(b.Y).I16(b.X)));
      add(std::move(WmfRecord(0x01F0).U16(brush)));
      objects.Free(brush);
    } else if (const auto* line = std::get_if<DrawLine>(&op)) {
      const std::uint16_t pen = objects.Take();
      add(std::move(WmfRecord(0x02FA).U16(0).I16(std::max(1.0, line->Width)).I16(0).U32(ColorRef(line->Color))));
      add(std::move(WmfRecord(0x012D).U16(pen)));
      add(std::move(WmfRecord(0x0214).I16(line->Y1).I16(line->X1)));
      add(std::move(WmfRecord(0x0213).I16(line->Y2).I16(line->X2)));
      // The null pen is selected again before the line's pen is deleted, so the deleted object is
      // never the selected one.
      add(std::move(WmfRecord(0x012D).U16(nullPen)));
      add(std::move(WmfRecord(0x01F0).U16(pen)));
      objects.Free(pen);
    } else if (const auto* image = std::get_if<DrawImage>(&op)) {
      // On top of the EMF checks, the picture's width and height must fit the record's signed
      // 16-bit fields.
      if (!UsablePicture(*image) || image->Image->width() > 32767 || image->Image->height() > 32767) continue;
      std::string header, bits;
      MakeDib(*image->Image, header, bits);
      const DrawRect& b = image->Box;
      // META_STRETCHDIB: raster operation, colour usage, source height, width, y, x,
      // destination height, width, y, x, then the bitmap.
      WmfRecord r(0x0F43);
      // Raster operation, then colour usage 0: the bitmap holds plain RGB values.
      r.U32(kSrcCopy).U16(0);
      r.I16(image->Image->height()).I16(image->Image->width()).I16(0).I16(0);
      r.I16(std::max(1.0, b.H)).I16(std::max(1.0, b.W)).I16(b.Y).I16(b.X);
      r.Bytes(header).Bytes(bits);
      add(std::move(r));
    } else if (const auto* text = std::get_if<DrawTextRun>(&op)) {
      if (text->Font < 0 || static_cast<std::size_t>(text->Font) >= page.Fonts.size()) continue;
      const DrawFont& f = page.Fonts[static_cast<std::size_t>(text->Font)];
      if (text->Font != currentFont) {
        if (hasFont) {
          add(std::move(WmfRecord(0x01F0).U16(font)));
          objects.Free(font);
        }
        font = objects.Take();
        hasFont = true;
        WmfRecord r(0x02FB);
        // The same negative pixel height and weights as the EMF font, in 16-bit fields.
        r.I16(-std::lround(f.Choice.SizePt * 96.0 / 72.0)).I16(0).I16(0).I16(0).I16(f.Choice.Bold ? 700 : 400);
        r.U8(f.Choice.Italic).U8(f.Choice.Underline).U8(f.Choice.StrikeOut).U8(0);  // ANSI_CHARSET
        r.U8(0).U8(0).U8(4).U8(0);
        // ANSI face name in 32 bytes; a longer name is cut to 31 bytes plus NUL.
        std::string face = Utf8ToAnsi(f.Choice.Name);
        face.resize(32, '\0');
        face[31] = '\0';
        r.Bytes(face);
        add(std::move(r));
        add(std::move(WmfRecord(0x012D).U16(font)));
        add(std::move(WmfRecord(0x0209).U32(ColorRef(f.Color))));
        currentFont = text->Font;
      }
      const DrawRect& b = text->Box;
      double x = b.X;
      if (text->TextWidth >= 0 && text->TextWidth <= b.W) {
        if (text->Alignment == taRightJustify) x = b.Right() - text->TextWidth;
        if (text->Alignment == taCenter) x = b.X + (b.W - text->TextWidth) / 2;
      }
      std::string chars = Utf8ToAnsi(text->Text);
      // The character count is a 16-bit field; the text is cut to 32000 bytes.
      if (chars.size() > 32000) chars.resize(32000);
      WmfRecord r(0x0A32);
      const bool fits = text->TextWidth >= 0 && text->TextWidth <= b.W;
      r.I16(b.Y).I16(x).U16(static_cast<std::uint16_t>(chars.size())).U16(fits ? 0 : 4);  // ETO_CLIPPED
      // The clipping rectangle is written only when the clipping option is set; a text that fits
      // has none.
      if (!fits) r.I16(b.X).I16(b.Y).I16(b.Right()).I16(b.Bottom());
      r.Bytes(chars);
      add(std::move(r));
    }
  }
  // Only the last font and the null pen are still alive; every other object was deleted after use.
  if (hasFont) add(std::move(WmfRecord(0x01F0).U16(font)));
  add(std::move(WmfRecord(0x01F0).U16(nullPen)));
  // The end record is three words: the size and a function of 0.
  add(WmfRecord(0x0000));  // META_EOF

  // The placeable header (size in units at 96 per inch, checksum over its first ten words)
  // and the metafile header.
  std::string head;
  auto u16 = [&head](std::uint16_t v) {
    head += static_cast<char>(v & 0xFF);
    head += static_cast<char>(v >> 8);
  };
  auto u32 = [&](std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v & 0xFFFF));
    u16(static_cast<std::uint16_t>(v >> 16));
  };
  u32(0x9AC6CDD7);
  // Handle 0, then the bounding box. Left and top are 0, and right and bottom are the page size in
  // drawing units; the next field gives how many units make an inch.
  u16(0);
  u16(0);
  u16(0);
  u16(static_cast<std::uint16_t>(std::lround(page.Width)));
  u16(static_cast<std::uint16_t>(std::lround(page.Height)));
  u16(static_cast<std::uint16_t>(kDrawUnitsPerInch));
  u32(0);
  std::uint16_t checksum = 0;
  // The checksum is the XOR of the ten 16-bit words written so far (20 bytes).
  for (std::size_t i = 0; i < 20; i += 2)
    checksum ^= static_cast<std::uint16_t>(static_cast<unsigned char>(head[i]) |
                                           (static_cast<unsigned char>(head[i + 1]) << 8));
  u16(checksum);
  // The metafile header: type 1, a header length of 9 words (18 bytes), then the format version.
  u16(1);
  u16(9);
  u16(0x0300);
  // The file size in words counts the 18-byte header plus the body, but not the placeable header
  // in front of it.
  u32(static_cast<std::uint32_t>((18 + body.size()) / 2));
  u16(objects.Count());
  u32(maxRecord);
  u16(0);
  return head + body;
}

}  // namespace lw
