#pragma once
// The pictures of report cells: the tree lines of the folder tree, file-type icons and picture
// previews. TCellPictures makes them for the listing's picture factories; the banded report
// draws every TPictureCellImage that comes back with a cell of a picture field. The pages
// module makes them for the program (TPageCellPictures).

#include <QImage>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export/ExportAssi.h"
#include "export/TreeSlots.h"
#include "export/print/PageModule.h"

namespace lw {

class FileIcons;

/// A cell picture as the report draws it: one pixel is one drawing unit (1/96 inch) when it
/// fits its cell, else it is shrunk into the cell.
class TPictureCellImage : public TCellImage {
 public:
  explicit TPictureCellImage(QImage image) : Image(std::move(image)) {}
  QImage Image;
};

class TCellPictures final : public ICellPictures {
 public:
  /// Icons are drawn from this list (none: icon cells stay empty). It must outlive its use.
  void SetIcons(const FileIcons* icons) override {
    if (icons != FIcons) FIcons16.clear();
    FIcons = icons;
  }

  /// An export starts: the tree-line pictures of the last one are dropped.
  void Reset() override;

  /// The tree lines of one folder: kTreeImageSlotWidth pixels per slot, `height` pixels high,
  /// black lines on a transparent ground (the report puts them on its band's colour). The
  /// three slot pictures are made once per height and export; whole pictures are kept for
  /// their slot pattern too, so a page of folders shares a few pictures.
  std::unique_ptr<TCellImage> TreeLines(const std::vector<TTreeSlot>& treeSlots, int height) override;

  /// The icon with this index in the icon list, at small-icon size on white.
  std::unique_ptr<TCellImage> FileIcon(int iconIndex) override;

  /// The picture file, loaded bounded (see LoadPictureBounded) to fit a square of `boxSide`
  /// pixels (0: 256); nothing when it cannot be read.
  std::unique_ptr<TCellImage> PicturePreview(const std::string& fileName, int boxSide) override;

 private:
  const QImage& SlotImage(TTreeSlot slot, int height);

  const FileIcons* FIcons = nullptr;
  int FSlotHeight = -1;
  QImage FSlots[3];  // Level, Branch, Last at FSlotHeight
  std::map<std::pair<std::string, int>, QImage> FTrees;
  std::map<int, QImage> FIcons16;
};

}  // namespace lw
