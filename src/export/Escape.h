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

}  // namespace lw
