#pragma once
// What a start without arguments and without a display does: a small listing of a sample
// folder, so that a fresh checkout shows the program at work.

#include <cstdio>

namespace lw {
enum class ExitCode : int;
ExitCode RunBuiltInExample(std::FILE* out, std::FILE* err);
}  // namespace lw
