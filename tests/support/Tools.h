// Outside programs the tests use as oracles: the programs people open our files in
// (LibreOffice, openpyxl, xmllint, qpdf, poppler) and independent readers (exiftool, mediainfo).
//
// On a developer's machine a missing tool skips its check with a line naming the tool. With the
// environment variable CI set, the test setup has installed every tool, so a missing one is a
// failure: a consumer check must never pass by not running.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lw::test {

/// True when CI is set to anything but "", "0" or "false".
bool RunningInCi();

/// The first candidate that is an executable file: absolute paths are taken as they are, bare
/// names are looked up in PATH. Empty when there is none.
std::string FindProgram(const std::vector<std::string>& candidates);

/// The line a skipped or failed consumer check prints.
std::string MissingToolLine(const std::string& tool, const std::string& package);

/// For helpers that cannot return from the test: records a failure in CI, else a skip note.
/// The calling test should stop checking what needs the tool.
void ReportMissingTool(const std::string& tool, const std::string& package);

/// True when `program` (a path, or a name searched in PATH) can be run.
bool HaveProgram(const std::string& program);

/// Runs `command` with /bin/sh in `folder` (tests only: commands are the tests' own text);
/// standard output and error go to `output`. The exit status, or -1 when it could not run.
int RunShell(const std::string& command, const std::string& folder, std::string& output);

/// Runs work as an unprivileged user, so that file permissions apply: when the tests run as
/// root (whom permissions do not bind), in a child process that has become "nobody" (uid and
/// gid 65534, no supplementary groups); else right here. Whatever work reads must be open to
/// others. Returns what work returned, or nothing when the child could not run or crashed.
std::optional<std::string> RunUnprivileged(const std::function<std::string()>& work);

}  // namespace lw::test

/// Ends the current test when a tool is missing: a failure in CI, a skip elsewhere.
#define LW_MISSING_TOOL(tool, package)                                              \
  do {                                                                              \
    if (::lw::test::RunningInCi())                                                  \
      GTEST_FAIL() << ::lw::test::MissingToolLine(tool, package);                   \
    else                                                                            \
      GTEST_SKIP() << ::lw::test::MissingToolLine(tool, package);                   \
  } while (0)

/// Ends the current test when `available` is false: a failure in CI, a skip elsewhere; `what`
/// names the tool.
#define LW_REQUIRE_TOOL(available, what)                                              \
  do {                                                                                \
    if (!(available)) {                                                               \
      if (::lw::test::RunningInCi())                                                  \
        GTEST_FAIL() << (what) << " is not installed; the check against it cannot run"; \
      else                                                                            \
        GTEST_SKIP() << (what) << " is not installed; the check against it is skipped"; \
    }                                                                                 \
  } while (0)

/// Declares `var` as the full path of program `name` (searched in PATH), or ends the test as
/// LW_REQUIRE_TOOL does.
#define LW_FIND_TOOL(var, name)                                 \
  const std::string var = ::lw::test::FindProgram({(name)});   \
  LW_REQUIRE_TOOL(!var.empty(), (name))
