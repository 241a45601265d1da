#pragma once
// The vocabulary of the export engine: formats, first-line modes, placement classes, link
// positions, markup hook points, the print hand-over kinds and image formats.
// Every enumeration keeps its values in their fixed order; identifiers ("efCSV") are what
// settings files store.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "export/ExcelNumFmt.h"
#include "foundation/LmTypes.h"

namespace lw {

/// Export formats. efWord is never offered and never written, but stored settings that name
/// it still read.
enum TExpFormat : std::uint8_t {
  efTXT,
  efWord,
  efRTF,
  efRTFImage,
  efExcel,
  efHTML,
  efXML,
  efCSV,
  efPDF,
  efPrint,
  efImage,
  efJSON,  ///< added after the historic formats, so stored ordinals keep their meaning
};
constexpr int kExpFormatCount = efJSON + 1;

/// Where a cell's command (link target) belongs; the text writers ignore it.
enum TCommandPos : std::uint8_t { cpPrefix, cpMiddle, cpSuffix };

/// Points of the HTML output at which the host may replace the markup.
enum THtmlPart : std::uint8_t {
  hcLineBegin,
  hcLineEnd,
  hcCellBegin,
  hcCellEnd,
  hcFooterBegin,
  hcFooterEnd,
  hcAfterLastRecord,
};

/// Where a field goes when the fields are fitted to the page width.
enum TColType : std::uint8_t { ctLeft, ctRight, ctCollection };

/// What the first line of the output holds.
enum TFieldNamesDisplayType : std::uint8_t { fndNone, fndNames, fndCaption };

/// Output kinds of the print tool's hand-over.
enum TPrintExportFmt : std::uint8_t {
  pefPrint,
  pefPDF,
  pefImage,
  pefClipboardImage,
  pefRTFImage,
};

/// Image file formats of the page images.
enum TImageFormat : std::uint8_t { ifNone, ifBMP, ifJPG, ifWMF, ifEMF, ifPNG, ifGIF };


/// A colour as the settings store it: 0x00BBGGRR, or one of the special values below.
using TColor = std::int32_t;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
/// The system's window-text colour (resolved to black).
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);

/// A colour from its red, green and blue parts.
constexpr TColor RGBColor(int r, int g, int b) { return r | (g << 8) | (b << 16); }
/// The colour with system colours resolved (window text -> black); clNone stays clNone.
TColor ResolveColor(TColor color);
/// Six upper-case hexadecimal digits in blue, green, red order ("AB0D1A" for #1A0DAB).
std::string ColorToBgrHex(TColor color);
/// Reads six hexadecimal digits in blue, green, red order; nothing when unreadable.
std::optional<TColor> BgrHexToColor(std::string_view text);

// --- formats
/// Caption of a format ("TXT", "RTF (Word)", "Drucken", ...); "???" for any other value.
const char* ExpFormatToCaption(TExpFormat format);
/// Identifier of a format ("efTXT", ...).
const char* ExpFormatToStr(TExpFormat format);
/// Reads an identifier back (letter case ignored); `def` for an unknown text.
TExpFormat StrToExpFormat(std::string_view text, TExpFormat def);
/// File extension with its point (".txt"); for efImage that of `imageFormat`; empty for
/// print.
std::string ExpFormatExtension(TExpFormat format, TImageFormat imageFormat = ifBMP);
/// Extension of an image format with its point (".png"); empty for ifNone.
const char* ImageFormatExtension(TImageFormat format);
/// The print tool's output kind for a format.
TPrintExportFmt ExpFormatToPrintExport(TExpFormat format, bool copyToClipboard);

/// The page-oriented formats handed to the report: RTF image, PDF, print, image file.
bool IsReportFormat(TExpFormat format);
/// Field widths are measured in millimetres: every format but TXT, HTML, XML and CSV.
bool MeasuresWidthInMM(TExpFormat format);
/// The format can be exported to the clipboard: TXT, RTF, HTML, XML, CSV, image file.
bool ClipboardAllowed(TExpFormat format);

// --- first-line mode
const char* FieldNamesDisplayTypeToStr(TFieldNamesDisplayType type);
TFieldNamesDisplayType StrToFieldNamesDisplayType(std::string_view text,
                                                  TFieldNamesDisplayType def);

// --- alignments as stored ("taLeftJustify", "taRightJustify", "taCenter")
const char* AlignmentToStr(TAlignment alignment);
/// Unknown text gives `def`.
TAlignment StrToAlignment(std::string_view text, TAlignment def);

// --- placement classes as stored ("ctLeft", "ctRight", "ctCollection")
const char* ColTypeToStr(TColType type);
TColType StrToColType(std::string_view text, TColType def);


}  // namespace lw
