#include "export/ExpTypes.h"

#include <array>
#include <cstdio>

#include "foundation/CommandLine.h"

namespace lw {

namespace {

// Position i holds the identifier of TExpFormat value i; FindId casts a matching index straight
// back to the enum.
constexpr std::array<const char*, kExpFormatCount> kFormatIds = {
    "efTXT", "efWord", "efRTF", "efRTFImage", "efExcel", "efHTML",
    "efXML", "efCSV",  "efPDF", "efPrint",    "efImage", "efJSON"};
constexpr std::array<const char*, kExpFormatCount> kFormatCaptions = {
    "TXT",   "Word", "RTF (Word)", "RTF-Bild", "Excel",  "HTML",
    "XML",   "CSV",  "PDF",        "Drucken",  "Bilddatei", "JSON"};
// efPrint and efImage have empty entries: print writes no file, and ExpFormatExtension asks
// ImageFormatExtension for efImage before it reaches this table.
constexpr std::array<const char*, kExpFormatCount> kFormatExtensions = {
    ".txt", ".doc", ".rtf", ".rtf", ".xlsx", ".htm", ".xml", ".csv", ".pdf", "", "", ".json"};

constexpr std::array<const char*, 3> kFndIds = {"fndNone", "fndNames", "fndCaption"};
constexpr std::array<const char*, 3> kAlignmentIds = {"taLeftJustify", "taRightJustify",
                                                      "taCenter"};
constexpr std::array<const char*, 3> kColTypeIds = {"ctLeft", "ctRight", "ctCollection"};
// Sized by kExcelNumFmtCount, so the initializer must list exactly one identifier per
// TLmExcelNumFmt value, in ordinal order.
constexpr std::array<const char*, kExcelNumFmtCount> kNumFmtIds = {
    "nfAuto",        "nfUser",        "nfText",      "nfInteger1",  "nfInteger2",
    "nfFloat1",      "nfFloat2",      "nfFloat3",    "nfFloat4",    "nfFloat5",
    "nfFloat6",      "nfPercent1",    "nfPercent2",  "nfScientific1", "nfScientific2",
    "nfFraction1",   "nfFraction2",   "nfDateTime",  "nfDate1",     "nfDate2",
    "nfDate3",       "nfDate4",       "nfTime1",     "nfTime2",     "nfTime3",
    "nfTime4",       "nfTime5",       "nfTime6",     "nfTime7"};

// Linear search comparing with SameTextAscii; the first matching position becomes the enum value,
// and `def` is returned when nothing matches.
template <class E, std::size_t N>
E FindId(const std::array<const char*, N>& ids, std::string_view text, E def) {
  for (std::size_t i = 0; i < N; ++i)
    if (SameTextAscii(ids[i], text)) return static_cast<E>(i);
  return def;
}

// Value of one hex digit in either letter case, or -1 so that the caller can reject the whole
// text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// clNone (0x1FFFFFFF) is tested first because its nonzero high byte would otherwise also pass the
// system-colour test and turn into black. Any other value with high-byte bits set, such as
// clWindowText 0xFF000008, becomes black. Plain colours are masked to 24 bits.
TColor ResolveColor(TColor color) {
  if (color == clNone) return clNone;
  if (static_cast<std::uint32_t>(color) & 0xFF000000u) return clBlack;  // system colours
  return color & 0xFFFFFF;
}

// The stored value is 0x00BBGGRR, so shifting by 16 first writes blue, then green, then red.
// Example: 0xAB0D1A gives "AB0D1A". clNone masks to 0xFFFFFF and writes the same digits as white.
// The buffer holds the six digits plus the terminator.
std::string ColorToBgrHex(TColor color) {
  const auto value = static_cast<unsigned>(ResolveColor(color) & 0xFFFFFF);
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", (value >> 16) & 0xFF, (value >> 8) & 0xFF,
                value & 0xFF);
  return text;
}

// Inverse of ColorToBgrHex. Example: "AB0D1A" gives parts {0xAB, 0x0D, 0x1A}, then RGBColor(0x1A,
// 0x0D, 0xAB) = 0xAB0D1A. A text that is not exactly six characters long, or that contains any
// non-hex character, gives nullopt.
std::optional<TColor> BgrHexToColor(std::string_view text) {
  if (text.size() != 6) return std::nullopt;
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = HexDigit(text[2 * i]);
    const int lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    parts[i] = hi * 16 + lo;
  }
  return RGBColor(parts[2], parts[1], parts[0]);
}

