#pragma once
// The programs people open our files in (qpdf, poppler's tools, LibreOffice), used by tests
// as oracles. A missing program skips the test with a line naming it; when the environment
// variable CI is set, a missing program fails the test instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Process.h"

/// Declares `var` as the full path of program `name`, or ends the test (see above).
#define LW_REQUIRE_TOOL(var, name)                                                   \
  const std::string var = ::lw::FindExecutable(name);                               \
  if (var.empty()) {                                                                 \
    if (std::getenv("CI")) FAIL() << "needed program not installed: " << (name);    \
    GTEST_SKIP() << "needed program not installed: " << (name);                     \
  }
