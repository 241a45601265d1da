#include "platform/ProgramModules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/PathStatus.h"

#ifndef LW_LIBEXEC_DIR
#define LW_LIBEXEC_DIR "/usr/local/libexec"
#endif

namespace lw {
namespace {

/// The folder of the running program, from /proc/self/exe; empty when unknown.
std::string OwnFolder() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  const std::string self(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = self.rfind('/');
  return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

/// One module as loaded (or not): dlopen's handle, or the reason it failed.
struct LoadedModule {
  void* Handle = nullptr;
  std::string Error;
};

std::mutex& ModulesMutex() {
  static std::mutex mutex;
  return mutex;
}

/// The modules tried so far by name and folders; dlopen's handles live as long as the process.
std::map<std::string, LoadedModule, std::less<>>& Modules() {
  static std::map<std::string, LoadedModule, std::less<>> modules;
  return modules;
}

/// What modules are told as they are loaded (SetProgramModuleSetup).
ModuleSetup& Setup() {
  static ModuleSetup setup;
  return setup;
}

void TellModule(void* handle, const ModuleSetup& setup) {
  using Entry = void (*)(const ModuleSetup* setup);
  if (const auto tell = reinterpret_cast<Entry>(::dlsym(handle, "LwSetUpModule"))) tell(&setup);
}

LoadedModule Load(std::string_view name) {
  const std::string file = ProgramModuleFileName(name);
  LoadedModule result;
  for (const std::string& folder : ProgramModuleFolders()) {
    const std::string path = folder + "/" + file;
    if (!IsRegularFile(path)) continue;
    // RTLD_LOCAL: a module's libraries serve that module only; RTLD_NOW: a module that cannot
    // resolve everything fails here, not in the middle of a run.
    result.Handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (result.Handle) {
      TellModule(result.Handle, Setup());
      return result;
    }
    const char* why = ::dlerror();
    result.Error = ProgramModuleMissingText(name, why ? why : "");
    return result;
  }
  result.Error = ProgramModuleMissingText(name, "nicht gefunden");
  return result;
}

}  // namespace

void SetProgramModuleSetup(const ModuleSetup& setup) {
  const std::lock_guard<std::mutex> lock(ModulesMutex());
  Setup() = setup;
  for (const auto& [key, module] : Modules())
    if (module.Handle) TellModule(module.Handle, setup);
}

std::vector<std::string> ProgramModuleFolders() {
  std::vector<std::string> folders;
  if (const char* dir = std::getenv("LW_MODULE_DIR"); dir && *dir) return {dir};
  if (const std::string own = OwnFolder(); !own.empty()) {
    folders.push_back(own);
    folders.push_back(own + "/../libexec/listwright");
  }
  folders.push_back(std::string(LW_LIBEXEC_DIR) + "/listwright");
  return folders;
}

std::string ProgramModuleFileName(std::string_view name) {
  return "listwright-" + std::string(name) + ".so";
}

void* ProgramModuleEntry(std::string_view name, const char* symbol, std::string* error) {
  const std::lock_guard<std::mutex> lock(ModulesMutex());
  // Keyed by the folders too, so a test that points LW_MODULE_DIR elsewhere looks again.
  std::string key(name);
  for (const std::string& folder : ProgramModuleFolders()) key += '\n' + folder;
  auto& modules = Modules();
  auto it = modules.find(key);
  if (it == modules.end()) it = modules.emplace(std::move(key), Load(name)).first;
  const LoadedModule& module = it->second;
  if (!module.Handle) {
    if (error) *error = module.Error;
    return nullptr;
  }
  void* entry = ::dlsym(module.Handle, symbol);
  if (!entry && error) *error = ProgramModuleMissingText(name, std::string("Einsprungpunkt ") + symbol + " fehlt");
  return entry;
}

std::string ProgramModuleMissingText(std::string_view name, std::string_view reason) {
  std::string text = "Der Programmteil \"" + ProgramModuleFileName(name) + "\" kann nicht geladen werden";
  if (!reason.empty()) text += " (" + std::string(reason) + ")";
  return text + ".";
}

}  // namespace lw
