#include "export/print/CellPictures.h"

#include <QColor>
#include <QPainter>

#include <algorithm>

#include "platform/FileIcons.h"
#include "platform/PictureLoader.h"

namespace lw {

namespace {

/// Kept pictures of one kind; past this many the kept ones are dropped (a tree of unusual
/// shape, a listing with very many file types).
constexpr std::size_t kMaxKept = 256;
/// Largest picture box a report can ask for (more than the width of an A3 page at 1.25 times
/// the resolution of its drawing).
constexpr int kMaxBoxSide = 4096;

QImage DrawSlot(TTreeSlot slot, int height) {
  QImage image(kTreeImageSlotWidth, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  const QColor ink(Qt::black);
  const int half = height / 2;
  // Lines as filled pixel rows and columns: the pen is kTreeImagePenWidth pixels wide, its
  // left (upper) edge on x = kTreeImageLineX (on the half height).
  const int verticalEnd = slot == TTreeSlot::Last ? std::min(height, half + kTreeImagePenWidth / 2) : height;
  p.fillRect(kTreeImageLineX, 0, kTreeImagePenWidth, verticalEnd, ink);
  if (slot != TTreeSlot::Level)
    p.fillRect(kTreeImageLineX, half - kTreeImagePenWidth / 2, kTreeImageSlotWidth - kTreeImageLineX,
               kTreeImagePenWidth, ink);
  p.end();
  return image;
}

}  // namespace

void TCellPictures::Reset() {
  FSlotHeight = -1;
  for (QImage& image : FSlots) image = QImage();
  FTrees.clear();
}

const QImage& TCellPictures::SlotImage(TTreeSlot slot, int height) {
  if (height != FSlotHeight) {
    FSlotHeight = height;
    FSlots[0] = DrawSlot(TTreeSlot::Level, height);
    FSlots[1] = DrawSlot(TTreeSlot::Branch, height);
    FSlots[2] = DrawSlot(TTreeSlot::Last, height);
  }
  return FSlots[slot == TTreeSlot::Level ? 0 : slot == TTreeSlot::Branch ? 1 : 2];
}

std::unique_ptr<TCellImage> TCellPictures::TreeLines(const std::vector<TTreeSlot>& treeSlots, int height) {
  if (treeSlots.empty() || height <= 0) return nullptr;
  height = std::min(height, kMaxBoxSide);
  std::string pattern;
  for (const TTreeSlot slot : treeSlots) pattern += static_cast<char>('0' + static_cast<int>(slot));
  auto key = std::make_pair(std::move(pattern), height);
  if (const auto it = FTrees.find(key); it != FTrees.end())
    return std::make_unique<TPictureCellImage>(it->second);
  const int width = static_cast<int>(std::min<std::size_t>(treeSlots.size(), kMaxBoxSide / kTreeImageSlotWidth)) *
                    kTreeImageSlotWidth;
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  for (std::size_t i = 0; i < treeSlots.size() && static_cast<int>(i) * kTreeImageSlotWidth < width; ++i)
    if (treeSlots[i] != TTreeSlot::Empty)
      p.drawImage(static_cast<int>(i) * kTreeImageSlotWidth, 0, SlotImage(treeSlots[i], height));
  p.end();
  if (FTrees.size() >= kMaxKept) FTrees.clear();
  FTrees.emplace(std::move(key), image);
  return std::make_unique<TPictureCellImage>(std::move(image));
}

std::unique_ptr<TCellImage> TCellPictures::FileIcon(int iconIndex) {
  if (!FIcons) return nullptr;
  if (const auto it = FIcons16.find(iconIndex); it != FIcons16.end())
    return std::make_unique<TPictureCellImage>(it->second);
  const QImage icon = FIcons->Image(iconIndex, FileIcons::kSmallIconSize);
  QImage image(icon.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.drawImage(0, 0, icon);
  p.end();
  if (FIcons16.size() >= kMaxKept) FIcons16.clear();
  FIcons16.emplace(iconIndex, image);
  return std::make_unique<TPictureCellImage>(std::move(image));
}

std::unique_ptr<TCellImage> TCellPictures::PicturePreview(const std::string& fileName, int boxSide) {
  PictureLoadLimits limits;
  limits.MaxSide = boxSide > 0 ? std::min(boxSide, kMaxBoxSide) : 256;
  QImage image = LoadPictureBounded(fileName, limits);
  if (image.isNull()) return nullptr;
  return std::make_unique<TPictureCellImage>(std::move(image));
}

}  // namespace lw
