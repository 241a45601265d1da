#include "app/BatchRun.h"

#include "app/Listing.h"
#include "platform/ConsoleMessages.h"
#include "platform/OpenFile.h"

namespace lw {

ExitCode RunBatch(const TCommandLine& cl, const BatchOptions& options) {
  ConsoleMessages messages(options.Err);
  WaitingSearchProgress quiet;
  ConsoleSearchProgress line(options.Err);
  ISearchProgress& progress =
      options.ProgressLine ? static_cast<ISearchProgress&>(line) : static_cast<ISearchProgress&>(quiet);

  TListing listing(messages, progress, options.SettingsFile);
  // Without a window the export cannot ask for its template or destination.
  if (cl.ParamValue(listing.ExportAssi.ParamTemplate).empty() ||
      cl.ParamValue(listing.ExportAssi.ParamFileName).empty()) {
    messages.Error("Im Stapelbetrieb sind \"" + listing.ExportAssi.ParamTemplate +
                   "=NAME\" und \"" + listing.ExportAssi.ParamFileName +
                   "=DATEI\" nötig.");
    return ExitCode::BadArguments;
  }
  DesktopFileLauncher launcher;
  if (options.MayOpenFiles) listing.Export.Launcher = &launcher;

  listing.LoadProgramSettings();
  listing.InitForm(cl);
  // Batch mode never saves the program settings: the window was never closed.
  return listing.LastExportDone() ? ExitCode::Ok : ExitCode::Failed;
}

}  // namespace lw
