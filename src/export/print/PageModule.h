#pragma once
// The program's side of the pages module, "listwright-pages.so" (platform/ProgramModules.h):
// what only page output needs — Qt Gui's painting and fonts, qpdf for PDF, giflib — is not
// linked into the program but loaded with the module on the first page run, the first text
// measurement (CreateScreenTextMetrics) or the first cell picture. This header and its
// classes use no Qt, so the program can hold them.
//
// The module's entries (src/PagesModule.cpp): LwRunPageOutput (TLmPrintTool::RunOutput, see
// TLmPrintTool::Execute), LwNewScreenTextMetrics and LwNewCellPictures.

#include <memory>
#include <string>
#include <vector>

#include "export/ExportAssi.h"
#include "export/TreeSlots.h"

namespace lw {

class FileIcons;

/// The pictures of report cells (see TCellPictures, the module's implementation).
class ICellPictures {
 public:
  virtual ~ICellPictures() = default;
  virtual void SetIcons(const FileIcons* icons) = 0;
  virtual void Reset() = 0;
  virtual std::unique_ptr<TCellImage> TreeLines(const std::vector<TTreeSlot>& treeSlots, int height) = 0;
  virtual std::unique_ptr<TCellImage> FileIcon(int iconIndex) = 0;
  virtual std::unique_ptr<TCellImage> PicturePreview(const std::string& fileName, int boxSide) = 0;
};

/// A listing's cell pictures: the pages module makes them on the first picture a report asks
/// for (a run without page output never loads it). Without the module every picture is
/// nothing (the page run itself then fails with the module's message).
class TPageCellPictures {
 public:
  TPageCellPictures();
  ~TPageCellPictures();
  TPageCellPictures(const TPageCellPictures&) = delete;
  TPageCellPictures& operator=(const TPageCellPictures&) = delete;

  /// Icons are drawn from this list; it must outlive its use.
  void SetIcons(const FileIcons* icons);
  /// An export starts (nothing to drop before the first picture).
  void Reset();
  std::unique_ptr<TCellImage> TreeLines(const std::vector<TTreeSlot>& treeSlots, int height);
  std::unique_ptr<TCellImage> FileIcon(int iconIndex);
  std::unique_ptr<TCellImage> PicturePreview(const std::string& fileName, int boxSide);

 private:
  /// The module's pictures, made on first use; nullptr without the module.
  ICellPictures* Pictures();

  const FileIcons* FIcons = nullptr;
  std::unique_ptr<ICellPictures> FPictures;
  bool FTried = false;
};

}  // namespace lw
