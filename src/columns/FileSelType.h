#pragma once
// The column catalogue: every property the program can list about a file. The values keep a
// fixed order and are stored in settings files and column templates by their identifier, so
// neither the order nor the identifiers may change.

#include <cstdint>
#include <string>
#include <string_view>

namespace lw {

/// One column of the catalogue; fstNone means "no column" (for example no sort column).
enum TFileSelType : std::uint8_t {
  fstNone,                         // 0
  fstFileNameNoExtReal,            // 1
  fstFileNameExtReal,              // 2
  fstDirReal,                      // 3
  fstDirAndFileNameReal,           // 4
  fstDirRealDepth,                 // 5
  fstFileNameNoExtDisplay,         // 6
  fstFileNameExtDisplay,           // 7
  fstDirDisplay,                   // 8
  fstDirAndFileNameDisplay,        // 9
  fstFileNameShort,                // 10
  fstFileSizeBytes,                // 11
  fstFileSizeBiggestUnit,          // 12
  fstFileExtDesc,                  // 13
  fstFileExt,                      // 14
  fstFileCreateTime,               // 15
  fstFileCreateDate,               // 16
  fstFileModifyTime,               // 17
  fstFileModifyDate,               // 18
  fstFileAccessTime,               // 19
  fstFileAccessDate,               // 20
  fstFileAttrib,                   // 21
  fstFileType,                     // 22
  fstFileIcon,                     // 23
  fstImagePreview,                 // 24
  fstImageWidth,                   // 25
  fstImageHeight,                  // 26
  fstEXIFPhotoDate,                // 27
  fstEXIFCamera,                   // 28
  fstEXIFWidth,                    // 29
  fstEXIFHeight,                   // 30
  fstEXIFExposureTime,             // 31
  fstEXIFFocalLength,              // 32
  fstEXIFFNumber,                  // 33
  fstEXIFISO,                      // 34
  fstEXIFFlash,                    // 35
  fstEXIFLensID,                   // 36
  fstFilmWidth,                    // 37
  fstFilmHeight,                   // 38
  fstFilmAspectRatio,              // 39
  fstFilmFrames,                   // 40
  fstFilmFPS,                      // 41
  fstFilmBitRate,                  // 42
  fstMMArtist,                     // 43
  fstMmTitle,                      // 44
  fstMmAlbum,                      // 45
  fstMmComment,                    // 46
  fstMmSampleRate,                 // 47
  fstMmChannels,                   // 48
  fstMmDuration,                   // 49
  fstMmYear,                       // 50
  fstMmGenre,                      // 51
  fstMmTrack,                      // 52
  fstMmCodec,                      // 53
  fstAudioBitRate,                 // 54
  fstVerCompanyName,               // 55
  fstVerFileDescription,           // 56
  fstVerFileVersion,               // 57
  fstVerInternalName,              // 58
  fstVerCopyright,                 // 59
  fstVerTrademarks,                // 60
  fstVerOriginalFileName,          // 61
  fstVerProductName,               // 62
  fstVerProductVersion,            // 63
  fstVerComments,                  // 64
  fstVerFileFunction,              // 65
  fstHTMLTitle,                    // 66
  fstURL,                          // 67
  fstLinkDesc,                     // 68
  fstCounter,                      // 69
  fstCounterZeros,                 // 70
  fstChecksumMD5,                  // 71
  fstChecksumSHA1,                 // 72
  fstChecksumCRC32,                // 73
  fstOfficeTitle,                  // 74
  fstOfficeSubject,                // 75
  fstOfficeAuthor,                 // 76
  fstOfficeKeywords,               // 77
  fstOfficeComments,               // 78
  fstOfficeCategory,               // 79
  fstOfficeTemplate,               // 80
  fstOfficeLastSavedBy,            // 81
  fstOfficeRevisionNumber,         // 82
  fstOfficeEditingTimeSec,         // 83
  fstOfficeLastPrinted,            // 84
  fstOfficePageCount,              // 85
  fstOfficeWordCount,              // 86
  fstOfficeCharCount,              // 87
  fstOfficeCreatingApplication,    // 88
  fstOfficePageSizes,              // 89
  fstOfficeCreateTime,             // 90
  fstOfficeCreateDate,             // 91
  fstOfficeModifyTime,             // 92
  fstOfficeModifyDate,             // 93
  fstFileInfoTitle,                // 94
  fstFileInfoSubject,              // 95
  fstFileInfoCategory,             // 96
  fstFileInfoKeyWords,             // 97
  fstFileInfoComments,             // 98
  fstFileInfoSource,               // 99
  fstFileInfoAuthor,               // 100
  fstFileInfoRevNumber,            // 101
};

/// Number of catalogue values, fstNone included (ordinals 0 .. FileSelTypeCount - 1).
inline constexpr int FileSelTypeCount = 102;

/// True for the ordinals 0 .. 101.
constexpr bool IsValidFileSelType(int ordinal) {
  return ordinal >= 0 && ordinal < FileSelTypeCount;
}

/// The stored identifier, for example "fstFileSizeBytes"; empty for an ordinal out of range.
std::string_view FileSelTypeToStr(TFileSelType value);

/// The value whose identifier is `text` (letter case ignored); `def` when none matches.
/// Example: StrToFileSelType("fstFileExt", fstNone) == fstFileExt.
TFileSelType StrToFileSelType(std::string_view text, TFileSelType def);

/// The catalogue caption without any marker ("Größe in Bytes"); empty for fstNone.
std::string_view FileSelTypeCatalogCaption(TFileSelType value);

/// The category ("Dateien", "Bilder EXIF", ...); empty for fstNone.
std::string_view FileSelTypeToCategory(TFileSelType value);

/// Whether the column is expensive to compute (marked " (langsam)" in the lists).
bool FileSelTypeIsSlow(TFileSelType value);

/// The caption that the export uses for the column's field when it is not empty ("Nr." for
/// the two counters), otherwise empty.
std::string_view FileSelTypeOutputCaption(TFileSelType value);

/// The caption as the column lists show it: the catalogue caption, " (langsam)" for slow
/// columns, and for the sort column "   ***Sortiert A-Z***" or "   ***Sortiert Z-A***".
std::string FileSelTypeToCaption(TFileSelType value, TFileSelType sortField, bool sortAsc);

/// The export field name of a column: its identifier without the leading "fst"
/// ("FileSizeBytes").
std::string FileSelTypeFieldName(TFileSelType value);

/// The default caption of an export field named `fieldName`: the catalogue caption of
/// "fst" + fieldName (letter case ignored), or nothing when no column has that name.
/// The output caption is not used here, so the counters answer their long captions.
bool FileSelTypeDefaultFieldCaption(std::string_view fieldName, std::string& caption);

/// The catalogue widths of a column, already completed (see CompleteColumnWidths).
void FileSelTypeWidths(TFileSelType value, int& widthInMM, int& widthInChars);

/// Completes a pair of column widths: a missing millimetre width becomes the character width
/// x 1.9 (or 50 when both are missing), a missing character width the millimetre width x 0.9,
/// both rounded half away from zero; a millimetre width below 5 is raised to 5.
void CompleteColumnWidths(int& widthInMM, int& widthInChars);

}  // namespace lw
