/*
 * Classifies catalogue columns by content type and alignment, and fills a column descriptor from
 * the catalogue. FillProperties takes caption, output caption, slowness and completed widths from
 * the FileSelType functions, then derives content type and alignment. Alignment is itself computed
 * through FileSelToContentType, so the two can never disagree for a value.
 */
#include "columns/FileInfoCol.h"

namespace lw {

// Only the listed values get a numeric, time, time-stamp or image type. Every other value falls to
// ctString, including the date columns such as fstFileCreateDate and fstEXIFPhotoDate,
// fstOfficeEditingTimeSec and any out-of-range ordinal.
TContentType FileSelToContentType(TFileSelType value) {
  switch (value) {
    case fstFileSizeBytes:
    case fstFileSizeBiggestUnit:
    case fstImageWidth:
    case fstImageHeight:
    case fstEXIFWidth:
    case fstEXIFHeight:
    case fstEXIFISO:
    case fstFilmWidth:
    case fstFilmHeight:
    case fstFilmFrames:
    case fstMmYear:
    case fstMmTrack:
    case fstAudioBitRate:
    case fstCounter:
    case fstCounterZeros:
    case fstOfficePageCount:
    case fstOfficeWordCount:
    case fstOfficeCharCount:
      return ctInteger;
    case fstEXIFExposureTime:
    case fstEXIFFocalLength:
    case fstEXIFFNumber:
    case fstFilmFPS:
    case fstFilmBitRate:
    case fstMmSampleRate:
      return ctFloat;
    case fstFileCreateTime:
    case fstFileModifyTime:
    case fstMmDuration:
    case fstOfficeCreateTime:
    case fstOfficeModifyTime:
      return ctTime;
    case fstOfficeLastPrinted:
      return ctTimeStamp;
    case fstFileIcon:
    case fstImagePreview:
      return ctImageFileName;
    default:
      return ctString;
  }
}

// FileSelToContentType never returns ctCurrency, so only integer and float columns come out
// right-justified here; time columns stay left.
TAlignment FileSelTypeAlignment(TFileSelType value) {
  switch (FileSelToContentType(value)) {
    case ctInteger:
    case ctFloat:
    case ctCurrency:
      return taRightJustify;
    default:
      return taLeftJustify;
  }
}

// Every field is overwritten, so one descriptor can be refilled for another value without
// leftovers from the previous one.
void TFileInfoCol::FillProperties(TFileSelType value) {
  FCaption = FileSelTypeCatalogCaption(value);
  FOutputCaption = FileSelTypeOutputCaption(value);
  FSlow = FileSelTypeIsSlow(value);
  FileSelTypeWidths(value, FWidthInMM, FWidthInChars);
  FContentType = FileSelToContentType(value);
  FAlignment = FileSelTypeAlignment(value);
}

}  // namespace lw
