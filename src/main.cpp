// listwright: the program entry (app/) with the windows as a module of their own,
// "listwright-windows.so", loaded only when the wizard is to open; batch runs never load the
// widget libraries (see platform/ProgramModules.h).
#include <cstdio>
#include <string>

#include "app/ProgramEntry.h"
#include "platform/ProgramModules.h"

// A build with the address or leak sanitizer frees everything before it ends, so that the
// leak check sees only real leaks.
#if defined(__SANITIZE_ADDRESS__)
#define LW_CHECKS_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define LW_CHECKS_LEAKS 1
#endif
#endif

int main(int argc, char** argv) {
  lw::ProgramHooks hooks;
#if !defined(LW_CHECKS_LEAKS)
  hooks.ProcessEndsAfterRun = true;
#endif
  hooks.RunInteractive = [argc, argv](const lw::TCommandLine&) {
    using Entry = int (*)(int argc, char** argv);
    std::string error;
    const auto run = lw::ProgramModuleFunction<Entry>("windows", "LwRunWindows", &error);
    if (run == nullptr) {
      std::fprintf(stderr, "%s Ohne ihn läuft das Programm nur im Stapelbetrieb; siehe --help.\n",
                   error.c_str());
      return lw::ExitCode::Failed;
    }
    return static_cast<lw::ExitCode>(run(argc, argv));
  };
  return lw::RunProgram(argc, argv, hooks);
}
