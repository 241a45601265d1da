#pragma once
// The slots of a folder's tree lines as the record stream hands them to whoever draws them,
// and the geometry of the tree-line pictures of the page formats.

#include <cstdint>

namespace lw {

/// What one slot of a folder's tree lines shows (slot i covers the indentation of depth i+1).
enum class TTreeSlot : std::uint8_t {
  Empty,   ///< nothing
  Level,   ///< a vertical line over the full height (an ancestor continues below)
  Branch,  ///< vertical line over the full height and a horizontal line to the right edge
  Last,    ///< vertical line from the top to half height and the horizontal line
};

/// Geometry of the tree-line pictures: each slot is this many pixels wide, its lines are
/// drawn with a pen 2 pixels wide at x = 8 (0.4 of the width) on the background colour.
inline constexpr int kTreeImageSlotWidth = 20;
inline constexpr int kTreeImageLineX = 8;
inline constexpr int kTreeImagePenWidth = 2;

}  // namespace lw
