// listwright: wires the program entry to the window layer.
#include "app/ProgramEntry.h"
#include "gui/RunWizard.h"

int main(int argc, char** argv) {
  lw::ProgramHooks hooks;
  hooks.RunInteractive = lw::RunWizard;
  return lw::RunProgram(argc, argv, hooks);
}
