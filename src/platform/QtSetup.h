#pragma once
// The set-up of Qt in the modules that bring it (see platform/ProgramModules.h: ModuleSetup).

namespace lw {

struct ModuleSetup;

/// Keeps the image readers' warnings about damaged pictures off standard error: a listing
/// reads whatever pictures it meets, and batch mode's stderr carries the program's messages.
void MuteLibraryWarnings();
/// Keeps Qt's own diagnostics (such as the note about XDG_RUNTIME_DIR) off the terminal: a
/// run without a window reports in the program's own words only.
void SilenceQtMessages();

/// Sets Qt up as `setup` asks (what a module's "LwSetUpModule" does).
void SetUpQt(const ModuleSetup& setup);

}  // namespace lw
