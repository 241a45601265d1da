#pragma once
// Small jobs on text that many parts of the program share.

#include <string_view>

namespace lw {

/// Without blanks and tabs at both ends (a value typed into a field or an option).
std::string_view TrimBlanks(std::string_view text);

/// Without blanks and control characters (every byte up to " ", line breaks included) at both
/// ends, as lines of settings files and pasted paths are read.
std::string_view TrimControls(std::string_view text);

/// Without blanks and control characters at the end only (values read from files, where
/// leading blanks may mean something).
std::string_view TrimTrailingControls(std::string_view text);

}  // namespace lw
