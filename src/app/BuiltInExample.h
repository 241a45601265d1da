#pragma once
// What a start without arguments and without a display does: it makes a small sample folder,
// lists it with a built-in export template to an HTML and a CSV file, and says where they went.

#include <cstdio>
#include <string>

namespace lw {

enum class ExitCode : int;

/// Runs the example below `baseFolder` (created when missing); messages go to `err`, the
/// summary to `out`.
ExitCode RunBuiltInExample(std::FILE* out, std::FILE* err, const std::string& baseFolder);
/// The example's folder: $XDG_CACHE_HOME/Veltrum/Listwright/Beispiel (default ~/.cache/...).
std::string BuiltInExampleFolder();

}  // namespace lw
