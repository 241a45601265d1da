#pragma once
// The Qt side of the text metrics, for code that draws with Qt (the page outputs): the font a
// FontChoice resolves to, so that pages are drawn with exactly the font they were measured with.
// Links Qt Gui: only the pages module (and the windows) use it; the program measures through
// CreateScreenTextMetrics, which asks that module.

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

/// The metrics of CreateScreenTextMetrics, made in this process's own code (the pages module's
/// entry).
std::unique_ptr<TextMetrics> CreateQtTextMetrics();

}  // namespace lw
