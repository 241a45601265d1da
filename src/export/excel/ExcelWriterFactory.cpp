// The Excel branch of the export writers' factory. The writer itself, with the workbook and
// its ZIP archive (libzip, zlib, libdeflate), is in the module "listwright-xlsx.so"
// (src/XlsxModule.cpp), loaded on the first Excel run, so other runs never load those libraries.
#include "export/ExportAssi.h"
#include "export/ExportRun.h"
#include "export/MarkupWriters.h"
#include "export/excel/ExcelExport.h"
#include "foundation/Messages.h"
#include "platform/ProgramModules.h"

namespace lw {
namespace {

/// The writer of a run whose module cannot be loaded: it writes nothing and reports why.
class MissingModuleWriter : public ExportWriter {
 public:
  explicit MissingModuleWriter(std::string error) : FError(std::move(error)) {}
  bool UsesLineSink() const override { return false; }
  void Begin(ExportRunState&) override {}
  void Cell(ExportRunState&, std::string&, TExpField&, const TExpCellValue&) override {}
  void Footer(ExportRunState&, const std::string&) override {}
  bool Finish(ExportRunState& run) override {
    if (run.Messages) run.Messages->Error(std::string(export_text::kCannotCreate) + "\n\n" + FError);
    return false;
  }

 private:
  std::string FError;
};

std::unique_ptr<ExportWriter> NewExcelWriter(ExcelWriterSettings settings) {
  using Entry = ExportWriter* (*)(ExcelWriterSettings* settings);
  std::string error;
  if (const auto make = ProgramModuleFunction<Entry>("xlsx", "LwNewExcelWriter", &error))
    return std::unique_ptr<ExportWriter>(make(&settings));
  return std::make_unique<MissingModuleWriter>(std::move(error));
}

}  // namespace

ExcelWriterSettings MakeExcelWriterSettings(const TExportSettings& settings,
                                            const TExportAssi& assi,
                                            const TPageSettings& page) {
  ExcelWriterSettings s;
  s.Fonts() = settings.Fonts();
  s.PageSettings() = page;
  s.FieldNamesDisplay = settings.FieldNamesDisplayType;
  s.ForceHideHeader = assi.ForceHideHeader;
  s.Format = GlobalFormatSettings();
  return s;
}

void AddExcelWriterFactory(ExportServices& services, std::function<TPageSettings()> page) {
  auto previous = std::move(services.WriterFactory);
  ExportServices* owner = &services;
  services.WriterFactory = [owner, previous = std::move(previous), page = std::move(page)](
                               TExpFormat format, const TExportSettings& settings,
                               TExportAssi& assi) -> std::unique_ptr<ExportWriter> {
    if (format != efExcel) {
      if (previous) return previous(format, settings, assi);
      return MakeMarkupWriter(format, settings, assi);
    }
    ExcelWriterSettings s = MakeExcelWriterSettings(settings, assi, page ? page() : TPageSettings{});
    s.OnProgressStart = [owner](int maximum) {
      if (owner->OnProgressStart) owner->OnProgressStart(maximum);
    };
    s.OnProgress = [owner](int position) {
      if (owner->OnProgress) owner->OnProgress(position);
    };
    return NewExcelWriter(std::move(s));
  };
}

}  // namespace lw
