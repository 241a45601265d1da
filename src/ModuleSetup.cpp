// Part of every module: what the program tells a module as it is loaded (see
// platform/ProgramModules.h: ModuleSetup). The module passes it on to the modules it loads
// itself; a module that brings Qt (LW_MODULE_QT) sets Qt up by it.
#include "platform/ProgramModules.h"
#if LW_MODULE_QT
#include "platform/QtSetup.h"
#endif

extern "C" __attribute__((visibility("default"))) void LwSetUpModule(const lw::ModuleSetup* setup) {
  lw::SetProgramModuleSetup(*setup);
#if LW_MODULE_QT
  lw::SetUpQt(*setup);
#endif
}
