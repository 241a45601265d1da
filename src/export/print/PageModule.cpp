/*
 * Forwards report cell pictures to an implementation made by the pages module. The module's
 * factory is looked up once, on the first picture request. Icons set before or after that are
 * passed on. When the module or its entry is missing, every picture request returns nullptr.
 */
#include "export/print/PageModule.h"

#include "platform/ProgramModules.h"

namespace lw {

TPageCellPictures::TPageCellPictures() = default;
TPageCellPictures::~TPageCellPictures() = default;

ICellPictures* TPageCellPictures::Pictures() {
  // FTried makes the lookup happen once, so a missing module is not searched for on every cell.
  if (!FTried) {
    FTried = true;
    using Entry = ICellPictures* (*)();
    if (const auto create = ProgramModuleFunction<Entry>(kPagesModule, "LwNewCellPictures")) {
      FPictures.reset(create());
      // Icons given before the module was loaded are handed over here.
      FPictures->SetIcons(FIcons);
    }
  }
  return FPictures.get();
}

void TPageCellPictures::SetIcons(const FileIcons* icons) {
  FIcons = icons;
  if (FPictures) FPictures->SetIcons(icons);
}

// Before the first picture nothing is loaded, so there is nothing to reset.
void TPageCellPictures::Reset() {
  if (FPictures) FPictures->Reset();
}

std::unique_ptr<TCellImage> TPageCellPictures::TreeLines(const std::vector<TTreeSlot>& treeSlots, int height) {
  ICellPictures* pictures = Pictures();
  return pictures ? pictures->TreeLines(treeSlots, height) : nullptr;
}

std::unique_ptr<TCellImage> TPageCellPictures::FileIcon(int iconIndex) {
  ICellPictures* pictures = Pictures();
  return pictures ? pictures->FileIcon(iconIndex) : nullptr;
}

std::unique_ptr<TCellImage> TPageCellPictures::PicturePreview(const std::string& fileName, int boxSide) {
  ICellPictures* pictures = Pictures();
  return pictures ? pictures->PicturePreview(fileName, boxSide) : nullptr;
}

}  // namespace lw
