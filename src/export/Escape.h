#pragma once
// The escaping and quoting rules of the export formats, in one place: CSV cells and the
// comma-text form of stored template lines. The functions append to a caller's buffer, so a
// writer that reuses its line buffer allocates nothing per cell.

#include <cstddef>
#include <string>
#include <string_view>

namespace lw {

/// Number of characters (Unicode code points) of UTF-8 text. Bytes that do not start a
/// sequence count as one character each, so invalid text still has a stable width.
std::size_t Utf8Length(std::string_view text);

/// The first character (code point, as UTF-8) of a text; empty for an empty text.
std::string_view FirstUtf8Char(std::string_view text);

/// Appends one CSV cell to `out`: every text separator in `value` doubled; the cell enclosed
/// in text separators when the doubled text contains the text separator, the field
/// separator, a CR or an LF; then the field separator.
/// Example: AppendCsvCell(out, "a\"b", ";", "\"") appends "\"a\"\"b\";".
void AppendCsvCell(std::string& out, std::string_view value, std::string_view sepField,
                   std::string_view sepText);

/// The CSV cell as a new string (StrToCSV).
std::string StrToCSV(std::string_view value, std::string_view sepField,
                     std::string_view sepText);

/// Removes one trailing field separator from `line` when it ends with it.
void RemoveTrailingSeparator(std::string& line, std::string_view sepField);

/// Replaces every CR LF in `value` by `replacement`, writing into `out` (cleared first).
void ReplaceLineBreaks(std::string_view value, std::string_view replacement, std::string& out);

/// One line in comma-text form: a line that is empty or contains blanks, control characters,
/// commas or double quotes is enclosed in double quotes with its inner double quotes doubled;
/// any other line stays as it is.
std::string QuoteCommaText(std::string_view line);
/// Undoes QuoteCommaText: a quoted text loses its quotes and its doubled quotes become single
/// ones (anything after the closing quote is dropped); an unquoted text stays as it is.
std::string UnquoteCommaText(std::string_view text);

// ---------------------------------------------------------------- HTML, XML, RTF
// Text of the markup formats. Input is UTF-8; a byte that starts no UTF-8 character (a raw
// byte of a file name) is written as the replacement character U+FFFD, so it shows as a
// visible mark and never breaks the document.

/// Appends text escaped for HTML (ToHTMLMin): "&", "<", ">" and the double quote become
/// "&amp;", "&lt;", "&gt;", "&quot;"; with `convertLineBreaks` each CR LF becomes "<br>";
/// every other character below 32 except CR and LF, and every character above 255, becomes
/// "&#" + its decimal code + ";". Characters 32 to 255 stay as they are (UTF-8).
/// Example: ToHTMLMin("a<b\r\nc", true) == "a&lt;b<br>c".
void AppendHtmlText(std::string& out, std::string_view text, bool convertLineBreaks);
std::string ToHTMLMin(std::string_view text, bool convertLineBreaks = false);

/// A text that starts with n blanks and is not blank throughout gets those blanks as n times
/// "&nbsp;"; any other text (a text of blanks only too) stays as it is.
std::string LeadingSpacesToHTML(std::string_view text);

/// Appends text escaped for XML: "&", "<", ">" and the double quote as entities and every
/// character outside 32 to 127 as a decimal character reference, so the output is 7-bit.
/// CR and LF stay as they are in element content; in an attribute value (`attributeValue`)
/// they become "&#13;" and "&#10;", because a parser turns literal line breaks there into
/// blanks. Characters XML cannot carry at all (control characters other than TAB, CR and LF,
/// U+FFFE, U+FFFF, undecodable bytes) are written as "&#65533;".
/// Example: ToXML("ü\r\n", true) == "&#252;&#13;&#10;".
void AppendXmlText(std::string& out, std::string_view text, bool attributeValue);
std::string ToXML(std::string_view text, bool attributeValue = false);

/// Appends text escaped for RTF (ToRTF): backslash, "{" and "}" get a backslash in front;
/// every character of code 128 or above becomes "\u" + its code + "?" (one fallback
/// character, as "\uc1" declares), the code written as RTF's signed 16-bit number and a
/// character beyond U+FFFF as its two UTF-16 halves; each CR LF becomes "\par " (with its
/// blank). The result is 7-bit ASCII.
/// Example: ToRTF("{ü}") == "\\{\\u252?\\}".
void AppendRtfText(std::string& out, std::string_view text);
std::string ToRTF(std::string_view text);

/// A link target as a valid URI, ready for an href or a hyperlink field. Targets are raw:
/// "file:" + path (or a bare absolute path, which gets "file://"), the path as the file
/// system's bytes. Every byte of a file path other than letters, digits, "-", ".", "_", "~",
/// "/" and ":" is percent-encoded ("%" itself included, so a name holding "%20" keeps it);
/// a target with another scheme keeps its reserved characters and only gets the bytes
/// percent-encoded that no URI may hold (blanks, control characters, non-ASCII bytes and
/// " < > \ ^ ` { | }", and a "%" not followed by two hexadecimal digits).
/// Example: LinkTargetToUri("file:///D:/a b/\"x\".txt") == "file:///D:/a%20b/%22x%22.txt".
std::string LinkTargetToUri(std::string_view target);

}  // namespace lw
