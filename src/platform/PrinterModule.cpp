// The program's side of the printers module: the CUPS printer system is made in
// "listwright-printers.so" on the first question about printers, so a run that prints
// nothing never loads libcups and the libraries it brings.
#include <mutex>

#include "platform/Printers.h"
#include "platform/ProgramModules.h"

namespace lw {
namespace {

class ModulePrinterSystem final : public IPrinterSystem {
 public:
  std::vector<std::string> PrinterNames() override {
    IPrinterSystem* s = System();
    return s ? s->PrinterNames() : std::vector<std::string>();
  }
  std::string DefaultPrinter() override {
    IPrinterSystem* s = System();
    return s ? s->DefaultPrinter() : std::string();
  }
  PrinterCapabilities Capabilities(const std::string& printer) override {
    IPrinterSystem* s = System();
    return s ? s->Capabilities(printer) : PrinterCapabilities();
  }
  bool Submit(const PrintJob& job, std::string& error) override {
    if (IPrinterSystem* s = System()) return s->Submit(job, error);
    error = FError;
    return false;
  }

 private:
  IPrinterSystem* System() {
    std::call_once(FLoad, [this] {
      using Factory = IPrinterSystem* (*)();
      if (const auto make = ProgramModuleFunction<Factory>("printers", "LwNewPrinterSystem", &FError))
        FSystem.reset(make());
    });
    return FSystem.get();
  }

  std::once_flag FLoad;
  std::unique_ptr<IPrinterSystem> FSystem;
  std::string FError;
};

}  // namespace

std::unique_ptr<IPrinterSystem> CreateCupsPrinterSystem() { return std::make_unique<ModulePrinterSystem>(); }

}  // namespace lw
