/*
 * Answers questions about the session from environment variables and checks whether a stdio stream
 * is a terminal.
 */
#include "platform/Desktop.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace lw {
namespace {
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}
}  // namespace

bool IsOffscreenPlatform() {
  const char* v = std::getenv("QT_QPA_PLATFORM");
  if (!v) return false;
  const std::string_view p(v);
  return p.starts_with("offscreen") || p.starts_with("minimal");
}

bool HasDisplay() {
  if (IsOffscreenPlatform()) return false;
  // Offscreen values were rejected above, so any other non-empty QT_QPA_PLATFORM value counts as a
  // display.
  return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("QT_QPA_PLATFORM");
}

bool IsTerminal(std::FILE* stream) { return stream && ::isatty(::fileno(stream)) != 0; }

}  // namespace lw
