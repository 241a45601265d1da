#pragma once
// The column descriptor: everything the listing and the export need to know about one
// catalogue column (caption, widths, content type, alignment), and the content types of the
// catalogue.

#include <string>

#include "columns/FileSelType.h"
#include "foundation/LmTypes.h"

namespace lw {

/// The content type of a column: numbers, times, the time stamp and the image columns have
/// their own; everything else (fstNone included) is ctString.
TContentType FileSelToContentType(TFileSelType value);

/// The catalogue's alignment of a column: right for ctInteger, ctFloat and ctCurrency, left
/// otherwise (the catalogue never centres).
TAlignment FileSelTypeAlignment(TFileSelType value);

/// Descriptor of one catalogue column, filled for a value and discarded after use.
struct TFileInfoCol {
  int FWidthInMM = 0;     ///< default width in millimetres (printing, PDF)
  int FWidthInChars = 0;  ///< default width in characters (text export)
  std::string FCaption;
  TAlignment FAlignment = taLeftJustify;
  TContentType FContentType = ctString;
  std::string FOutputCaption;  ///< caption of the export field when not empty
  bool FSlow = false;          ///< expensive to compute

  /// Sets every field from the catalogue; for fstNone the caption is empty and the widths
  /// complete to 50 mm / 45 characters.
  void FillProperties(TFileSelType value);

  /// The caption of the export field: the output caption when there is one, else the caption.
  const std::string& ExportCaption() const {
    return FOutputCaption.empty() ? FCaption : FOutputCaption;
  }
};

}  // namespace lw
