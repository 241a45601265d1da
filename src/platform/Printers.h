#pragma once
// The printers of the system: their names, the default printer, what each offers (input bins,
// two-sided printing) and the submission of a finished PDF as a print job. The program asks
// through IPrinterSystem only; CUPS answers in the program, FakePrinterSystem in tests.

#include <memory>
#include <string>
#include <vector>

namespace lw {

/// One input bin (paper source) of a printer. Codes are the printer's own numbers for its
/// bins; with CUPS the position of the source in the printer's list of media sources.
struct PrinterBin {
  std::string Name;
  int Code = -1;
};

/// What a printer offers. Empty when the printer cannot be asked.
struct PrinterCapabilities {
  std::vector<PrinterBin> Bins;
  bool Duplex = false;
  /// The bin the printer uses by default; -1 when unknown.
  int DefaultBin = -1;
};

/// A print job: a PDF file sent to a printer.
struct PrintJob {
  std::string Printer;
  /// The PDF to print.
  std::string FileName;
  std::string Title;
  int Copies = 1;
  /// -1 printer default, 0 one-sided, 1 long edge ("Vertikal"), 2 short edge ("Horizontal").
  int Duplex = -1;
  /// Bin code, -1 automatic.
  int OutputBin = -1;
  /// Paper as a PWG media name ("iso_a4_210x297mm"); empty: the printer's default.
  std::string Media;
  bool Landscape = false;
};

class IPrinterSystem {
 public:
  virtual ~IPrinterSystem() = default;
  /// Names of the installed printers, in the system's order; empty when there are none or
  /// the printing system cannot be reached.
  virtual std::vector<std::string> PrinterNames() = 0;
  /// The default printer's name, or empty.
  virtual std::string DefaultPrinter() = 0;
  /// Bins and duplex of a printer; errors give empty capabilities.
  virtual PrinterCapabilities Capabilities(const std::string& printer) = 0;
  /// Sends the job; false with a reason in `error`.
  virtual bool Submit(const PrintJob& job, std::string& error) = 0;
};

/// The printers of the CUPS scheduler the process is configured for (CUPS_SERVER and the
/// client configuration are honoured). libcups comes with the printers module
/// ("listwright-printers.so", see ProgramModules.h), loaded when the printers are first asked
/// for; without it there are no printers and a job fails with the module's German message.
std::unique_ptr<IPrinterSystem> CreateCupsPrinterSystem();
/// The CUPS printer system itself, made in the printers module (its entry LwNewPrinterSystem
/// returns it; the caller owns it).
IPrinterSystem* NewCupsPrinterSystem();

/// Printers as a test sets them up; submitted jobs are recorded.
class FakePrinterSystem : public IPrinterSystem {
 public:
  struct Printer {
    std::string Name;
    PrinterCapabilities Caps;
  };
  std::vector<Printer> Printers;
  std::string Default;
  std::vector<PrintJob> Jobs;
  bool FailSubmit = false;

  std::vector<std::string> PrinterNames() override {
    std::vector<std::string> names;
    for (const Printer& p : Printers) names.push_back(p.Name);
    return names;
  }
  std::string DefaultPrinter() override { return Default; }
  PrinterCapabilities Capabilities(const std::string& printer) override {
    for (const Printer& p : Printers)
      if (p.Name == printer) return p.Caps;
    return {};
  }
  bool Submit(const PrintJob& job, std::string& error) override {
    if (FailSubmit) {
      error = "refused";
      return false;
    }
    Jobs.push_back(job);
    return true;
  }
};

}  // namespace lw
