#pragma once
// The page frame of the HTML output: the default head and foot templates, the CSS fragments
// made from the font pickers, colours, alignments and borders, and the expansion of the
// "[LMST ...]" placeholders that a (user-edited) template may hold.

#include <string>
#include <string_view>
#include <vector>

#include "export/ExpTypes.h"
#include "export/ExportSettings.h"
#include "export/PageHeadFoot.h"
#include "foundation/LmTypes.h"

namespace lw {

/// Template ids of the component's HtmlTemplateID.
constexpr int kHtmlTemplateTable = 0;
constexpr int kHtmlTemplateTree = 1;

/// The default head template: a table page (id 0) or a nested-list page (id 1; any other id
/// gives the table page). Lines joined by CR LF, none after the last.
std::string DefaultHtmlHead(int templateId);
/// The default foot template: "</table>" (tree: "</div>"), "[LMST Footer]", "</body>",
/// "</html>", joined by CR LF.
std::string DefaultHtmlFoot(int templateId);

/// True when a template text holds nothing but blanks, tabs and line breaks.
bool IsBlankTemplate(std::string_view text);
/// A stored template (one entry per line) as one text joined by CR LF; the default of
/// `templateId` when it is empty or blank.
std::string HtmlHeadText(const std::vector<std::string>& lines, int templateId);
std::string HtmlFootText(const std::vector<std::string>& lines, int templateId);

/// Class of a cell's alignment: "rj" right, "ct" centre, "lj" left.
const char* HtmlAlignmentClass(TAlignment alignment);

/// name + ": #" + RRGGBB (upper case; system colours resolved) + ";"; empty for clNone.
/// Example: ColorToCss("color", RGBColor(0x1A, 0x0D, 0xAB)) == "color: #1A0DAB;".
std::string ColorToCss(std::string_view name, TColor color);
/// "font-family: NAME;font-size: SIZEpt;" + the colour fragment "color" + "font-weight: bold;"
/// + "font-style: italic;" + "text-decoration: underline line-through;" as the style asks.
/// Characters of the name that could end the declaration or the style element (";", braces,
/// "<", ">", quotes, "\", "/", "*", control characters) are written as CSS escapes.
std::string FontToCss(const TExportFont& font);
/// "text-align: left;", "text-align: right;", "text-align: center;".
std::string AlignmentToCss(TAlignment alignment);
/// The border of a page header or footer as CSS ("border-top: solid 1px black;", ...; empty
/// for hfbNone).
std::string HeadFootBorderToCss(THeadFootBorder border);

/// What the placeholders of the templates are made from.
struct HtmlPageStyle : TExportFonts {
  TColor LinkColor = RGBColor(0x1A, 0x0D, 0xAB);
  TPageHeadFoot HeadFoot;
};

/// The head template with its placeholders replaced (letter case ignored, every occurrence,
/// replacements never scanned again):
///   [LMST FontHeaderCSS], [LMST FontGroupHeaderCSS], [LMST FontLinesOddCSS],
///   [LMST FontLinesEvenCSS]   background + font of the picker
///   [LMST HeaderCSS], [LMST FooterCSS]   background + font + alignment + border
///   [LMST LinkCSS]            "color" of the link colour
///   [LMST Header]             <div class="lmexplist header">TEXT</div> (text escaped)
std::string ExpandHtmlHead(std::string_view templateText, const HtmlPageStyle& style);
/// The foot template with "[LMST Footer]" replaced by <div class="lmexplist footer">TEXT</div>.
std::string ExpandHtmlFoot(std::string_view templateText, const HtmlPageStyle& style);

}  // namespace lw
