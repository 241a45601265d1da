#pragma once
// The page settings the writers share with the print tool: the page header and footer (texts,
// alignments, borders) and the paper with its margins. The print tool owns and stores them
// (TLmPrintToolPlain::PageSettings); the writers' settings are built on TPageSettings, and the
// report takes the geometry.

#include <cstdint>
#include <string>

#include "foundation/LmTypes.h"

namespace lw {

/// Border of the page header or footer; identifiers as stored.
enum THeadFootBorder : std::uint8_t { hfbNone, hfbTop, hfbBottom, hfbTopBottom, hfbAll };

/// Page header and footer of an export.
struct TPageHeadFoot {
  std::string HeaderText;
  std::string FooterText;
  TAlignment HeaderAlignment = taLeftJustify;
  TAlignment FooterAlignment = taLeftJustify;
  THeadFootBorder HeaderBorder = hfbNone;
  THeadFootBorder FooterBorder = hfbNone;
};

/// Paper size, orientation and margins, all in millimetres. The paper is given as width x
/// height in portrait; landscape exchanges the two.
struct TPageGeometry {
  int PaperWidthMM = 210;
  int PaperHeightMM = 297;
  bool Landscape = false;
  int MarginLeftMM = 10;
  int MarginRightMM = 10;
  int MarginTopMM = 10;
  int MarginBottomMM = 10;

  /// The paper as it lies: width and height exchanged for landscape.
  int OrientedWidthMM() const { return Landscape ? PaperHeightMM : PaperWidthMM; }
  int OrientedHeightMM() const { return Landscape ? PaperWidthMM : PaperHeightMM; }
};

/// Header, footer and geometry of the pages: what every writer takes from the page setup.
struct TPageSettings {
  TPageHeadFoot HeadFoot;
  TPageGeometry Page;

  TPageSettings& PageSettings() { return *this; }
  const TPageSettings& PageSettings() const { return *this; }
};

}  // namespace lw
