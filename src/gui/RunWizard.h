#pragma once
// The interactive start: the Qt application and the wizard window.

#include "app/ProgramEntry.h"

namespace lw {

/// Opens the wizard with the command line applied and runs until it is closed.
ExitCode RunWizard(const TCommandLine& commandLine);

}  // namespace lw
