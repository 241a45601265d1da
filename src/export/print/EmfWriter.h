#pragma once
// Metafiles (EMF and WMF) of one page drawing, written from the public format description:
// text runs as EMR_EXTTEXTOUTW with their fonts, lines as EMR_MOVETOEX/EMR_LINETO, fills as
// rectangles without a frame, cell pictures as 24-bit bitmaps (EMR_STRETCHDIBITS). Logical units are the drawing's units (96 per inch), and the
// reference device is a 96-dpi screen of the page's size, so the file measures as the page.

#include <string>

#include "export/print/PageDrawing.h"

namespace lw {

/// The bytes of an EMF file showing `page`.
std::string PageToEmf(const PageDrawing& page);

/// The bytes of a placeable Windows metafile (WMF) showing `page`: 96 units per inch, texts in
/// the Windows-1252 code page (META_EXTTEXTOUT), lines, fills, pictures (META_STRETCHDIB).
std::string PageToWmf(const PageDrawing& page);

}  // namespace lw