const char* ExpFormatToCaption(TExpFormat format) {
  const auto i = static_cast<std::size_t>(format);
  return i < kFormatCaptions.size() ? kFormatCaptions[i] : "???";
}

const char* ExpFormatToStr(TExpFormat format) {
  const auto i = static_cast<std::size_t>(format);
  return i < kFormatIds.size() ? kFormatIds[i] : "";
}

TExpFormat StrToExpFormat(std::string_view text, TExpFormat def) {
  return FindId(kFormatIds, text, def);
}

const char* ImageFormatExtension(TImageFormat format) {
  switch (format) {
    case ifBMP: return ".bmp";
    case ifJPG: return ".jpg";
    case ifWMF: return ".wmf";
    case ifEMF: return ".emf";
    case ifPNG: return ".png";
    case ifGIF: return ".gif";
    case ifNone: break;
  }
  return "";
}

// efImage takes its extension from the image format (".bmp" with the default argument). Every
// other format reads its table entry, where efPrint has the empty string.
std::string ExpFormatExtension(TExpFormat format, TImageFormat imageFormat) {
  if (format == efImage) return ImageFormatExtension(imageFormat);
  const auto i = static_cast<std::size_t>(format);
  return i < kFormatExtensions.size() ? kFormatExtensions[i] : "";
}

// Only the three page formats other than print get their own hand-over kind. Every other format,
// including the text formats, falls to pefPrint. The clipboard flag matters only for efImage.
TPrintExportFmt ExpFormatToPrintExport(TExpFormat format, bool copyToClipboard) {
  switch (format) {
    case efRTFImage: return pefRTFImage;
    case efPDF: return pefPDF;
    case efImage: return copyToClipboard ? pefClipboardImage : pefImage;
    default: return pefPrint;
  }
}

bool IsReportFormat(TExpFormat format) {
  return format == efRTFImage || format == efPDF || format == efPrint || format == efImage;
}

// The formats excluded here are TXT, HTML, XML, CSV and also JSON; all others measure field widths
// in millimetres.
bool MeasuresWidthInMM(TExpFormat format) {
  return !(format == efTXT || format == efHTML || format == efXML || format == efCSV ||
           format == efJSON);
}

bool ClipboardAllowed(TExpFormat format) {
  return format == efTXT || format == efRTF || format == efHTML || format == efXML ||
         format == efCSV || format == efImage;
}

const char* FieldNamesDisplayTypeToStr(TFieldNamesDisplayType type) {
  const auto i = static_cast<std::size_t>(type);
  return i < kFndIds.size() ? kFndIds[i] : "";
}

TFieldNamesDisplayType StrToFieldNamesDisplayType(std::string_view text,
                                                  TFieldNamesDisplayType def) {
  return FindId(kFndIds, text, def);
}

// An out-of-range value falls back to "taLeftJustify" rather than an empty string, unlike the
// format writers.
const char* AlignmentToStr(TAlignment alignment) {
  const auto i = static_cast<std::size_t>(alignment);
  return i < kAlignmentIds.size() ? kAlignmentIds[i] : kAlignmentIds[0];
}

TAlignment StrToAlignment(std::string_view text, TAlignment def) {
  return FindId(kAlignmentIds, text, def);
}

const char* ColTypeToStr(TColType type) {
  const auto i = static_cast<std::size_t>(type);
  return i < kColTypeIds.size() ? kColTypeIds[i] : kColTypeIds[0];
}

TColType StrToColType(std::string_view text, TColType def) {
  return FindId(kColTypeIds, text, def);
}

const char* ExcelNumFmtToStr(TLmExcelNumFmt format) {
  const auto i = static_cast<std::size_t>(format);
  return i < kNumFmtIds.size() ? kNumFmtIds[i] : kNumFmtIds[0];
}

TLmExcelNumFmt StrToExcelNumFmt(std::string_view text, TLmExcelNumFmt def) {
  return FindId(kNumFmtIds, text, def);
}

// Picks a default Excel number format from a field's content type. Float and currency share
// nfFloat5, and time stamp and date-time share nfDateTime. Any other type gives nfAuto.
TLmExcelNumFmt ContentTypeToExcelNumFmt(TContentType type) {
  switch (type) {
    case ctInteger: return nfInteger2;
    case ctDate: return nfDate1;
    case ctTime: return nfTime4;
    case ctFloat:
    case ctCurrency: return nfFloat5;
    case ctTimeStamp:
    case ctDateTime: return nfDateTime;
    default: return nfAuto;
  }
}

}  // namespace lw
