#pragma once
// The program's optional parts. Libraries that only some runs need are not linked into the
// program: they live in modules, "listwright-<name>.so", loaded with dlopen when a run first
// needs them and kept for the rest of the process. A batch run to CSV so starts with the
// C++ runtime and Qt's core library; the readers of outside formats (one module per family),
// the printer system and the windows come when they are asked for.
//
// A module is looked for next to the program (the build tree), in <program's
// folder>/../libexec/listwright and in the installed <libexec>/listwright, in this order; where
// the environment names a folder in LW_MODULE_DIR (the tests: the build tree), only there. A
// module that is missing or cannot be loaded gives nullptr and a German message naming it;
// the caller goes on without what it offers.

#include <string>
#include <string_view>
#include <vector>

namespace lw {

/// The module with what only page output and picture facts need (Qt Gui: painting, fonts and
/// image readers; qpdf; giflib): "listwright-pages.so" (src/PagesModule.cpp).
inline constexpr const char* kPagesModule = "pages";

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
