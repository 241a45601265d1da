// The windows module, "listwright-windows.so": the wizard and the export window with Qt
// Widgets. The program loads it only to open the wizard (see main.cpp), so a batch run never
// loads the widget libraries. The module holds its own copy of the layers below the windows;
// it sets up the process's formats as the program's start does before it opens the wizard.
#include "app/ProgramEntry.h"
#include "foundation/FormatSettings.h"
#include "gui/RunWizard.h"
#include "platform/QtSetup.h"

extern "C" __attribute__((visibility("default"))) int LwRunWindows(int argc, char** argv) {
  lw::SetLocalFormat();
  lw::MuteLibraryWarnings();
  return static_cast<int>(lw::RunWizard(lw::TCommandLine(argc, argv)));
}
