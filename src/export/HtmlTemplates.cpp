/*
 * Builds the head and foot of an HTML export page. It starts from a built-in template for a table
 * or a tree layout, or from the host's lines when they are not blank. It then replaces the [LMST
 * ...] placeholders with CSS fragments and with header and footer divisions made from the page
 * style. Helpers turn colours, fonts, alignments and borders into CSS declarations, and a colour
 * that resolves to clNone yields an empty fragment. Template lines are joined with CRLF.
 * Placeholders are matched without regard to ASCII letter case in one left-to-right pass, so
 * replacement text is never scanned again.
 */
#include "export/HtmlTemplates.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <utility>

#include "export/Escape.h"

namespace lw {

namespace {

// Table layout head; it ends with an opening table tag that DefaultHtmlFoot closes, and its [LMST
// ...] lines are filled by ExpandHtmlHead.
constexpr const char* kTableHead[] = {
    "<!DOCTYPE HTML>",
    "<html>",
    "<head>",
    "<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">",
    "<style type=\"text/css\">",
    "<!--",
    "table.lmexplist{",
    "border: solid 1px black;",
    "border-collapse: collapse;",
    "}",
    "table.lmexplist td,th{",
    "border: solid 1px black;",
    "padding: 3px;",
    "vertical-align: top;",
    "}",
    "table.lmexplist th{",
    "font-weight:normal",
    "}",
    "table.lmexplist th{",
    "[LMST FontHeaderCSS]",
    "}",
    "table.lmexplist td.lj{",
    "text-align: left;",
    "}",
    "table.lmexplist td.ct{",
    "text-align: center;",
    "}",
    "table.lmexplist td.rj{",
    "text-align: right;",
    "}",
    "table.lmexplist td.grouphf{",
    "[LMST FontGroupHeaderCSS]",
    "padding-top: 0.6em;",
    "padding-bottom: 0.6em;",
    "}",
    "table.lmexplist tr.odd td{",
    "[LMST FontLinesOddCSS]",
    "}",
    "table.lmexplist tr.even td{",
    "[LMST FontLinesEvenCSS]",
    "}",
    "div.lmexplist.header {",
    "margin-bottom: 12pt;",
    "[LMST HeaderCSS]",
    "}",
    "div.lmexplist.footer {",
    "margin-top: 12pt;",
    "[LMST FooterCSS]",
    "}",
    "table.lmexplist a, a:visited {",
    "[LMST LinkCSS]",
    "}",
    "-->",
    "</style>",
    "</head>",
    "<body>",
    "[LMST Header]",
    "<table class=\"lmexplist\">",
};

// Tree layout head; it ends with an opening dirtree div that DefaultHtmlFoot closes with "</div>".
constexpr const char* kTreeHead[] = {
    "<!DOCTYPE HTML>",
    "<html>",
    "<head>",
    "<style type=\"text/css\">",
    "<!--",
    "",
    "div.dirtree{",
    "  font: normal normal 14px/20px Helvetica, Arial, sans-serif;",
    "}",
    ".dirtree span.odd{",
    "[LMST FontLinesOddCSS]",
    "}",
    ".dirtree span.even{",
    "[LMST FontLinesEvenCSS]",
    "}",
    ".dirtree ul{",
    "  list-style-type: none;",
    "  margin-left: 0 0 0 10px;",
    "  padding: 0;",
    "  position: relative;",
    "  overflow: hidden;",
    "}",
    "",
    ".dirtree li{",
    "  margin: 0;",
    "  padding: 0 12px;",
    "  position: relative;",
    "}",
    "",
    ".dirtree li::before, .dirtree li::after{",
    "  content: '';",
    "  position: absolute;",
    "  left: 0;",
    "}",
    "",
    "/* horizontal line on inner list items */",
    ".dirtree li::before{",
    "  border-top: 1px solid #999;",
    "  top: 10px;",
    "  width: 10px;",
    "  height: 0;",
    "}",
    "",
    "/* vertical line on list items */",
    ".dirtree li:after{",
    "  border-left: 1px solid #999;",
    "  height: 100%;",
    "  width: 0px;",
    "  top: -10px;",
    "}",
    "",
    "/* lower line on list items from the first level because they don't have parents */",
    ".dirtree > li::after{",
    "  top: 10px;",
    "}",
    "",
    "/* hide line from the last of the first level list items */",
    ".dirtree > li:last-child::after{",
    "  display: none;",
    "}",
    "",
    ".dirtree ul:last-child li:last-child:after{",
    "  height:20px;",
    "}",
    ".lmexplist.header {",
    "margin-bottom: 12pt;",
    "[LMST HeaderCSS]",
    "}",
    ".lmexplist.footer {",
    "margin-top: 12pt;",
    "[LMST FooterCSS]",
    "}",
    ".dirtree a, a:visited {",
    "[LMST LinkCSS]",
    "}",
    "-->",
    "</style>",
    "</head>",
    "<body>",
    "[LMST Header]",
    "<div class=\"dirtree\">",
};

// CRLF goes between lines, none after the last: {"a", "b"} gives "a\r\nb".
template <std::size_t N>
std::string JoinLines(const char* const (&lines)[N]) {
  std::string out;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out += "\r\n";
    out += lines[i];
  }
  return out;
}

// An empty vector gives an empty string, which IsBlankTemplate counts as blank.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += lines[i];
  }
  return out;
}

