#include "app/ProgramEntry.h"

int main(int argc, char** argv) { return lw::RunProgram(argc, argv); }
