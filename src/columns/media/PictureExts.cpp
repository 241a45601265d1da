// The picture formats Qt's image readers load, as file-name patterns. Kept apart from the
// other format lists, which the reader worker's modules use without loading Qt.
#include "columns/media/MediaTypes.h"

#include "platform/ImageProbe.h"

namespace lw {

std::string BuildPictureExts() {
  std::string list;
  for (const std::string& ext : ReadablePictureExtensions()) {
    if (!list.empty()) list += ';';
    list += "*.";
    list += ext;
  }
  return list;
}

std::string ImageFileGroupMasks() { return ImageFileGroupMasks(BuildPictureExts()); }

}  // namespace lw
