#pragma once
// The program's optional parts. Libraries that only some runs need are not linked into the
// program: they live in modules, "listwright-<name>.so", loaded with dlopen when a run first
// needs them and kept for the rest of the process. A batch run to CSV so starts with the
// C++ runtime alone; the MIME database (Qt Core), libcrypto, the Excel writer (libzip), the
// readers of outside formats (one module per family), the printer system, the page output and
// the windows come when they are asked for.
//
// A module is looked for next to the program (the build tree), in <program's
// folder>/../libexec/listwright and in the installed <libexec>/listwright, in this order; where
// the environment names a folder in LW_MODULE_DIR (the tests: the build tree), only there. A
// module that is missing or cannot be loaded gives nullptr and a German message naming it;
// the caller goes on without what it offers.
//
// Qt is loaded with the modules that use it (the MIME database, the pages, the picture reader,
// the windows), never by the program itself; a module that brings Qt sets it up as the program
// asks (ModuleSetup) as soon as it is loaded, before its first entry is used.

#include <string>
#include <string_view>
#include <vector>

namespace lw {

/// The module with what only page output and picture facts need (Qt Gui: painting, fonts and
/// image readers; qpdf; giflib): "listwright-pages.so" (src/PagesModule.cpp).
inline constexpr const char* kPagesModule = "pages";

/// What each module is told as it is loaded (its entry "LwSetUpModule", where it has one).
struct ModuleSetup {
  /// Qt's image readers keep their warnings about damaged pictures to themselves.
  bool MuteImageWarnings = false;
  /// Qt's own diagnostics stay off standard error (a run without a window).
  bool SilenceQtMessages = false;
};

/// Sets what modules are told from now on; those already loaded are told at once. Without
/// it, modules are told nothing (the defaults above).
void SetProgramModuleSetup(const ModuleSetup& setup);

/// The folders modules are looked for in, in order (see above).
std::vector<std::string> ProgramModuleFolders();

/// The file name of module `name`: "listwright-" + name + ".so".
std::string ProgramModuleFileName(std::string_view name);

/// The entry `symbol` of module `name`, loading the module on first use; nullptr when the
/// module is missing, cannot be loaded or lacks the entry, with the German message in
/// `error` (when given). Safe to call from several threads.
void* ProgramModuleEntry(std::string_view name, const char* symbol, std::string* error = nullptr);

/// The entry as a function pointer of type `Function`.
template <class Function>
Function ProgramModuleFunction(std::string_view name, const char* symbol, std::string* error = nullptr) {
  return reinterpret_cast<Function>(ProgramModuleEntry(name, symbol, error));
}

/// The German message for a module that cannot be used: its file name and the reason.
std::string ProgramModuleMissingText(std::string_view name, std::string_view reason);

}  // namespace lw
