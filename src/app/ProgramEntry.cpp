#include "app/ProgramEntry.h"

namespace lw {
int RunProgram(int, char**) { return 0; }
}  // namespace lw
