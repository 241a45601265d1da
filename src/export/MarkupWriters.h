#pragma once
// Creation of the HTML, XML and RTF writers from the export window's settings and the page
// settings of the print tool.

#include <memory>

#include "export/ExpTypes.h"
#include "export/ExportWriter.h"
#include "export/HtmlWriter.h"
#include "export/PageHeadFoot.h"
#include "export/RtfWriter.h"
#include "export/XmlWriter.h"

namespace lw {

class TExportAssi;
struct TExportSettings;

/// The HTML writer's settings: templates and fonts from the window, template id and caption
/// suppression from the component, header and footer from the page settings.
HtmlWriterSettings MakeHtmlWriterSettings(const TExportSettings& settings,
                                          const TExportAssi& assi,
                                          const TPageSettings& page = {});
/// The RTF writer's settings: fonts and link colour from the window, the rest from the page.
RtfWriterSettings MakeRtfWriterSettings(const TExportSettings& settings,
                                        const TPageSettings& page = {});

/// The writer of efHTML, efXML or efRTF; null for every other format.
std::unique_ptr<ExportWriter> MakeMarkupWriter(TExpFormat format,
                                               const TExportSettings& settings,
                                               const TExportAssi& assi,
                                               const TPageSettings& page = {});

}  // namespace lw
