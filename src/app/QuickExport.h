#pragma once
// The export the wizard runs until it has its export window: the settings of the last export
// (section "ExportSettings" of the program settings file), written to a file the user picks
// in a save dialog. The format follows the chosen file's extension; without a known one, the
// last used file format (HTML when that was a page format, which needs the report).

#include <string>
#include <vector>

#include "export/ExportAssi.h"
#include "export/ExportRun.h"
#include "foundation/Messages.h"

namespace lw {

/// The formats this export can write, in the order of the dialog's filter list.
const std::vector<TExpFormat>& QuickExportFormats();
/// The format of a destination's extension (letter case ignored); `fallback` for any other.
TExpFormat QuickExportFormatOf(const std::string& fileName, TExpFormat fallback);

/// Asks for the destination and exports with the last used settings; true when written. The
/// settings (with the destination in its history) are stored again afterwards.
bool RunQuickExport(TExportAssi& assi, ExportServices& services);

}  // namespace lw
