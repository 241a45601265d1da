#pragma once
// Page images: every page rendered at 96 pixels per inch in 24-bit colour and written as PNG,
// JPEG (quality 90), BMP or GIF, named after the destination ("Liste.png" for one page,
// "Liste 01.png" .. "Liste 12.png" for twelve), with the overwrite question per file; and the
// RTF image document, one JPEG per page. Pages are rendered one at a time; the image files
// wait in a private temporary folder until the page count (and so the names) is known.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "export/ExpTypes.h"
#include "export/print/PageDrawing.h"
#include "export/print/Report.h"
#include "foundation/AtomicFile.h"

namespace lw {

class IMessages;

/// The page as a bitmap of its size at 96 pixels per inch (A4 portrait: 794 x 1123).
QImage RenderPage(const PageDrawing& page);
/// The image cut to the smallest rectangle holding every pixel that is not white (an
/// all-white image stays as it is).
QImage CropToContent(const QImage& image);
/// The encoded bytes of an image: PNG, JPEG (quality 90), BMP or GIF (giflib, 256 colours).
/// Empty when it cannot be encoded.
std::string EncodeImage(const QImage& image, TImageFormat format);

/// Name of page `page` of `pageCount`: the base name without its extension, and with two or
/// more pages a blank and the page number with as many digits as the count has; then the
/// format's extension unless the name ends with it already (".jpeg" counts for JPEG).
std::string PageImageFileName(const std::string& baseName, int page, int pageCount,
                              TImageFormat format);
/// `name` with ".ext" appended unless it ends with it (letter case ignored).
std::string EnsureExtension(const std::string& name, const std::string& ext);

/// The overwrite question for image files: Yes, No, Abort, No to all, Yes to all.
class ImageOverwriteCheck {
 public:
  ImageOverwriteCheck(IMessages& messages, bool prompt) : FMessages(messages), FState(prompt ? Ask : YesAll) {}
  /// The name to write (the given one, or a new "name_N.ext" for No); empty for Abort.
  std::string Check(const std::string& fileName);

 private:
  enum State { Ask, YesAll, NoAll };
  IMessages& FMessages;
  State FState;
};

namespace image_text {
inline constexpr const char* kFileExists = "Die Datei \"%s\" existiert bereits. Überschreiben?";
}

class ImagePageSink : public IPageSink {
 public:
  ImagePageSink(std::string baseName, TImageFormat format, bool crop, IMessages& messages,
                bool overwritePrompt);
  ~ImagePageSink() override;
  /// Only the first page is rendered (previews, the clipboard); Finish writes exactly
  /// `baseName`.
  bool FirstPageOnly = false;
  bool AddPage(const PageDrawing& page) override;
  /// Writes the files; false after an Abort or an error (reported through the messages).
  bool Finish();
  const std::string& FirstFile() const { return FFirstFile; }
  /// The first page's image (FirstPageOnly).
  const QImage& FirstImage() const { return FFirstImage; }
  const std::string& Error() const { return FError; }

 private:
  std::string FBaseName;
  TImageFormat FFormat;
  bool FCrop;
  IMessages& FMessages;
  bool FPrompt;
  std::string FTempFolder;
  int FPages = 0;
  std::string FFirstFile;
  QImage FFirstImage;
  std::string FError;
};

/// The RTF image document: all pages as JPEG pictures in one RTF file, written as the pages
/// come.
class RtfImagePageSink : public IPageSink {
 public:
  /// Paper in mm for the orientation.
  RtfImagePageSink(std::string fileName, int paperWidthMM, int paperHeightMM, bool landscape);
  bool Open();
  bool AddPage(const PageDrawing& page) override;
  bool Finish();
  const std::string& FileName() const { return FFileName; }
  const std::string& Error() const { return FError; }

 private:
  std::string FFileName;
  int FWidthMM, FHeightMM;
  bool FLandscape;
  AtomicFile FFile;
  int FPages = 0;
  std::string FError;
};

/// The page settings of the RTF image document: "\paperw", "\paperh" (twips), "\landscape"
/// when landscape, four zero margins.
std::string RtfImagePageSettings(int paperWidthMM, int paperHeightMM, bool landscape);

}  // namespace lw
