#pragma once
// The Qt side of the text metrics, for code that draws with Qt (the page outputs): the font a
// FontChoice resolves to, so that pages are drawn with exactly the font they were measured with.

#include <QFont>

#include "platform/TextMetrics.h"

namespace lw {

/// Makes sure a GUI application object exists, which font loading and drawing need (an
/// offscreen one is made on first use and kept). False when the process runs a non-GUI
/// application object.
bool EnsureGuiApplication();

/// The font of a FontChoice at 96 pixels per inch (pixel size), with the metric-compatible
/// Liberation fonts behind Arial, Helvetica, Times New Roman and Courier New.
QFont ScreenFont(const FontChoice& choice);

}  // namespace lw