// Only A to Z are folded, so bytes of multibyte UTF-8 characters pass unchanged.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view pattern) {
  // Every call passes pos below text.size(), so this subtraction cannot wrap; the check stops the
  // loop from reading past the end.
  if (text.size() - pos < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (LowerAscii(text[pos + i]) != LowerAscii(pattern[i])) return false;
  return true;
}

/// Replaces every occurrence of each pattern (letter case ignored) in one pass.
std::string ReplacePlaceholders(
    std::string_view text, const std::vector<std::pair<std::string_view, std::string>>& table) {
  std::string out;
  // The extra 512 bytes are only a capacity hint for replacements longer than their placeholders.
  out.reserve(text.size() + 512);
  for (std::size_t pos = 0; pos < text.size();) {
    bool replaced = false;
    // Only '[' can start a placeholder, so other characters skip the table scan; the first
    // matching pattern in table order wins.
    if (text[pos] == '[') {
      for (const auto& [pattern, replacement] : table) {
        if (StartsWithNoCase(text, pos, pattern)) {
          out += replacement;
          pos += pattern.size();
          replaced = true;
          break;
        }
      }
    }
    // Unmatched text is copied as is, so an unknown "[LMST Foo]" stays in the output.
    if (!replaced) out += text[pos++];
  }
  return out;
}

/// The font name with the characters that could leave the declaration escaped for CSS.
void AppendCssFontName(std::string& out, std::string_view name) {
  // These characters could end the declaration or rule, close the style element, or open a
  // comment.
  static constexpr std::string_view kSpecial = ";{}<>\"'\\/*";
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || kSpecial.find(ch) != std::string_view::npos) {
      char escaped[8];
      // A ';' (0x3B) becomes "\3B "; the trailing space ends the CSS hex escape so the next
      // character is not read as a hex digit, and the result fits in escaped[8].
      std::snprintf(escaped, sizeof escaped, "\\%X ", c);
      out += escaped;
    } else {
      out += ch;
    }
  }
}

/// Background fragment + font fragment of a picker.
std::string PickerCss(const TExportFont& font) {
  // Background comes first, then font; the background part is empty when its colour resolves to
  // clNone.
  return ColorToCss("background-color", font.Background()) + FontToCss(font);
}

// The class pair matches the ".lmexplist.header" and ".lmexplist.footer" rules of both built-in
// heads.
std::string Division(const char* kind, const std::string& text) {
  std::string out = "<div class=\"lmexplist ";
  out += kind;
  out += "\">";
  AppendHtmlText(out, text, false);
  out += "</div>";
  return out;
}

}  // namespace

// Any id other than kHtmlTemplateTree gets the table head.
std::string DefaultHtmlHead(int templateId) {
  return templateId == kHtmlTemplateTree ? JoinLines(kTreeHead) : JoinLines(kTableHead);
}

std::string DefaultHtmlFoot(int templateId) {
  // The closing tag matches the element the default head leaves open; [LMST Footer] is filled
  // later by ExpandHtmlFoot.
  return std::string(templateId == kHtmlTemplateTree ? "</div>" : "</table>") +
         "\r\n[LMST Footer]\r\n</body>\r\n</html>";
}

