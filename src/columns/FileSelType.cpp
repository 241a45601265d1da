/*
 * Holds the column catalogue as one constant table indexed by ordinal and answers each look-up
 * from it: identifier, caption, category, slowness and default widths. Entry guards the index, so
 * the accessors give an empty view, false or zero widths for an ordinal outside the table instead
 * of reading past it. Identifier parsing is a linear scan over the same table that ignores ASCII
 * case, and the export field-name helpers build on it by removing or adding the "fst" prefix.
 * Widths always pass through CompleteColumnWidths before they reach the caller.
 */
#include "columns/FileSelType.h"

#include <cmath>

namespace lw {
namespace {

// One catalogue row. Rows must stay in enum order because Entry indexes the table by ordinal.
// Since the array is sized by FileSelTypeCount, a missing row would compile and appear as an
// all-empty, zero-width row at the end.
struct CatalogEntry {
  std::string_view Identifier;
  std::string_view Caption;
  std::string_view Category;
  int WidthInMM;
  int WidthInChars;
  bool Slow;
};

// Ordinal order; entry 0 is fstNone.
constexpr CatalogEntry kCatalog[FileSelTypeCount] = {
    {"fstNone", "", "", 0, 0, false},
    {"fstFileNameNoExtReal", "Dateiname ohne Dateiendung", "Dateien", 60, 54, false},
    {"fstFileNameExtReal", "Dateiname mit Dateiendung", "Dateien", 60, 54, false},
    {"fstDirReal", "Ordner", "Dateien", 50, 45, false},
    {"fstDirAndFileNameReal", "Ordner und Dateiname", "Dateien", 70, 63, false},
    {"fstDirRealDepth", "Die letzten X Ordner", "Dateien", 50, 45, false},
    {"fstFileNameNoExtDisplay", "Dateiname ohne Dateiendung (lokalisiert)", "Dateien", 60, 54, true},
    {"fstFileNameExtDisplay", "Dateiname mit Dateiendung (lokalisiert)", "Dateien", 60, 54, true},
    {"fstDirDisplay", "Ordner (lokalisiert)", "Dateien", 50, 45, true},
    {"fstDirAndFileNameDisplay", "Ordner und Dateiname (lokalisiert)", "Dateien", 70, 63, true},
    {"fstFileNameShort", "8.3-Dateiname", "Dateien", 23, 12, false},
    {"fstFileSizeBytes", "Größe in Bytes", "Dateien", 32, 17, false},
    {"fstFileSizeBiggestUnit", "Größe in größter Maßeinheit", "Dateien", 30, 27, false},
    {"fstFileExtDesc", "Dateityp, beschreibend", "Dateien", 50, 45, false},
    {"fstFileExt", "Dateiendung", "Dateien", 15, 6, false},
    {"fstFileCreateTime", "Erstellt Uhrzeit", "Dateien", 15, 8, false},
    {"fstFileCreateDate", "Erstellt Datum", "Dateien", 20, 10, false},
    {"fstFileModifyTime", "Geändert Uhrzeit", "Dateien", 15, 8, false},
    {"fstFileModifyDate", "Geändert Datum", "Dateien", 20, 10, false},
    {"fstFileAccessTime", "Letzter Zugriff Uhrzeit", "Dateien", 15, 8, false},
    {"fstFileAccessDate", "Letzter Zugriff Datum", "Dateien", 20, 10, false},
    {"fstFileAttrib", "Attribute", "Dateien", 50, 45, false},
    {"fstFileType", "Typ", "Dateien", 50, 45, false},
    {"fstFileIcon", "Icon", "Dateien", 6, 5, false},
    {"fstImagePreview", "Vorschaubild", "Bilder", 50, 45, true},
    {"fstImageWidth", "Breite", "Bilder", 10, 5, false},
    {"fstImageHeight", "Höhe", "Bilder", 10, 5, false},
    {"fstEXIFPhotoDate", "Aufnahmedatum", "Bilder EXIF", 19, 10, false},
    {"fstEXIFCamera", "Kamera", "Bilder EXIF", 50, 45, false},
    {"fstEXIFWidth", "Breite", "Bilder EXIF", 10, 5, false},
    {"fstEXIFHeight", "Höhe", "Bilder EXIF", 10, 5, false},
    {"fstEXIFExposureTime", "Belichtungszeit", "Bilder EXIF", 15, 8, false},
    {"fstEXIFFocalLength", "Brennweite", "Bilder EXIF", 10, 5, false},
    {"fstEXIFFNumber", "Blende", "Bilder EXIF", 10, 5, false},
    {"fstEXIFISO", "ISO", "Bilder EXIF", 8, 4, false},
    {"fstEXIFFlash", "Blitz", "Bilder EXIF", 8, 4, false},
    {"fstEXIFLensID", "Objektiv", "Bilder EXIF", 50, 45, false},
    {"fstFilmWidth", "Breite", "Video", 10, 5, false},
    {"fstFilmHeight", "Höhe", "Video", 10, 5, false},
    {"fstFilmAspectRatio", "Seitenverhältnis", "Video", 10, 5, false},
    {"fstFilmFrames", "Frames", "Video", 13, 7, false},
    {"fstFilmFPS", "Frames/Sek", "Video", 8, 4, false},
    {"fstFilmBitRate", "Bitrate [KB/s]", "Video", 10, 5, false},
    {"fstMMArtist", "Interpret", "Video Audio MP3", 50, 45, false},
    {"fstMmTitle", "Titel", "Video Audio MP3", 50, 45, false},
    {"fstMmAlbum", "Album", "Video Audio MP3", 50, 45, false},
    {"fstMmComment", "Kommentar", "Video Audio MP3", 50, 45, false},
    {"fstMmSampleRate", "Samplerate [kHz]", "Video Audio MP3", 10, 5, false},
    {"fstMmChannels", "Kanäle", "Video Audio MP3", 23, 12, false},
    {"fstMmDuration", "Dauer", "Video Audio MP3", 15, 8, false},
    {"fstMmYear", "Jahr", "Video Audio MP3", 8, 4, false},
    {"fstMmGenre", "Genre", "Video Audio MP3", 48, 25, false},
    {"fstMmTrack", "Titel-Nr.", "Video Audio MP3", 6, 3, false},
    {"fstMmCodec", "Codec", "Video Audio MP3", 50, 45, false},
    {"fstAudioBitRate", "Bitrate [KB/s]", "Audio MP3", 10, 5, false},
    {"fstVerCompanyName", "Firmenname", "VerInfo", 50, 45, false},
    {"fstVerFileDescription", "Beschreibung", "VerInfo", 50, 45, false},
    {"fstVerFileVersion", "Dateiversion", "VerInfo", 29, 15, false},
    {"fstVerInternalName", "Interner Name", "VerInfo", 50, 45, false},
    {"fstVerCopyright", "Copyright", "VerInfo", 50, 45, false},
    {"fstVerTrademarks", "Warenzeichen", "VerInfo", 50, 45, false},
    {"fstVerOriginalFileName", "Originaldateiname", "VerInfo", 50, 45, false},
    {"fstVerProductName", "Produktname", "VerInfo", 50, 45, false},
    {"fstVerProductVersion", "Produktversion", "VerInfo", 29, 15, false},
    {"fstVerComments", "Kommentar", "VerInfo", 50, 45, false},
    {"fstVerFileFunction", "Typ", "VerInfo", 50, 45, false},
    {"fstHTMLTitle", "HTML-Titel", "Sonstiges", 50, 45, false},
    {"fstURL", "URL", "Sonstiges", 50, 45, false},
    {"fstLinkDesc", "Verknüpfung - Kommentar", "Sonstiges", 50, 45, false},
    {"fstCounter", "Fortlaufende Nr.", "Sonstiges", 10, 5, false},
    {"fstCounterZeros", "Fortlaufende Nr. mit führenden Nullen", "Sonstiges", 10, 5, false},
    {"fstChecksumMD5", "MD5", "Checksummen", 50, 45, false},
    {"fstChecksumSHA1", "SHA1", "Checksummen", 50, 45, false},
    {"fstChecksumCRC32", "CRC32", "Checksummen", 50, 45, false},
    {"fstOfficeTitle", "Titel", "Office", 50, 45, false},
    {"fstOfficeSubject", "Thema", "Office", 50, 45, false},
    {"fstOfficeAuthor", "Autor", "Office", 50, 45, false},
    {"fstOfficeKeywords", "Stichwörter", "Office", 50, 45, false},
    {"fstOfficeComments", "Kommentar", "Office", 50, 45, false},
    {"fstOfficeCategory", "Kategorie", "Office", 50, 45, false},
    {"fstOfficeTemplate", "Vorlage", "Office", 50, 45, false},
    {"fstOfficeLastSavedBy", "Zuletzt gespeichert von", "Office", 50, 45, false},
    {"fstOfficeRevisionNumber", "Version", "Office", 50, 45, false},
    {"fstOfficeEditingTimeSec", "Bearbeitungszeit [Std:Min]", "Office", 15, 8, false},
    {"fstOfficeLastPrinted", "Zuletzt gedruckt", "Office", 36, 19, false},
    {"fstOfficePageCount", "Seitenanzahl", "Office", 8, 4, false},
    {"fstOfficeWordCount", "Wortanzahl", "Office", 15, 8, false},
    {"fstOfficeCharCount", "Zeichenanzahl", "Office", 19, 10, false},
    {"fstOfficeCreatingApplication", "Erstellt mit", "Office", 50, 45, false},
    {"fstOfficePageSizes", "Seitengröße [mm]", "Office", 50, 45, false},
    {"fstOfficeCreateTime", "Erstellt Uhrzeit", "Office", 15, 8, false},
    {"fstOfficeCreateDate", "Erstellt Datum", "Office", 20, 10, false},
    {"fstOfficeModifyTime", "Geändert Uhrzeit", "Office", 15, 8, false},
    {"fstOfficeModifyDate", "Geändert Datum", "Office", 20, 10, false},
    {"fstFileInfoTitle", "Titel", "Datei-Info", 50, 45, false},
    {"fstFileInfoSubject", "Thema", "Datei-Info", 50, 45, false},
    {"fstFileInfoCategory", "Kategorie", "Datei-Info", 50, 45, false},
    {"fstFileInfoKeyWords", "Stichwörter", "Datei-Info", 50, 45, false},
    {"fstFileInfoComments", "Kommentare", "Datei-Info", 50, 45, false},
    {"fstFileInfoSource", "Quelle", "Datei-Info", 50, 45, false},
    {"fstFileInfoAuthor", "Autor", "Datei-Info", 50, 45, false},
    {"fstFileInfoRevNumber", "Version", "Datei-Info", 50, 45, false},
};

// TFileSelType is a uint8_t, so a cast integer up to 255 can reach here; anything at or above
// FileSelTypeCount gives null, which each accessor turns into its empty answer.
const CatalogEntry* Entry(TFileSelType value) {
  const int ordinal = static_cast<int>(value);
  return IsValidFileSelType(ordinal) ? &kCatalog[ordinal] : nullptr;
}

// Only the letters A-Z are folded; other bytes must match exactly, which is enough because every
// identifier is ASCII. Unequal lengths fail before any byte is looked at.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// std::lround rounds halfway cases away from zero, so 13.5 gives 14 rather than the banker's 14 or
// 13 of other modes.
int RoundHalfAway(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// The view points into the constant table, so it stays valid for the whole program run.
std::string_view FileSelTypeToStr(TFileSelType value) {
  const CatalogEntry* e = Entry(value);
  return e ? e->Identifier : std::string_view{};
}

// First match from ordinal 0 wins; identifiers are distinct, so the order only affects speed.
// "FSTFILEEXT" also gives fstFileExt, and "fstNone" gives fstNone rather than def.
TFileSelType StrToFileSelType(std::string_view text, TFileSelType def) {
  for (int i = 0; i < FileSelTypeCount; ++i)
    if (EqualsIgnoringAsciiCase(kCatalog[i].Identifier, text)) return static_cast<TFileSelType>(i);
  return def;
}

std::string_view FileSelTypeCatalogCaption(TFileSelType value) {
  const CatalogEntry* e = Entry(value);
  return e ? e->Caption : std::string_view{};
}

std::string_view FileSelTypeToCategory(TFileSelType value) {
  const CatalogEntry* e = Entry(value);
  return e ? e->Category : std::string_view{};
}

// An out-of-range value counts as not slow.
bool FileSelTypeIsSlow(TFileSelType value) {
  const CatalogEntry* e = Entry(value);
  return e && e->Slow;
}

// Not taken from the table: only the two counters have an output caption, so every other value
// answers an empty view.
std::string_view FileSelTypeOutputCaption(TFileSelType value) {
  return value == fstCounter || value == fstCounterZeros ? "Nr." : "";
}

// Markers are appended slowness first: fstDirDisplay as the ascending sort column reads "Ordner
// (lokalisiert) (langsam)   ***Sortiert A-Z***".
std::string FileSelTypeToCaption(TFileSelType value, TFileSelType sortField, bool sortAsc) {
  std::string caption(FileSelTypeCatalogCaption(value));
  if (FileSelTypeIsSlow(value)) caption += " (langsam)";
  if (value == sortField) {
    caption += "   ***Sortiert ";
    caption += sortAsc ? "A-Z" : "Z-A";
    caption += "***";
  }
  return caption;
}

// Every identifier starts with "fst", so substr(3) gives "FileSizeBytes" for fstFileSizeBytes. The
// size check keeps substr from throwing on the empty identifier of an out-of-range value, which
// yields an empty name.
std::string FileSelTypeFieldName(TFileSelType value) {
  const std::string_view id = FileSelTypeToStr(value);
  return std::string(id.size() >= 3 ? id.substr(3) : id);
}

// Reverses FileSelTypeFieldName by putting "fst" back in front, so "filesizebytes" also matches
// through the case-insensitive parse. Because fstNone doubles as the not-found result, the field
// name "None" is rejected even though its identifier is in the table. On false, caption is left
// untouched.
bool FileSelTypeDefaultFieldCaption(std::string_view fieldName, std::string& caption) {
  if (fieldName.empty()) return false;
  const TFileSelType value = StrToFileSelType("fst" + std::string(fieldName), fstNone);
  if (value == fstNone) return false;
  caption = FileSelTypeCatalogCaption(value);
  return true;
}

// An out-of-range value starts from 0 and 0 and so completes to 50 mm and 45 characters, the same
// as fstNone.
void FileSelTypeWidths(TFileSelType value, int& widthInMM, int& widthInChars) {
  const CatalogEntry* e = Entry(value);
  widthInMM = e ? e->WidthInMM : 0;
  widthInChars = e ? e->WidthInChars : 0;
  CompleteColumnWidths(widthInMM, widthInChars);
}

void CompleteColumnWidths(int& widthInMM, int& widthInChars) {
  // The character width is consulted only when the millimetre width is 0: 10 characters give
  // lround(19.0) = 19 mm, and both 0 give 50 mm.
  if (widthInMM == 0) widthInMM = widthInChars != 0 ? RoundHalfAway(widthInChars * 1.9) : 50;
  // Works from the millimetre width as just completed, so 0 and 0 end as 50 mm and lround(45.0) =
  // 45 characters.
  if (widthInChars == 0) widthInChars = RoundHalfAway(widthInMM * 0.9);
  // The floor comes after the character width is derived: a 3 mm width with no character width
  // gets lround(2.7) = 3 characters, and only then is raised to 5 mm.
  if (widthInMM < 5) widthInMM = 5;
}

}  // namespace lw
