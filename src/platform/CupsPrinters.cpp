/*
 * Lists, inspects and prints to CUPS destinations. Each call fetches the scheduler's destinations
 * afresh through Dests, which frees them when the call ends. A printer is named "name" or
 * "name/instance". Output bins are a destination's supported media sources, numbered by their
 * position in that list, so Capabilities and Submit must see the same order for a bin number to
 * mean the same source. Submit builds a CUPS option list from the job and hands the file to
 * cupsPrintFile2.
 */
#include <cups/cups.h>

#include <cstring>
#include <string>

#include "platform/Printers.h"

namespace lw {
namespace {

/// The destinations of the scheduler, freed on every path.
class Dests {
 public:
  // cupsGetDests2 returns the count and fills a caller-owned array; the destructor frees it, so
  // pointers from At and Find are valid only while this object lives.
  Dests() { FCount = cupsGetDests2(CUPS_HTTP_DEFAULT, &FDests); }
  ~Dests() { cupsFreeDests(FCount, FDests); }
  Dests(const Dests&) = delete;
  Dests& operator=(const Dests&) = delete;

  int Count() const { return FCount; }
  cups_dest_t* At(int i) const { return &FDests[i]; }
  /// "name" or "name/instance".
  static std::string NameOf(const cups_dest_t& dest) {
    std::string name = dest.name ? dest.name : "";
    if (dest.instance) name += std::string("/") + dest.instance;
    return name;
  }
  cups_dest_t* Find(const std::string& name) const {
    for (int i = 0; i < FCount; ++i)
      if (NameOf(FDests[i]) == name) return &FDests[i];
    return nullptr;
  }

 private:
  cups_dest_t* FDests = nullptr;
  int FCount = 0;
};

/// The media sources a destination supports, in its order.
std::vector<std::string> MediaSources(cups_dest_t* dest, cups_dinfo_t* info) {
  std::vector<std::string> out;
  ipp_attribute_t* attr = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media-source");
  // A destination that reports no media-source attribute yields an empty list.
  for (int i = 0, n = attr ? ippGetCount(attr) : 0; i < n; ++i)
    if (const char* s = ippGetString(attr, i, nullptr)) out.emplace_back(s);
  return out;
}

class CupsPrinterSystem final : public IPrinterSystem {
 public:
  std::vector<std::string> PrinterNames() override {
    Dests dests;
    std::vector<std::string> names;
    for (int i = 0; i < dests.Count(); ++i) names.push_back(Dests::NameOf(*dests.At(i)));
    return names;
  }

  std::string DefaultPrinter() override {
    Dests dests;
    for (int i = 0; i < dests.Count(); ++i)
      if (dests.At(i)->is_default) return Dests::NameOf(*dests.At(i));
    return {};
  }

  PrinterCapabilities Capabilities(const std::string& printer) override {
    PrinterCapabilities caps;
    Dests dests;
    cups_dest_t* dest = dests.Find(printer);
    if (!dest) return caps;
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info) return caps;
    const std::vector<std::string> sources = MediaSources(dest, info);
    ipp_attribute_t* def = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-source");
    const char* defName = def ? ippGetString(def, 0, nullptr) : nullptr;
    // Bins keep their index in the full source list, so a skipped blank name leaves a gap: sources
    // "" and "tray1" give one bin, numbered 1.
    for (std::size_t i = 0; i < sources.size(); ++i) {
      // Blank names are no bins.
      if (sources[i].find_first_not_of(' ') == std::string::npos) continue;
      caps.Bins.push_back({sources[i], static_cast<int>(i)});
      // DefaultBin is left unchanged when the default source is blank or not listed.
      if (defName && sources[i] == defName) caps.DefaultBin = static_cast<int>(i);
    }
    caps.Duplex = cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_SIDES,
                                         CUPS_SIDES_TWO_SIDED_PORTRAIT) != 0;
    cupsFreeDestInfo(info);
    return caps;
  }

  bool Submit(const PrintJob& job, std::string& error) override {
    Dests dests;
    cups_dest_t* dest = dests.Find(job.Printer);
    if (!dest) {
      error = "unknown printer";
      return false;
    }
    cups_option_t* options = nullptr;
    int count = 0;
    // A copy count below 1 is sent as 1.
    count = cupsAddOption(CUPS_COPIES, std::to_string(job.Copies < 1 ? 1 : job.Copies).c_str(),
                          count, &options);
    // Duplex 0, 1 and 2 select one-sided, two-sided portrait and two-sided landscape; any other
    // value adds no sides option, leaving the printer's default.
    if (job.Duplex == 0) count = cupsAddOption(CUPS_SIDES, CUPS_SIDES_ONE_SIDED, count, &options);
    if (job.Duplex == 1)
      count = cupsAddOption(CUPS_SIDES, CUPS_SIDES_TWO_SIDED_PORTRAIT, count, &options);
    if (job.Duplex == 2)
      count = cupsAddOption(CUPS_SIDES, CUPS_SIDES_TWO_SIDED_LANDSCAPE, count, &options);
    if (!job.Media.empty()) count = cupsAddOption(CUPS_MEDIA, job.Media.c_str(), count, &options);
    // OutputBin indexes the same media-source list that Capabilities numbers; an index past its
    // end, or missing destination info, sends no bin option.
    if (job.OutputBin >= 0) {
      if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        const std::vector<std::string> sources = MediaSources(dest, info);
        if (static_cast<std::size_t>(job.OutputBin) < sources.size())
          count = cupsAddOption("media-source", sources[static_cast<std::size_t>(job.OutputBin)].c_str(),
                                count, &options);
        cupsFreeDestInfo(info);
      }
    }
    // The pages are laid out in their orientation already: no rotation by the printer.
    const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, job.FileName.c_str(),
                                  job.Title.c_str(), count, options);
    cupsFreeOptions(count, options);
    // cupsPrintFile2 returns the job id, and 0 when the job was not accepted.
    if (id <= 0) {
      const char* reason = cupsLastErrorString();
      error = reason ? reason : "print job refused";
      return false;
    }
    return true;
  }
};

}  // namespace

IPrinterSystem* NewCupsPrinterSystem() { return new CupsPrinterSystem(); }

}  // namespace lw