bool IsBlankTemplate(std::string_view text) {
  // Only space, tab, CR and LF count as blank, and an empty text is blank too.
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string HtmlHeadText(const std::vector<std::string>& lines, int templateId) {
  std::string text = JoinLines(lines);
  return IsBlankTemplate(text) ? DefaultHtmlHead(templateId) : text;
}

std::string HtmlFootText(const std::vector<std::string>& lines, int templateId) {
  std::string text = JoinLines(lines);
  return IsBlankTemplate(text) ? DefaultHtmlFoot(templateId) : text;
}

const char* HtmlAlignmentClass(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return "rj";
    case taCenter: return "ct";
    default: return "lj";
  }
}

std::string ColorToCss(std::string_view name, TColor color) {
  const TColor resolved = ResolveColor(color);
  if (resolved == clNone) return {};
  const auto value = static_cast<unsigned>(resolved);
  char hex[8];
  // The low byte is printed first: a resolved value of 0x00FF8000 gives "#0080FF".
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", value & 0xFF, (value >> 8) & 0xFF,
                (value >> 16) & 0xFF);
  std::string out(name);
  out += ": #";
  out += hex;
  out += ';';
  return out;
}

// The size is written as a whole number of points, and the colour part is left out when it
// resolves to clNone; underline together with strike-out gives "text-decoration: underline
// line-through;".
std::string FontToCss(const TExportFont& font) {
  std::string out = "font-family: ";
  AppendCssFontName(out, font.Name);
  out += ";font-size: ";
  out += std::to_string(font.Size);
  out += "pt;";
  out += ColorToCss("color", font.Color);
  if (font.Bold) out += "font-weight: bold;";
  if (font.Italic) out += "font-style: italic;";
  if (font.Underline || font.StrikeOut) {
    out += "text-decoration: ";
    if (font.Underline) out += "underline";
    if (font.Underline && font.StrikeOut) out += ' ';
    if (font.StrikeOut) out += "line-through";
    out += ';';
  }
  return out;
}

std::string AlignmentToCss(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return "text-align: right;";
    case taCenter: return "text-align: center;";
    default: return "text-align: left;";
  }
}

// Any other border value yields no declaration, so the header or footer gets no border.
std::string HeadFootBorderToCss(THeadFootBorder border) {
  switch (border) {
    case hfbTop: return "border-top: solid 1px black;";
    case hfbBottom: return "border-bottom: solid 1px black;";
    case hfbTopBottom: return "border-top: solid 1px black; border-bottom: solid 1px black;";
    case hfbAll: return "border: solid 1px black;";
    default: return {};
  }
}

std::string ExpandHtmlHead(std::string_view templateText, const HtmlPageStyle& style) {
  const TPageHeadFoot& hf = style.HeadFoot;
  // Every fragment is built even when the template lacks its placeholder; the closing bracket
  // keeps "[LMST Header]" from matching "[LMST HeaderCSS]", so the table order does not change the
  // result.
  const std::vector<std::pair<std::string_view, std::string>> table = {
      {"[LMST FontHeaderCSS]", PickerCss(style.FontHeader)},
      {"[LMST FontGroupHeaderCSS]", PickerCss(style.FontGroupHeader)},
      {"[LMST FontLinesOddCSS]", PickerCss(style.FontLinesOdd)},
      {"[LMST FontLinesEvenCSS]", PickerCss(style.FontLinesEven)},
      {"[LMST HeaderCSS]", PickerCss(style.PageHeader) + AlignmentToCss(hf.HeaderAlignment) +
                               HeadFootBorderToCss(hf.HeaderBorder)},
      {"[LMST FooterCSS]", PickerCss(style.PageFooter) + AlignmentToCss(hf.FooterAlignment) +
                               HeadFootBorderToCss(hf.FooterBorder)},
      {"[LMST LinkCSS]", ColorToCss("color", style.LinkColor)},
      {"[LMST Header]", Division("header", hf.HeaderText)},
  };
  return ReplacePlaceholders(templateText, table);
}

std::string ExpandHtmlFoot(std::string_view templateText, const HtmlPageStyle& style) {
  // Only the footer placeholder is known here; head placeholders found in a foot template are left
  // as they are.
  return ReplacePlaceholders(templateText,
                             {{"[LMST Footer]", Division("footer", style.HeadFoot.FooterText)}});
}

}  // namespace lw
