/*
 * Builds a writer and its settings for an export format. The HTML and RTF settings are filled from
 * the export window's settings, the component and the page settings, and MakeMarkupWriter picks
 * the writer by format.
 */
#include "export/MarkupWriters.h"

#include "export/ExportAssi.h"
#include "export/ExportSettings.h"
#include "export/JsonWriter.h"
#include "foundation/FormatSettings.h"

namespace lw {

HtmlWriterSettings MakeHtmlWriterSettings(const TExportSettings& settings,
                                          const TExportAssi& assi,
                                          const TPageSettings& page) {
  HtmlWriterSettings s;
  s.HeadTemplate = settings.HtmlHead;
  s.FootTemplate = settings.HtmlFoot;
  s.TemplateID = assi.HtmlTemplateID;
  s.Style.Fonts() = settings.Fonts();
  s.Style.LinkColor = settings.LinkColor;
  s.Style.HeadFoot = page.HeadFoot;
  s.FieldNamesDisplay = settings.FieldNamesDisplayType;
  s.ForceHideHeader = assi.ForceHideHeader;
  return s;
}

RtfWriterSettings MakeRtfWriterSettings(const TExportSettings& settings,
                                        const TPageSettings& page) {
  RtfWriterSettings s;
  s.Fonts() = settings.Fonts();
  // PageSettings() returns the settings object itself as its TPageSettings base, so this one
  // assignment replaces the header, footer and page geometry together.
  s.PageSettings() = page;
  s.LinkColor = settings.LinkColor;
  s.FieldNamesDisplay = settings.FieldNamesDisplayType;
  return s;
}

std::unique_ptr<ExportWriter> MakeMarkupWriter(TExpFormat format,
                                               const TExportSettings& settings,
                                               const TExportAssi& assi,
                                               const TPageSettings& page) {
  switch (format) {
    case efHTML: return std::make_unique<HtmlWriter>(MakeHtmlWriterSettings(settings, assi, page));
    case efXML: return std::make_unique<XmlWriter>();
    // JSON is handled here as well, and takes the global format settings instead of the window's.
    case efJSON: return std::make_unique<JsonWriter>(GlobalFormatSettings());
    case efRTF: return std::make_unique<RtfWriter>(MakeRtfWriterSettings(settings, page));
    // Any other format gives null, so the caller has to check the result before using it.
    default: return nullptr;
  }
}

}  // namespace lw
