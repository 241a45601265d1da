#pragma once
// Small readers of text files for the listing: the title of an HTML page and the address of
// an Internet shortcut (".url"). Both read only regular files and never throw.

#include <string>
#include <string_view>

namespace lw {

/// The title of an HTML file: the text between "<TITLE>" and "</TITLE>" (letter case ignored)
/// of the first line that holds "<TITLE>"; a title that goes on over further lines is joined
/// with one blank per line break. Neither trimmed nor decoded (entities stay as written).
/// Text that is not UTF-8 is read as Windows-1252. Returns false when the file cannot be
/// opened or read (the title is then empty); a file without a title gives true and "".
bool ReadHtmlTitle(int dirFd, const char* name, std::string& title);

/// The same on text already in memory (the bytes of a whole file).
std::string HtmlTitleFromText(std::string_view text);

/// The value of key "URL" in section "[InternetShortcut]" of an Internet shortcut file
/// (INI text; names compared with letter case ignored; blanks around the value and one pair
/// of enclosing quotes removed). Returns false when the file cannot be opened or read.
bool ReadInternetShortcutUrl(int dirFd, const char* name, std::string& url);

/// The same on text already in memory.
std::string InternetShortcutUrlFromText(std::string_view text);

/// The largest ".url" file that is read; larger files are no shortcuts and give "".
inline constexpr std::size_t kMaxShortcutFileSize = 1u << 20;

}  // namespace lw
