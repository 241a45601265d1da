#pragma once
// Outside programs as test oracles (does what we wrote open where people open it?). A check
// whose program is missing skips with a line naming it, but fails when CI is set.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace lw::test {

/// Runs `command` with /bin/sh in `folder`; standard output and error go to `output`.
/// Returns the exit status, or -1 when it could not be run.
int RunShell(const std::string& command, const std::string& folder, std::string& output);

/// True when `program` (a path, or a name searched on PATH) can be run.
bool HaveProgram(const std::string& program);

}  // namespace lw::test

/// Skips the test (or fails it under CI) when `available` is false; `what` names the tool.
#define LW_REQUIRE_TOOL(available, what)                                    \
  do {                                                                      \
    if (!(available)) {                                                     \
      if (std::getenv("CI")) FAIL() << (what) << " is missing";             \
      GTEST_SKIP() << (what) << " is not installed; check skipped";          \
    }                                                                       \
  } while (0)
