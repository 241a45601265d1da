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

/// Keeps the image readers' warnings about damaged pictures off standard error: a listing
/// reads whatever pictures it meets, and batch mode's stderr carries the program's messages.
void MuteLibraryWarnings();
/// Keeps Qt's own diagnostics (such as the note about XDG_RUNTIME_DIR) off the terminal: a
/// run without a window reports in the program's own words only.
void SilenceQtMessages();

}  // namespace lw
