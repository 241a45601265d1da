#pragma once

namespace lw {
/// The program's start sequence; returns the process exit code.
int RunProgram(int argc, char** argv);
}  // namespace lw
