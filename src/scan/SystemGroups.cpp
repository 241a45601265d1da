/*
 * Gathers the image, audio and video type masks into one SystemGroupMasks value.
 */
#include "columns/media/MediaTypes.h"
#include "scan/FileFilterSettings.h"

namespace lw {

SystemGroupMasks MediaSystemGroupMasks() {
  return SystemGroupMasks{ImageFileGroupMasks(), MediaFileTypesAudio(), MediaFileTypesVideo()};
}

}  // namespace lw
