#pragma once
// Facts about the desktop session the program runs in.

#include <cstdio>

namespace lw {

/// True when windows can be shown: an X11 or Wayland display is set, or Qt was told to use a
/// platform plugin explicitly (QT_QPA_PLATFORM, e.g. "offscreen" for a windowless run).
bool HasDisplay();

/// The stream goes to a terminal (a progress line may be redrawn there).
bool IsTerminal(std::FILE* stream);

/// True when Qt was told to draw off screen (QT_QPA_PLATFORM=offscreen or minimal).
bool IsOffscreenPlatform();

}  // namespace lw
