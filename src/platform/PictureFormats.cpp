// The picture formats of Qt's image readers as the program asks for them: through the pages
// module, so that only a listing with picture columns loads Qt Gui.
#include "platform/ImageProbe.h"
#include "platform/ProgramModules.h"

namespace lw {

std::vector<std::string> ReadablePictureExtensions() {
  std::vector<std::string> result;
  using Entry = void (*)(std::vector<std::string>* extensions);
  if (const auto list = ProgramModuleFunction<Entry>(kPagesModule, "LwReadablePictureExtensions")) list(&result);
  return result;
}

}  // namespace lw
