#include "app/BuiltInExample.h"

#include "app/ProgramEntry.h"

namespace lw {

ExitCode RunBuiltInExample(std::FILE* out, std::FILE*) {
  std::fputs("Beispiel: noch keine Auflistung verfügbar.\n", out);
  return ExitCode::Ok;
}

}  // namespace lw
