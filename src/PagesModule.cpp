// The pages module, "listwright-pages.so": the output of the page formats with Qt Gui's
// painting and fonts, qpdf and giflib, the text measurement of the desktop's fonts and the
// pictures of report cells (see export/print/PageModule.h), and the picture formats of
// Qt's image readers (platform/ImageProbe.h). The program loads it on first
// need, so a batch run to CSV never loads Qt Gui.
#include "export/print/CellPictures.h"
#include "export/print/LmPrintTool.h"
#include "platform/ImageProbe.h"
#include "platform/QtFonts.h"

#define LW_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

LW_MODULE_ENTRY bool LwRunPageOutput(lw::TLmPrintTool* tool, lw::ReportRequest* request,
                                     lw::ExportServices* services) {
  return tool->RunOutput(*request, *services);
}

LW_MODULE_ENTRY lw::TextMetrics* LwNewScreenTextMetrics() { return lw::CreateQtTextMetrics().release(); }

LW_MODULE_ENTRY lw::ICellPictures* LwNewCellPictures() { return new lw::TCellPictures(); }

LW_MODULE_ENTRY void LwReadablePictureExtensions(std::vector<std::string>* extensions) {
  *extensions = lw::QtReadablePictureExtensions();
}
