/*
 * Renders page drawings to bitmaps with Qt and turns them into files. ImagePageSink stores each
 * page's encoded bytes in a private temporary folder, or metafile bytes for EMF/WMF. Finish then
 * names the pages, since only then is the page count known, and copies each one to its final name
 * through ImageOverwriteCheck. In FirstPageOnly mode only the first rendered image is kept in
 * memory and written to the base name as given. RtfImagePageSink streams each page as a hex-coded
 * JPEG picture into one RTF file and needs Open first and Finish last. GIF output goes through
 * giflib with an in-memory write callback.
 */
#include "export/print/ImageOutput.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "export/ExportRun.h"
#include "export/print/EmfWriter.h"
#include "foundation/Messages.h"
#include "platform/OpenFile.h"
#include "platform/PathStatus.h"
#include "platform/QtFonts.h"

namespace lw {

namespace {


// Compares from the end backwards, byte by byte through tolower on unsigned char, so "Liste.PNG"
// ends with ".png". A suffix longer than the text never matches.
bool EndsWithNoCase(const std::string& text, const std::string& end) {
  if (end.size() > text.size()) return false;
  return std::equal(end.rbegin(), end.rend(), text.rbegin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

/// The name without the extension of its last component.
std::string WithoutExtension(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a folder, so "dir.x/file" stays whole, while
  // "dir/file.tar.gz" loses only ".gz".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

// giflib output callback: appends each block to the std::string given as UserData to EGifOpen, and
// reports the whole size as written.
int WriteToString(GifFileType* gif, const GifByteType* data, int size) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  return size;
}

std::string EncodeGif(const QImage& source) {
  // Reduces the image to an 8-bit palette without dithering. A missing colour table ends the
  // encoding with an empty result.
  const QImage image = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  const QList<QRgb> table = image.colorTable();
  if (table.isEmpty()) return {};
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToString, &error);
  if (!gif) return {};
  // The screen map always has 256 entries so every index of the 8-bit image has a colour; slots
  // beyond the palette's size are black.
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  bool ok = map != nullptr;
  if (ok) {
    for (int i = 0; i < 256; ++i) {
      const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
      map->Colors[i] = {static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                        static_cast<GifByteType>(qBlue(c))};
    }
    // One image covering the whole screen, not interlaced, with no local map, so the screen map
    // above applies; rows follow top to bottom.
    ok = EGifPutScreenDesc(gif, image.width(), image.height(), 8, 0, map) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<std::size_t>(image.width()));
    for (int y = 0; ok && y < image.height(); ++y) {
      // Each row is copied into a writable buffer because EGifPutLine takes a non-const pixel
      // pointer.
      std::copy_n(image.constScanLine(y), image.width(), line.begin());
      ok = EGifPutLine(gif, line.data(), image.width()) == GIF_OK;
    }
    GifFreeMapObject(map);
  }
  // Closing runs on every path after a successful open, so the handle is released even when a step
  // failed; a failed close also discards the output.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  return ok ? out : std::string();
}

}  // namespace

// Page units are pixels at 96 per inch, so the bitmap is the page size rounded (793.7 gives 794)
// and never smaller than 1 x 1. The Qt GUI application must exist before painting.
QImage RenderPage(const PageDrawing& page) {
  EnsureGuiApplication();
  const int w = std::max(1, static_cast<int>(std::lround(page.Width)));
  const int h = std::max(1, static_cast<int>(std::lround(page.Height)));
  QImage image(w, h, QImage::Format_RGB32);
  image.setDotsPerMeterX(3780);  // 96 per inch
  image.setDotsPerMeterY(3780);
  // A newly constructed QImage holds undefined pixels, so the white fill is the paper colour that
  // CropToContent later treats as empty.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  ReplayPage(page, painter);
  // Ending the painter before returning completes the drawing on the image.
  painter.end();
  return image;
}

QImage CropToContent(const QImage& source) {
  // Scans a 32-bit copy and compares only the colour bits, so alpha is ignored; only exact white
  // counts as empty, and near-white antialiased pixels count as content.
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((line[x] & 0xFFFFFF) == 0xFFFFFF) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // With no content pixel, right stays -1 and the source comes back untouched. Content only at x
  // 10..20, y 5..7 gives an 11 x 3 copy taken at (10, 5).
  if (right < 0) return source;
  return source.copy(left, top, right - left + 1, bottom - top + 1);
}

std::string EncodeImage(const QImage& image, TImageFormat format) {
  // GIF bypasses Qt; any format other than PNG, JPEG and GIF is saved as BMP.
  if (format == ifGIF) return EncodeGif(image);
  const char* kind = format == ifPNG ? "PNG" : format == ifJPG ? "JPEG" : "BMP";
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);  // 24-bit colour
  // Quality 90 applies only to JPEG, and -1 keeps Qt's default for the rest. A failed save returns
  // the empty string that callers report as an encoding error.
  if (!rgb.save(&buffer, kind, format == ifJPG ? 90 : -1)) return {};
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string EnsureExtension(const std::string& name, const std::string& ext) {
  return EndsWithNoCase(name, ext) ? name : name + ext;
}

// Example: base "Liste.png", page 3 of 12: the count "12" has two digits, so "3" becomes "03", and
// the name is "Liste 03" plus the format's extension.
std::string PageImageFileName(const std::string& baseName, int page, int pageCount, TImageFormat format) {
  std::string name = WithoutExtension(baseName);
  // A JPEG destination named ".jpeg" keeps that extension.
  const std::string ext =
      format == ifJPG && EndsWithNoCase(baseName, ".jpeg") ? std::string(".jpeg") : ImageFormatExtension(format);
  if (pageCount >= 2) {
    const std::size_t digits = std::to_string(pageCount).size();
    std::string number = std::to_string(page);
    if (number.size() < digits) number.insert(0, digits - number.size(), '0');
    name += " " + number;
  }
  return EnsureExtension(name, ext);
}

std::string ImageOverwriteCheck::Check(const std::string& fileName) {
  // An absent file, or an earlier Yes to all, returns the name unchanged without asking; in the
  // NoAll state the code skips the question and goes straight to renaming.
  if (FState == YesAll || !PathExists(fileName)) return fileName;
  if (FState == Ask) {
    const MsgResult answer = FMessages.Show(MsgKind::Warning, FormatMessage(image_text::kFileExists, {fileName}),
                                            mbYes | mbNo | mbAbort | mbNoToAll | mbYesToAll, mbNo);
    // Cancel is handled like Abort, and the empty result stops the caller.
    if (answer == mbAbort || answer == mbCancel) return {};
    if (answer == mbYes) return fileName;
    if (answer == mbYesToAll) {
      FState = YesAll;
      return fileName;
    }
    // No and No to all both go on to renaming; No to all also suppresses every later question.
    if (answer == mbNoToAll) FState = NoAll;
  }
  // No: a new name "name_N.ext".
  const std::string stem = WithoutExtension(fileName);
  const std::string ext = fileName.substr(stem.size());
  // Counts up from 1 until a name is free, so "Liste 03.png" becomes "Liste 03_1.png", then "_2",
  // and so on. The loop ends only on a free name.
  for (int n = 1;; ++n) {
    std::string candidate = stem + "_" + std::to_string(n) + ext;
    if (!PathExists(candidate)) return candidate;
  }
}

// ------------------------------------------------------------------------------ image files

ImagePageSink::ImagePageSink(std::string baseName, TImageFormat format, bool crop, IMessages& messages,
                             bool overwritePrompt)
    : FBaseName(std::move(baseName)),
      FFormat(format == ifNone ? ifPNG : format),
      FCrop(crop),
      FMessages(messages),
      FPrompt(overwritePrompt) {}

// The temporary folder exists only once a page was stored, and removing it drops the stored pages
// whether or not Finish copied them.
ImagePageSink::~ImagePageSink() {
  if (!FTempFolder.empty()) RemovePrivateTempFolder(FTempFolder);
}

bool ImagePageSink::AddPage(const PageDrawing& page) {
  // This false is no error, since FError stays empty; it tells the caller that further pages are
  // not needed.
  if (FirstPageOnly && FPages > 0) return false;  // nothing more is needed
  // Metafiles skip rendering only in full runs; in first-page mode the page is rasterized and
  // later written as PNG.
  if ((FFormat == ifEMF || FFormat == ifWMF) && !FirstPageOnly) {
    // The page itself as a metafile, no raster.
    if (FTempFolder.empty()) FTempFolder = MakePrivateTempFolder();
    const std::string bytes = FFormat == ifEMF ? PageToEmf(page) : PageToWmf(page);
    // Stored files are named by 0-based page index, matching the "page - 1" that Finish reads
    // back.
    if (FileResult r = AtomicFile::WriteWholeFile(FTempFolder + "/" + std::to_string(FPages), bytes); !r) {
      FError = r.Message;
      return false;
    }
    ++FPages;
    return true;
  }
  QImage image = RenderPage(page);
  if (FCrop) image = CropToContent(image);
  // First-page mode keeps the image in memory without a temporary folder, and returning false
  // after counting the page ends the run.
  if (FirstPageOnly) {
    FFirstImage = image;
    ++FPages;
    return false;
  }
  if (FTempFolder.empty()) FTempFolder = MakePrivateTempFolder();
  const std::string bytes = EncodeImage(image, FFormat);
  // An empty folder name means the temporary folder could not be made, reported like an encoding
  // failure with the 1-based page number.
  if (FTempFolder.empty() || bytes.empty()) {
    FError = "cannot encode page " + std::to_string(FPages + 1);
    return false;
  }
  if (FileResult r = AtomicFile::WriteWholeFile(FTempFolder + "/" + std::to_string(FPages), bytes); !r) {
    FError = r.Message;
    return false;
  }
  ++FPages;
  return true;
}

bool ImagePageSink::Finish() {
  // An error recorded by AddPage stops Finish before anything is written.
  if (!FError.empty()) return false;
  if (FirstPageOnly) {
    if (FFirstImage.isNull()) return false;
    const std::string bytes =
        EncodeImage(FFirstImage, FFormat == ifEMF || FFormat == ifWMF ? ifPNG : FFormat);
    if (bytes.empty()) return false;
    FFirstFile = FBaseName;
    const FileResult r = AtomicFile::WriteWholeFile(FBaseName, bytes);
    FError = r.Message;
    return r.Ok();
  }
  ImageOverwriteCheck check(FMessages, FPrompt);
  // Names are built only now that FPages is final, so every page gets the same digit count. The
  // check is new for each Finish, so a "to all" answer lasts for this run only.
  for (int page = 1; page <= FPages; ++page) {
    const std::string name = check.Check(PageImageFileName(FBaseName, page, FPages, FFormat));
    if (name.empty()) return false;  // Abort: the files written so far stay
    std::string bytes;
    if (FileResult r = ReadWholeFile(FTempFolder + "/" + std::to_string(page - 1), bytes); !r) {
      FError = r.Message;
      return false;
    }
    if (FileResult r = AtomicFile::WriteWholeFile(name, bytes); !r) {
      FError = r.Message;
      return false;
    }
    // FirstFile is the first final name written, which may be a renamed one.
    if (FFirstFile.empty()) FFirstFile = name;
  }
  return true;
}

// ------------------------------------------------------------------------------ RTF image

std::string RtfImagePageSettings(int paperWidthMM, int paperHeightMM, bool landscape) {
  // Twips are mm / 25.4 x 1440, rounded: 210 mm gives 11906 and 297 mm gives 16838.
  auto twips = [](int mm) { return std::to_string(static_cast<long>(std::lround(mm / 25.4 * 1440))); };
  std::string s = "\\paperw" + twips(paperWidthMM) + "\\paperh" + twips(paperHeightMM);
  if (landscape) s += "\\landscape";
  // Zero margins let the picture anchored at 0,0 cover the whole sheet.
  s += "\\margl0\\margr0\\margt0\\margb0";
  return s;
}

// The ".rtf" extension is added before FFile is built from FFileName, which works because
// FFileName is declared, and so initialised, before FFile.
RtfImagePageSink::RtfImagePageSink(std::string fileName, int paperWidthMM, int paperHeightMM, bool landscape)
    : FFileName(EnsureExtension(fileName, ".rtf")),
      FWidthMM(paperWidthMM),
      FHeightMM(paperHeightMM),
      FLandscape(landscape),
      FFile(FFileName) {}

bool RtfImagePageSink::Open() {
  if (FileResult r = FFile.Open(); !r) {
    FError = r.Message;
    return false;
  }
  // The header declares two font entries, a black and white colour table, and the default font at
  // size 20 half-points (10 pt).
  FFile.Write(
      "{\\rtf1\\ansi\\deff0\\deftab720\r\n"
      "{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Arial;}}\r\n"
      "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;}\r\n"
      "\\f0\\fs20\r\n");
  FFile.Write(RtfImagePageSettings(FWidthMM, FHeightMM, FLandscape) + "\r\n");
  return true;
}

bool RtfImagePageSink::AddPage(const PageDrawing& page) {
  // The page is rendered and JPEG-encoded in full before anything is written, so a failing page
  // adds no partial picture.
  const std::string jpeg = EncodeImage(RenderPage(page), ifJPG);
  if (jpeg.empty()) {
    FError = "cannot encode page " + std::to_string(FPages + 1);
    return false;
  }
  // A page break comes before every page except the first.
  if (FPages > 0) FFile.Write("\\page\r\n\\par\r\n");
  FFile.Write("{\r\n\\pard\\pvmrg\\phmrg\\posx0\\posy0\\overlay\r\n{\\pict\\picscalex99\\picscaley99\\jpegblip\r\n");
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(jpeg.size() * 2);
  // Two uppercase hex digits per byte, high nibble first, so byte 0xD8 becomes "D8".
  for (const char c : jpeg) {
    const auto b = static_cast<unsigned char>(c);
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  FFile.Write(hex);
  FFile.Write("}\r\n\\par\r\n}\r\n");
  ++FPages;
  return true;
}

bool RtfImagePageSink::Finish() {
  // Closes the last paragraph and the document group opened in Open; only Commit's result is
  // checked for errors.
  FFile.Write("\\pard\r\n}");
  if (FileResult r = FFile.Commit(); !r) {
    FError = r.Message;
    return false;
  }
  return true;
}

}  // namespace lw
