/*
 * Connects the print tool to the export services. Its settings load and save under ".Print",
 * ".Page" and ".PDF" sub-sections of the caller's section. Report runs go to an entry point in a
 * separately loaded pages module. Markup and Excel writers receive the tool's page settings. The
 * callbacks set by AttachPrintTool hold raw pointers to the tool and the services, so both must
 * outlive them.
 */
#include "export/print/LmPrintTool.h"

#include "export/MarkupWriters.h"
#include "export/excel/ExcelExport.h"
#include "foundation/Messages.h"
#include "platform/Printers.h"
#include "platform/ProgramModules.h"
#include "platform/TextMetrics.h"

namespace lw {

TLmPrintTool::TLmPrintTool(IPrinterSystem* printers) : TLmPrintToolPlain(printers) {}
TLmPrintTool::~TLmPrintTool() = default;

void TLmPrintTool::LoadSettings(TCustomIniFile& ini, const std::string& section) {
  LoadFromIni(ini, section + ".Print");
  LoadPageFromIni(ini, section + ".Page", pgsA4, 10, false);
  // A password key is read from the settings only when none is set yet, and before PdfOptions.Init
  // reads the PDF section.
  if (PdfOptions.PasswordKey.empty()) PdfOptions.PasswordKey = PasswordKeyFromSettings(ini, false);
  PdfOptions.Init(ini, section + ".PDF");
}

void TLmPrintTool::SaveSettings(TCustomIniFile& ini, const std::string& section) {
  const TPdfOptionValues& v = PdfOptions.Values;
  // A key is created (argument true) only when a password is about to be saved and no key exists.
  if (PdfOptions.PasswordKey.empty() && (!v.OwnerPassword.empty() || !v.UserPassword.empty()))
    PdfOptions.PasswordKey = PasswordKeyFromSettings(ini, true);
  SaveToIni(ini, section + ".Print");
  SavePageToIni(ini, section + ".Page");
  PdfOptions.SaveToIni(ini, section + ".PDF");
}

// The four ISO sizes have fixed media names; any other size, such as 100 x 150 mm, gives
// "custom_100x150mm_100x150mm".
std::string PwgMediaName(TLMPaperSize size, int widthMM, int heightMM) {
  switch (size) {
    case pgsA3: return "iso_a3_297x420mm";
    case pgsA4: return "iso_a4_210x297mm";
    case pgsA5: return "iso_a5_148x210mm";
    case pgsA6: return "iso_a6_105x148mm";
    default: break;
  }
  const std::string wh = std::to_string(widthMM) + "x" + std::to_string(heightMM) + "mm";
  return "custom_" + wh + "_" + wh;
}


bool TLmPrintTool::Execute(ReportRequest& request, ExportServices& services) {
  // The output itself (Qt Gui, qpdf, giflib) is in the pages module, loaded on the first page
  // run: without it a page format fails with the module's message, every other format works.
  request.FileToOpen.clear();
  using Entry = bool (*)(TLmPrintTool* tool, ReportRequest* request, ExportServices* services);
  std::string error;
  const auto run = ProgramModuleFunction<Entry>(kPagesModule, "LwRunPageOutput", &error);
  // When the module or its entry point cannot be loaded, its message is shown and the run fails.
  if (run == nullptr) {
    services.Messages->Error(error);
    return false;
  }
  return run(this, &request, &services);
}

void AttachPrintTool(ExportServices& services, TLmPrintTool& tool) {
  TLmPrintTool* t = &tool;
  ExportServices* owner = &services;
  tool.PdfOptions.Messages = services.Messages;
  services.RunReport = [t, owner](ReportRequest& request) { return t->Execute(request, *owner); };
  // The previous load handler is kept and called first, so attaching chains loading instead of
  // replacing it.
  auto previousLoad = std::move(services.OnLoadSettings);
  services.OnLoadSettings = [t, previousLoad = std::move(previousLoad)](TCustomIniFile& ini,
                                                                        const std::string& section) {
    if (previousLoad) previousLoad(ini, section);
    t->LoadSettings(ini, section);
  };
  // The writer factory replaces any earlier one; each writer receives the page settings current
  // when it is made.
  services.WriterFactory = [t](TExpFormat format, const TExportSettings& settings,
                               TExportAssi& assi) -> std::unique_ptr<ExportWriter> {
    return MakeMarkupWriter(format, settings, assi, t->PageSettings());
  };
  AddExcelWriterFactory(services, [t] { return t->PageSettings(); });
}

}  // namespace lw
