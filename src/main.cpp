// listwright: wires the program entry to the window layer.
#include "app/ProgramEntry.h"

int main(int argc, char** argv) {
  lw::ProgramHooks hooks;  // the wizard window joins here when the window layer has one
  return lw::RunProgram(argc, argv, hooks);
}
