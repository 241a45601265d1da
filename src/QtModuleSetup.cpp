// Part of every module that brings Qt: the program's set-up of Qt, applied as the module is
// loaded (see platform/ProgramModules.h: ModuleSetup).
#include "platform/ProgramModules.h"
#include "platform/QtSetup.h"

extern "C" __attribute__((visibility("default"))) void LwSetUpModule(const lw::ModuleSetup* setup) {
  lw::SetUpQt(*setup);
}
